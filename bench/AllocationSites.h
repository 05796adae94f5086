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
    // The heap held, by call stack: with SLOPESIDE_HEAP_SITES set (to the number of callers to
    // print; 30 when empty or not a number), every allocation between StartLive() and
    // StopLive() records its stack and every release of such a block takes its bytes off again.
    // ReportLive() prints the bytes still held by the callers that hold most, divided by
    // `divisor` (clients, say). Costs nothing without the variable.
    static void StartLive();
    static void StopLive();
    static void ReportLive(std::FILE* out, double divisor);
};

}  // namespace bench
