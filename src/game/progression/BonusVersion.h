#pragma once
#include <cstdint>

namespace slopeside {

// Counts changes, in any world, to the bonuses the economy's time and price queries read (the
// boosters' and epic upgrades' lists and levels). An answer worked out from them stays right
// while the count and the world's structure are unchanged. Their data assets are content and
// do not change while a game runs.
class BonusVersion {
public:
    static uint64_t Current() { return version_; }
    static void Changed() { ++version_; }

private:
    inline static uint64_t version_ = 1;
};

}  // namespace slopeside
