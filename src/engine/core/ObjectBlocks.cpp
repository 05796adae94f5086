#include "engine/core/ObjectBlocks.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace eng::detail {

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer sees every object as its own heap block (use after free, leaks).
void* AllocateObjectBlock(std::size_t size) { return ::operator new(size); }
void FreeObjectBlock(void* block, std::size_t) noexcept { ::operator delete(block); }
ObjectBlockStats ObjectBlocks() { return {}; }
#else
namespace {
constexpr std::size_t kGrain = 8;
constexpr std::size_t kExactClasses = kLargestExactBlock / kGrain;
// The power-of-two classes above the exact ones: 2 KB, 4 KB, ... kLargestPooledBlock.
constexpr std::size_t Log2(std::size_t v) { return v <= 1 ? 0 : 1 + Log2(v / 2); }
constexpr std::size_t kWideClasses = Log2(kLargestPooledBlock) - Log2(kLargestExactBlock);
constexpr std::size_t kClasses = kExactClasses + kWideClasses;
// A class's first slab holds a few blocks (most types have a handful of instances: controllers,
// level pieces); each further slab doubles, up to this size (at least one block). Every slab
// after a class's first is carved from the arenas below, so a class that keeps growing calls
// the system once per arena, not per slab, and never calls the general heap once it has grown
// past its first slab (a list of a crowd reaching a new length in steady state costs no heap
// call): larger slabs would only hold more spare blocks.
constexpr std::size_t kFirstSlabBlocks = 4;
constexpr std::size_t kLargestSlab = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr;  // the unused rest of the newest slab
    char* end = nullptr;
    std::size_t slabBlocks = 0;  // blocks of the last slab (0: none yet)
};

// Slabs of the full size are carved from 2 MB arenas mapped at a 2 MB boundary, which the kernel
// is asked to back with huge pages: a crowd's objects then sit on a few hundred pages instead of
// tens of thousands, which cuts the address-translation misses of the passes that walk them
// (a 50,000-client frame ran about a fifth faster). The first slab of each class (most classes
// never grow past it) still comes from the heap.
constexpr std::size_t kArenaBytes = std::size_t{2} << 20;
struct Arena {
    char* next = nullptr;
    char* end = nullptr;
    std::size_t mapped = 0;
    std::size_t maps = 0;
};

#if defined(__linux__)
// Twice the size is mapped and trimmed to the aligned middle: nothing is reserved beyond the arena.
char* MapArena() {
    void* raw = mmap(nullptr, 2 * kArenaBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kArenaBytes - 1) & ~(std::uintptr_t{kArenaBytes} - 1);
    if (aligned > start) munmap(raw, aligned - start);
    if (const std::uintptr_t tail = start + 2 * kArenaBytes - (aligned + kArenaBytes))
        munmap(reinterpret_cast<void*>(aligned + kArenaBytes), tail);
    madvise(reinterpret_cast<void*>(aligned), kArenaBytes, MADV_HUGEPAGE);  // advice: no harm if refused
    return reinterpret_cast<char*>(aligned);
}
#else
char* MapArena() { return nullptr; }
#endif

// A slab from the arena (a fresh one mapped when the rest is too short) or, when `fromArena`
// is false or no arena can be mapped, from the heap.
char* TakeSlab(Arena& arena, std::size_t bytes, bool fromArena, std::size_t& heapSlabs) {
    if (fromArena && static_cast<std::size_t>(arena.end - arena.next) < bytes) {
        if (char* fresh = MapArena()) {
            arena.next = fresh;
            arena.end = fresh + kArenaBytes;
            arena.mapped += kArenaBytes;
            ++arena.maps;
        }
    }
    if (!fromArena || static_cast<std::size_t>(arena.end - arena.next) < bytes) {
        ++heapSlabs;
        return static_cast<char*>(::operator new(bytes));
    }
    char* slab = arena.next;
    arena.next += (bytes + 15) / 16 * 16;  // the next slab starts aligned to 16 too
    return slab;
}

struct Pool {
    SizeClass classes[kClasses];
    Arena arena;
    std::size_t slabBytes = 0;
    std::size_t slabs = 0;
    std::size_t heapSlabs = 0;
    std::size_t inUse = 0;
};

Pool& ThePool() {
    // Never destroyed: objects held by statics may be freed after every destructor of statics ran.
    static Pool* const pool = new Pool;
    return *pool;
}

// The class of a size (1-based; 0 for none) and its blocks' size. A type's size is a multiple of
// its alignment: a block whose size is a multiple of 16 sits at a multiple of 16 from its slab's
// start (slabs come aligned to 16), any other at a multiple of 8, which is all a type of that size
// can need.
std::size_t ClassOf(std::size_t size) {
    if (size <= kLargestExactBlock) return (size + kGrain - 1) / kGrain;
    if (size > kLargestPooledBlock) return 0;
    return kExactClasses + Log2(std::bit_ceil(size)) - Log2(kLargestExactBlock);
}
std::size_t BlockBytes(std::size_t c) { return c <= kExactClasses ? c * kGrain : kLargestExactBlock << (c - kExactClasses); }
}  // namespace

void* AllocateObjectBlock(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c == 0) return ::operator new(size);
    Pool& pool = ThePool();
    SizeClass& sc = pool.classes[c - 1];
    ++pool.inUse;
    if (FreeBlock* f = sc.free) {
        sc.free = f->next;
        return f;
    }
    const std::size_t bytes = BlockBytes(c);
    if (sc.next == sc.end) {
        std::size_t& n = sc.slabBlocks;
        const std::size_t full = std::max<std::size_t>(1, kLargestSlab / bytes);
        const bool first = n == 0;
        n = first ? std::min(kFirstSlabBlocks, full) : std::min(n * 2, full);
        const std::size_t slab = n * bytes;
        sc.next = TakeSlab(pool.arena, slab, !first || n == full, pool.heapSlabs);
        sc.end = sc.next + slab;
        pool.slabBytes += slab;
        ++pool.slabs;
    }
    void* block = sc.next;
    sc.next += bytes;
    return block;
}

void FreeObjectBlock(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(size);
    if (c == 0) {
        ::operator delete(block);
        return;
    }
    Pool& pool = ThePool();
    --pool.inUse;
    SizeClass& sc = pool.classes[c - 1];
    sc.free = new (block) FreeBlock{sc.free};
}

ObjectBlockStats ObjectBlocks() {
    const Pool& pool = ThePool();
    return {pool.slabBytes, pool.slabs, pool.inUse, pool.arena.mapped, pool.arena.maps, pool.heapSlabs};
}
#endif

}  // namespace eng::detail
