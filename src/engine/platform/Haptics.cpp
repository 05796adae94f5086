/*
 * Stands in for a haptics device by counting each requested pattern, remembering the last one and
 * logging its name.
 */
#include "engine/platform/Haptics.h"

#include "engine/core/Log.h"

namespace eng {

const char* HapticPatternName(HapticPattern p) {
    switch (p) {
        case HapticPattern::LightImpact: return "light impact";
        case HapticPattern::MediumImpact: return "medium impact";
        case HapticPattern::HeavyImpact: return "heavy impact";
        case HapticPattern::Success: return "success";
        case HapticPattern::Vibrate: return "vibration";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "?";
}

void Haptics::Play(HapticPattern pattern) {
    ++played;
    last = pattern;
    Log::Dev("haptics: {}", HapticPatternName(pattern));
}

}  // namespace eng
