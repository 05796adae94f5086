// Per-frame cost of the engine's frame loop with many live components and timed routines.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A component whose routine wakes every `period` seconds; no per-frame hook.
class Waking : public eng::Component {
public:
    uint64_t wakes = 0;
    eng::Routine Wake(double period) {
        for (;;) {
            co_await eng::WaitForSeconds(period);
            ++wakes;
        }
    }
};

// The same with trivial work in Update.
class Ticking final : public Waking {
public:
    uint64_t updates = 0;
    void Update() override { updates += 1; }
};

// Objects with an Update and/or a routine each; periods between 0.5 s and 2 s, so that the
// wakes are spread over the frames (about 1% of the routines resume per frame).
void RunFrames(benchmark::State& state, bool withUpdate, bool withRoutine) {
    const int objects = static_cast<int>(state.range(0));
    eng::Time::Reset();
    eng::Random::Seed(20240611);
    eng::World world;
    std::vector<Waking*> all;
    all.reserve(static_cast<size_t>(objects));
    for (int i = 0; i < objects; ++i) {
        auto& o = world.CreateObject("ticking");
        Waking& c = withUpdate ? static_cast<Waking&>(o.AddComponent<Ticking>()) : o.AddComponent<Waking>();
        if (withRoutine) c.StartRoutine(c.Wake(eng::Random::Range(0.5f, 2.0f)));
        all.push_back(&c);
    }
    for (int i = 0; i < 240; ++i) world.Step(kFrame);  // past Start and the first wakes

    uint64_t wakesBefore = 0;
    for (const Waking* c : all) wakesBefore += c->wakes;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        world.Step(kFrame);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    uint64_t wakes = 0;
    for (const Waking* c : all) wakes += c->wakes;
    const double frames = static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = benchmark::Counter(seconds * 1e3 / frames);
    state.counters["resumes_per_frame"] = benchmark::Counter(static_cast<double>(wakes - wakesBefore) / frames);
}

void BM_FrameUpdateAndRoutine(benchmark::State& state) { RunFrames(state, true, true); }
void BM_FrameUpdateOnly(benchmark::State& state) { RunFrames(state, true, false); }
void BM_FrameRoutineOnly(benchmark::State& state) { RunFrames(state, false, true); }

BENCHMARK(BM_FrameUpdateAndRoutine)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameUpdateOnly)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameRoutineOnly)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
