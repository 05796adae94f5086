// Names the places that allocate while a benchmark measures: with the environment variable
// SLOPESIDE_ALLOC_SITES set (to the number of sites to print; 20 when empty or not a number),
// each allocation between Start() and Stop() records its call stack, and Report() prints the
// stacks that allocated most often, their functions named by addr2line. Without the variable
// every call is a no-op and allocations cost nothing extra.
#pragma once
#include <cstdio>

namespace bench {

class AllocationSites {
public:
    static bool Enabled();
    static void Start();  // installs the allocation hook (no-op when not enabled)
    static void Stop();
    // Prints the top sites to `out`, each with its count per `frames` frames; clears the table.
    static void Report(std::FILE* out, double frames);
};

}  // namespace bench
