#pragma once
#include <iterator>
#include <vector>

#include "engine/core/Random.h"
#include "engine/math/Math.h"

namespace slopeside {

// The game's random draws, all on the engine's one seeded generator.
struct RandomUtil {
    // Uniform in [min, max], both ends included.
    static float GetRandomValue(float min, float max) { return eng::Random::Range(min, max); }
    // Uniform integer in [min, max), max excluded.
    static int GetRandomValue(int min, int max) { return eng::Random::Range(min, max); }
    // True with probability `chance`: when chance is at least a uniform draw in [0, 1].
    static bool GetRandomTrue(float chance) { return chance >= eng::Random::Value(); }
    // A uniformly chosen element, or the default value of an empty collection.
    template <class C>
    static auto GetRandom(const C& items) -> std::decay_t<decltype(*std::begin(items))> {
        using T = std::decay_t<decltype(*std::begin(items))>;
        const auto n = static_cast<int>(std::size(items));
        if (n == 0) return T{};
        return *std::next(std::begin(items), eng::Random::Range(0, n));
    }
    static eng::Vec3 GetRandomPointInBounds(const eng::Bounds& b) {
        const eng::Vec3 lo = b.Min(), hi = b.Max();
        // Drawn in x, y, z order so that a seed gives the same point everywhere.
        const float x = eng::Random::Range(lo.x, hi.x);
        const float y = eng::Random::Range(lo.y, hi.y);
        const float z = eng::Random::Range(lo.z, hi.z);
        return {x, y, z};
    }
    static eng::Vec3 GetRandomPointBetweenVectors(const eng::Vec3& p1, const eng::Vec3& p2) {
        return p1 + (p2 - p1) * eng::Random::Value();
    }
};

}  // namespace slopeside
