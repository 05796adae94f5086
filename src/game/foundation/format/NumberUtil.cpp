/*
 * Picks one formatter per display type to label a bonus value; the switch has no default label, so
 * a number outside the enum also reaches the suffix scale below it.
 */
#include "game/foundation/format/NumberUtil.h"

#include "game/foundation/format/Extensions.h"
#include "game/foundation/format/NumberFormat.h"

namespace slopeside {

std::string NumberUtil::GetValueWithSuffix(float value, DisplayType displayType) {
    switch (displayType) {
        case DisplayType::Percentage: return Extensions::ToPercentString(value, false);
        case DisplayType::Seconds: return NumberFormat::Format(value, "0") + "s";
        case DisplayType::Minutes: return NumberFormat::Format(value, "0") + "min";
        case DisplayType::Default: break;
    }
    return Extensions::ToGoodString(value);
}

}  // namespace slopeside
