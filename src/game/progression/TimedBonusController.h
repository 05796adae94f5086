#pragma once
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// The timed special bonuses offered for watching an advertisement. This holds the times and
// the multiplier that the economy and the service points read; the offers, icons and saving
// come with the special bonuses' own work.
class SpecialBonusController : public MonoSingleton<SpecialBonusController> {
public:
    float InstantEntryTime = 0.0f;
    float FastProgressTime = 0.0f;
    float CachedFastProgressMultiplier = 1.0f;

    bool IsInstantEntryActive() const { return InstantEntryTime > 0.0f; }
    bool IsFastProgressActive() const { return FastProgressTime > 0.0f; }
};

}  // namespace slopeside
