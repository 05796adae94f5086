// The cost of one event raise to ten listeners.
#include <benchmark/benchmark.h>

#include "game/foundation/EventsController.h"

namespace {

enum class BenchEvent { Raised = 0 };

struct Counter {
    long calls = 0;
    void OnRaised(const slopeside::Payload&) { ++calls; }
};

void BM_EventRaiseToTenListeners(benchmark::State& state) {
    using slopeside::EventsController;
    Counter counters[10];
    // All ten listen to the same event, so one raise makes ten calls.
    for (auto& c : counters) EventsController::RegisterListener(BenchEvent::Raised, &c, &Counter::OnRaised);
    for (auto _ : state) EventsController::TriggerEvent(BenchEvent::Raised, true);
    // The counters live on this stack frame and must be unregistered before it ends.
    for (auto& c : counters) EventsController::UnregisterListener(BenchEvent::Raised, &c, &Counter::OnRaised);
    benchmark::DoNotOptimize(counters[0].calls);
    // Inverting the rate gives time per raise: 1000000 raises in 0.2 s are 200 ns each.
    state.counters["ns_per_raise"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventRaiseToTenListeners);

}  // namespace
