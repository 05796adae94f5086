/*
 * Finds a section type's name by searching its EnumNames table; a value without an entry, such as
 * 3, gives "Unknown".
 */
#include "game/economy/SectionType.h"

namespace slopeside {

const char* SectionTypeName(SectionType type) {
    for (const auto& [name, value] : eng::EnumNames<SectionType>::values)
        if (value == type) return name;
    return "Unknown";
}

}  // namespace slopeside
