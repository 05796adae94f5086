#pragma once
#include "engine/content/DataAsset.h"

namespace slopeside {

// One bonus value with the way it is shown.
class BonusFloatVariableData : public eng::DataAsset {
public:
    enum class DisplayType { Default = 0, Percentage = 1, Seconds = 2, Minutes = 3 };
    float value = 0.0f;
    DisplayType displayType = DisplayType::Default;
};

}  // namespace slopeside
