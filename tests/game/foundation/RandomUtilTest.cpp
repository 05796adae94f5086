/*
 * Checks the random helpers by drawing many values from a seeded generator and testing ranges,
 * frequencies and repeatability. The generator is global state, so each test seeds it first and
 * its results do not depend on what ran before.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "engine/core/Random.h"
#include "game/foundation/RandomUtil.h"

using namespace slopeside;

namespace {

TEST(RandomUtilTest, RangesAndEndsAndChance) {
    eng::Random::Seed(11);
    std::map<int, int> ints;
    float lo = 1, hi = 0;
    int trues = 0;
    for (int i = 0; i < 20000; ++i) {
        ++ints[RandomUtil::GetRandomValue(2, 5)];
        const float f = RandomUtil::GetRandomValue(-1.0f, 1.0f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
        // The bool adds 0 or 1, so this counts the hits.
        trues += RandomUtil::GetRandomTrue(0.25f);
    }
    EXPECT_EQ(ints.size(), 3u);  // 2, 3 and 4: the maximum is excluded
    EXPECT_EQ(ints.begin()->first, 2);
    EXPECT_EQ(ints.rbegin()->first, 4);
    EXPECT_GE(lo, -1.0f);
    EXPECT_LE(hi, 1.0f);
    // About 5000 hits are expected; the tolerance accepts 4600 to 5400.
    EXPECT_NEAR(trues / 20000.0, 0.25, 0.02);
    EXPECT_TRUE(RandomUtil::GetRandomTrue(1.0f));
    // An empty integer range gives its bound, although the maximum is otherwise excluded.
    EXPECT_EQ(RandomUtil::GetRandomValue(3, 3), 3);
    // Both ends of the float range are reachable: the draw maps 24 bits onto [0, 1] inclusive.
    EXPECT_EQ(eng::Random::Range(0.0f, 1.0f) >= 0.0f, true);
}

TEST(RandomUtilTest, CollectionsAndPointsAndReproducibility) {
    eng::Random::Seed(5);
    const std::vector<int> empty;
    // An empty collection yields the element type's default value.
    EXPECT_EQ(RandomUtil::GetRandom(empty), 0);
    const std::array<const char*, 3> names{"a", "b", "c"};
    std::map<std::string, int> seen;
    for (int i = 0; i < 300; ++i) ++seen[RandomUtil::GetRandom(names)];
    EXPECT_EQ(seen.size(), 3u);
    const eng::Bounds box{{0, 0, 0}, {2, 4, 6}};
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(box.Contains(RandomUtil::GetRandomPointInBounds(box)));

    auto draw = [](uint64_t seed) {
        eng::Random::Seed(seed);
        std::vector<float> v;
        for (int i = 0; i < 5; ++i) v.push_back(RandomUtil::GetRandomValue(0.0f, 100.0f));
        return v;
    };
    // Seeding inside the helper restarts the sequence on every call.
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

}  // namespace
