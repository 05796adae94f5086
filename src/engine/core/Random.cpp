/*
 * Keeps two PCG32 sequences, one for game randomness and one for draws that must not disturb it.
 * Seeding restarts both, and the distributions draw from the first, so their call order is part of
 * the reproducible sequence.
 */
#include "engine/core/Random.h"

namespace eng {
namespace {
uint64_t g_seed = 0;
pcg32& Gen() {
    static pcg32 gen(0u);
    return gen;
}
constexpr uint64_t kAsideStream = 0x5DEECE66Dull;  // selects a sequence other than the first's
pcg32& Aside() {
    static pcg32 gen(0u, kAsideStream);
    return gen;
}
}  // namespace

pcg32& Random::Generator() { return Gen(); }

void Random::Seed(uint64_t seed) {
    g_seed = seed;
    Gen().seed(seed);
    Aside().seed(seed, kAsideStream);
}

uint64_t Random::CurrentSeed() { return g_seed; }

uint32_t Random::Next() { return Gen()(); }

uint32_t Random::NextAside() { return Aside()(); }

float Random::Value() {
    // 24 random bits mapped onto [0, 1] with both ends reachable.
    return static_cast<float>(Gen()() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The difference is taken in 64 bits because it can exceed int: from -2000000000 to 2000000000
    // the span is 4000000000, which still fits 32 unsigned bits.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Gen()(span)));
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace eng
