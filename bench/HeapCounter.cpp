/*
 * Replaces the global operator new and delete so that heap use can be counted and watched. The
 * forms defined below go through Allocate or Release, which update the two atomic totals read by
 * Heap and call whichever hooks are installed. A null hook means nobody is watching.
 */
#include "HeapCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_allocations{0};
std::atomic<int64_t> g_liveBytes{0};
std::atomic<bench::AllocationHook> g_hook{nullptr};
std::atomic<bench::LiveHook> g_live{nullptr};

void* Allocate(std::size_t size, std::size_t align) {
    if (size == 0) size = 1;
    // aligned_alloc is given a multiple of the alignment: 100 bytes aligned to 64 become 128.
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                                : std::malloc(size);
    if (!p) throw std::bad_alloc();
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Counts the block's real size, not the one asked for, because Release can ask malloc for the
    // same figure again without being told a size.
    g_liveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    if (bench::AllocationHook hook = g_hook.load(std::memory_order_relaxed)) hook(size);
    if (bench::LiveHook live = g_live.load(std::memory_order_relaxed)) live(p, malloc_usable_size(p), true);
    return p;
}

void Release(void* p) noexcept {
    if (!p) return;
    // Must come before the free: afterwards another thread could be given the same address and
    // record it before this release is noted.
    if (bench::LiveHook live = g_live.load(std::memory_order_relaxed)) live(p, 0, false);
    g_liveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

namespace bench {
HeapStats Heap() { return {g_allocations.load(), g_liveBytes.load()}; }
void SetAllocationHook(AllocationHook hook) { g_hook.store(hook); }
void SetLiveHook(LiveHook hook) { g_live.store(hook); }
}  // namespace bench

// GCC sees malloc behind new and free behind delete once inlined and calls them mismatched.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
// Allocate reports failure by throwing; this form must return null instead.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
#pragma GCC diagnostic pop
