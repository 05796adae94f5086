#pragma once
#include <pcg_random.hpp>

#include <cstdint>

#include "engine/math/Math.h"

namespace eng {

// The one seeded generator behind all game randomness (PCG32), with distributions of our own so
// that a seed gives the same sequence with every standard library.
class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();

    // Uniform in [0, 1], both ends included.
    static float Value();
    // Uniform in [min, max], both ends included.
    static float Range(float min, float max);
    // Uniform integer in [min, max), max excluded; min when max <= min.
    static int Range(int min, int max);
    // Uniform point inside the unit sphere.
    static Vec3 InsideUnitSphere();
    // Raw 32-bit draw.
    static uint32_t Next();

    // Full generator state, for state checksums and save/restore of a run.
    static pcg32& Generator();

    // A raw 32-bit draw from a second stream that Seed starts from the same seed: for numbers
    // that must leave the game's sequence as it was (spreading retries over frames). Like the
    // first, it gives a game the same draws whatever else the process ran before.
    static uint32_t NextAside();
};

}  // namespace eng
