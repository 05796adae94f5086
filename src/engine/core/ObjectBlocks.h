#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace eng::detail {

// Heap blocks for scene objects and components, carved from larger slabs in size classes (8-byte
// steps up to kLargestExactBlock, then powers of two up to kLargestPooledBlock) and handed back to
// a free list of their size when the object is destroyed. Spawning and destroying objects in steady
// state then never calls the general heap, and a block carries no allocator header. The larger
// classes serve lists that grow by doubling (queues of a crowded resort, curve tables), whose
// sizes are powers of two anyway. Slabs are kept for the process.
// Objects are created and destroyed on one thread (as the id table of Object is).
inline constexpr std::size_t kLargestExactBlock = 1024;
inline constexpr std::size_t kLargestPooledBlock = 64 * 1024;

void* AllocateObjectBlock(std::size_t size);
void FreeObjectBlock(void* block, std::size_t size) noexcept;

// Bytes of slabs taken from the heap so far, and blocks handed out now (for tests and figures).
struct ObjectBlockStats {
    std::size_t slabBytes = 0;
    std::size_t slabs = 0;
    std::size_t blocksInUse = 0;
    std::size_t arenaBytes = 0;  // of the slabs, those mapped apart from the general heap
    std::size_t arenas = 0;      // mappings made for them (each one call to the system)
    std::size_t heapSlabs = 0;   // slabs taken from the general heap (each one call to it)
};
ObjectBlockStats ObjectBlocks();

// Storage for the lists that components carry, from the same blocks (see PooledVector).
template <class T>
struct BlockAllocator {
    static_assert(alignof(T) <= 16, "pooled blocks are aligned to at most 16 bytes");
    using value_type = T;
    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) {}  // NOLINT: rebinding, as allocators do
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateObjectBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeObjectBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const {
        return true;
    }
};

}  // namespace eng::detail

namespace eng {
// A vector whose storage comes from the pooled object blocks: the lists a template's copy
// carries (references to its own objects, mesh ids, animator layers) then cost no call to the
// general heap when a client is spawned or destroyed in steady state.
template <class T>
using PooledVector = std::vector<T, detail::BlockAllocator<T>>;
// The same for a deque (its map and its blocks, 512 bytes each, are pooled).
template <class T>
using PooledDeque = std::deque<T, detail::BlockAllocator<T>>;

// A shared object whose block (object and counts together) comes from the pooled blocks: for
// the small shared state that routines create all the time (a descent, a lesson, a flag).
template <class T, class... A>
std::shared_ptr<T> MakePooledShared(A&&... args) {
    return std::allocate_shared<T>(detail::BlockAllocator<T>(), std::forward<A>(args)...);
}
}  // namespace eng
