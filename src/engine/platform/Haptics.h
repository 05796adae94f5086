#pragma once
#include <functional>

namespace eng {

enum class HapticPattern { LightImpact, MediumImpact, HeavyImpact, Success, Vibrate };
const char* HapticPatternName(HapticPattern p);

// The device's haptics. The desktop has none: patterns are logged (and counted, for tests).
class Haptics {
public:
    static bool IsSupported() { return supported; }
    static void Play(HapticPattern pattern);
    static inline bool supported = true;
    static inline int played = 0;
    static inline HapticPattern last = HapticPattern::Vibrate;
};

}  // namespace eng
