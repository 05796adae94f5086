// The pooled blocks that scene objects, components and their child lists live in.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/TestUtil.h"
#include "engine/core/ObjectBlocks.h"

namespace {
using namespace testutil;
using ::testing::ElementsAre;
using eng::detail::AllocateObjectBlock;
using eng::detail::FreeObjectBlock;
using eng::detail::ObjectBlocks;

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ASAN() GTEST_SKIP() << "the address sanitizer build gives every object its own heap block"
#else
#define SKIP_UNDER_ASAN() (void)0
#endif

TEST(ObjectBlocksTest, BlocksOfOneSizeFillLargeSlabsAndAreReusedOnceFreed) {
    SKIP_UNDER_ASAN();
    // A size no object or list of the other tests takes, so no free block they left is reused
    // here (the whole suite may run in this process).
    constexpr std::size_t kSize = 1016, kCount = 6000;
    const auto before = ObjectBlocks();
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < kCount; ++i) blocks.push_back(AllocateObjectBlock(kSize));
    const auto filled = ObjectBlocks();
    EXPECT_EQ(filled.blocksInUse - before.blocksInUse, kCount);
    const std::size_t slabs = filled.slabBytes - before.slabBytes;
    EXPECT_GE(slabs, kSize * kCount);
    EXPECT_LE(slabs, kSize * kCount + 64 * 1024);
    EXPECT_LE(filled.slabs - before.slabs, 10 + kSize * kCount / (32 * 1024)) << "slabs stay large however many there are";

    for (void* b : blocks) FreeObjectBlock(b, kSize);
    EXPECT_EQ(ObjectBlocks().blocksInUse, before.blocksInUse);
    for (std::size_t i = 0; i < kCount; ++i) blocks[i] = AllocateObjectBlock(kSize);
    EXPECT_EQ(ObjectBlocks().slabBytes, filled.slabBytes) << "freed blocks serve the next objects";
    for (void* b : blocks) FreeObjectBlock(b, kSize);
}

TEST(ObjectBlocksTest, BlocksAreAlignedForTheirSizeUpTo64KBAndLargerOnesComeFromTheHeap) {
    SKIP_UNDER_ASAN();
    struct Case {
        std::size_t size;
        std::uintptr_t alignment;
    };
    // Past 1 KB the classes are powers of two (a doubling list's sizes).
    for (const Case c : {Case{8, 8}, Case{40, 8}, Case{48, 16}, Case{136, 8}, Case{144, 16}, Case{1024, 16},
                         Case{1032, 16}, Case{3000, 16}, Case{65536, 16}}) {
        const auto before = ObjectBlocks();
        std::vector<void*> blocks;
        for (int i = 0; i < 9; ++i) {
            blocks.push_back(AllocateObjectBlock(c.size));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back()) % c.alignment, 0u) << "size " << c.size;
        }
        EXPECT_EQ(ObjectBlocks().blocksInUse, before.blocksInUse + 9) << "size " << c.size;
        // Blocks of one class do not overlap.
        std::vector<char*> sorted;
        for (void* b : blocks) sorted.push_back(static_cast<char*>(b));
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(static_cast<std::size_t>(sorted[i] - sorted[i - 1]), c.size);
        for (void* b : blocks) FreeObjectBlock(b, c.size);
    }
    const auto before = ObjectBlocks();
    void* large = AllocateObjectBlock(65537);
    EXPECT_EQ(ObjectBlocks().slabBytes, before.slabBytes);
    EXPECT_EQ(ObjectBlocks().blocksInUse, before.blocksInUse);
    FreeObjectBlock(large, 65537);
}

TEST(ObjectBlocksTest, FullSlabsOfDifferentSizesSharingAnArenaKeepTheirBlocksAligned) {
    SKIP_UNDER_ASAN();
    // 136-byte slabs end 8 bytes past a 16-byte boundary; the 144-byte slabs after them must not.
    const auto before = ObjectBlocks();
    std::vector<void*> small, large;
    for (int i = 0; i < 20000; ++i) {
        small.push_back(AllocateObjectBlock(136));
        large.push_back(AllocateObjectBlock(144));
    }
    size_t misaligned = 0;
    for (void* b : large) misaligned += reinterpret_cast<std::uintptr_t>(b) % 16 != 0;
    EXPECT_EQ(misaligned, 0u);
#if defined(__linux__)
    EXPECT_GT(ObjectBlocks().arenaBytes, before.arenaBytes) << "full slabs come from the arenas";
#endif
    for (void* b : small) FreeObjectBlock(b, 136);
    for (void* b : large) FreeObjectBlock(b, 144);
}

TEST(ObjectBlocksTest, AClassGrowingPastItsFirstSlabTakesNothingMoreFromTheHeap) {
    SKIP_UNDER_ASAN();
    // A list of a crowd reaching a new length in steady state must not call the general heap:
    // only a class's first slab comes from it, every later one from the arenas. Sizes no other
    // test takes, each grown through several doubling slabs.
    for (const std::size_t size : {std::size_t{1000}, std::size_t{200}}) {
        const auto before = ObjectBlocks();
        std::vector<void*> blocks;
        for (int i = 0; i < 3000; ++i) blocks.push_back(AllocateObjectBlock(size));
        const auto grown = ObjectBlocks();
        EXPECT_GE(grown.slabs - before.slabs, 4u) << "size " << size;
#if defined(__linux__)
        EXPECT_LE(grown.heapSlabs - before.heapSlabs, 1u) << "size " << size;
#endif
        for (void* b : blocks) FreeObjectBlock(b, size);
    }
}

using ObjectListTest = EngineTest;

TEST_F(ObjectListTest, ChildrenKeepTheirOrderThroughMovesAndComponentsDieWithTheirObject) {
    auto& root = world.CreateObject("root");
    for (const char* n : {"a", "b", "c", "d"}) root.CreateChild(n);
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& ch : root.children()) out.push_back(ch->name());
        return out;
    };
    root.FindChild("d")->SetSiblingIndex(1);
    EXPECT_THAT(names(), ElementsAre("a", "d", "b", "c"));
    root.FindChild("a")->SetSiblingIndex(2);
    EXPECT_THAT(names(), ElementsAre("d", "b", "a", "c"));
    auto& other = world.CreateObject("other");
    root.FindChild("b")->SetParent(&other);
    EXPECT_THAT(names(), ElementsAre("d", "a", "c"));
    ASSERT_EQ(other.childCount(), 1u);
    EXPECT_EQ(other.GetChild(0)->name(), "b");

    auto& probe = other.GetChild(0)->AddComponent<Probe>("p");
    const eng::Ref<Probe> probeRef(&probe);
    const eng::Ref<eng::SceneObject> bRef(other.GetChild(0));
    world.Destroy(other);
    Frames(1);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(bRef);
    // The freed blocks are handed to the next objects; the old handles still read empty.
    auto& fresh = world.CreateObject("fresh");
    fresh.AddComponent<Probe>("q");
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(bRef);
    EXPECT_THAT(names(), ElementsAre("d", "a", "c"));
}

}  // namespace
