#pragma once
#include <cstddef>
#include <cstdint>

namespace eng::detail {

// Heap blocks for scene objects and components, carved from larger slabs in exact size classes
// (8-byte steps up to kLargestPooledBlock) and handed back to a free list of their size when the
// object is destroyed. Spawning and destroying objects in steady state then never calls the
// general heap, and a block carries no allocator header. Slabs are kept for the process.
// Objects are created and destroyed on one thread (as the id table of Object is).
inline constexpr std::size_t kLargestPooledBlock = 1024;

void* AllocateObjectBlock(std::size_t size);
void FreeObjectBlock(void* block, std::size_t size) noexcept;

// Bytes of slabs taken from the heap so far, and blocks handed out now (for tests and figures).
struct ObjectBlockStats {
    std::size_t slabBytes = 0;
    std::size_t slabs = 0;
    std::size_t blocksInUse = 0;
};
ObjectBlockStats ObjectBlocks();

}  // namespace eng::detail
