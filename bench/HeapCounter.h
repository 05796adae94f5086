// Counts the heap allocations of the benchmark process: every global operator new and delete
// of the bench binary goes through the hooks in HeapCounter.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bench {

struct HeapStats {
    uint64_t allocations = 0;  // operator new calls so far
    int64_t liveBytes = 0;     // bytes held by blocks not yet deleted
};

HeapStats Heap();

// When set, each allocation calls the hook (outside the count), e.g. to break there in a
// debugger or to collect backtraces. Keep the hook free of allocations.
using AllocationHook = void (*)(std::size_t size);
void SetAllocationHook(AllocationHook hook);
// Told of every allocation (with its address) and every release, outside the count.
using LiveHook = void (*)(void* p, std::size_t size, bool allocated);
void SetLiveHook(LiveHook hook);

}  // namespace bench
