// The per-frame cost of 500 running move tweens, beside the bare floor of the same work (500
// eased positions written by a plain loop), and the heap allocations the tween pass makes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <vector>

#include "HeapCounter.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"

namespace {

constexpr int kTweens = 500;
constexpr float kFrame = 1.0f / 60.0f;

// Milliseconds per iteration of a timed loop, as a plain number.
class MsPerFrame {
public:
    MsPerFrame() : start_(std::chrono::steady_clock::now()) {}
    double Done(benchmark::State& state) const {
        const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start_;
        return ms.count() / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    }

private:
    std::chrono::steady_clock::time_point start_;
};

void BM_TweenPass500Moves(benchmark::State& state) {
    eng::Time::Reset();
    eng::World world;
    for (int i = 0; i < kTweens; ++i) {
        eng::SceneObject& o = world.CreateObject("Client");
        o.transform().SetPosition({static_cast<float>(i), 0.0f, 0.0f});
        // Endless back and forth, so every tween runs for the whole measurement.
        eng::Tweens::Move(o, {static_cast<float>(i), 5.0f, 10.0f}, 2.0f).SetLoops(-1, eng::LoopType::Yoyo);
    }
    world.Step(kFrame);  // every tween has started
    eng::TweenEngine& engine = eng::TweenEngine::Instance();
    const MsPerFrame timer;
    for (auto _ : state) engine.Advance(kFrame, kFrame);
    state.counters["ms_per_frame"] = timer.Done(state);
    // Counted over an untimed run of frames, apart from the harness's own allocations.
    constexpr int kCountedFrames = 1000;
    const uint64_t before = bench::Heap().allocations;
    for (int i = 0; i < kCountedFrames; ++i) engine.Advance(kFrame, kFrame);
    const uint64_t allocations = bench::Heap().allocations - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / kCountedFrames;
}
BENCHMARK(BM_TweenPass500Moves);

// The floor: the same eased interpolation written straight into 500 transforms.
void BM_BareEasedMoves500(benchmark::State& state) {
    eng::Time::Reset();
    eng::World world;
    std::vector<eng::SceneObject*> objects;
    std::vector<eng::Vec3> from, to;
    for (int i = 0; i < kTweens; ++i) {
        objects.push_back(&world.CreateObject("Client"));
        from.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
        to.emplace_back(static_cast<float>(i), 5.0f, 10.0f);
    }
    double elapsed = 0.0;
    const MsPerFrame timer;
    for (auto _ : state) {
        elapsed += kFrame;
        const float t = static_cast<float>(elapsed / 2.0 - static_cast<long>(elapsed / 2.0));
        const float e = eng::EaseValue(eng::Ease::OutQuad, t);
        for (int i = 0; i < kTweens; ++i) objects[i]->transform().SetPosition(glm::mix(from[i], to[i], e));
    }
    state.counters["ms_per_frame"] = timer.Done(state);
    benchmark::DoNotOptimize(objects.front()->transform().localPosition());
}
BENCHMARK(BM_BareEasedMoves500);

}  // namespace
