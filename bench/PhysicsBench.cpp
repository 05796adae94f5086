// The trigger step with 10,000 moving colliders and 200 triggers over a 200 x 200 area, beside
// the same overlap test done for every collider against every trigger; and ray casts among them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"

namespace {

using eng::Vec3;

// Counts the trigger calls a zone receives, so dispatch does real work.
struct Zone : eng::Component {
    long events = 0;
    void OnTriggerEnter(eng::Collider&) override { ++events; }
    void OnTriggerExit(eng::Collider&) override { ++events; }
};

struct Level {
    static constexpr float kSide = 200.0f;
    eng::World world;
    std::vector<eng::SceneObject*> movers;
    std::vector<Vec3> velocity;
    std::vector<eng::BoxCollider*> colliders, triggers;
    eng::PhysicsWorld* physics = nullptr;

    Level(int moverCount, int triggerCount) {
        eng::Time::Reset();
        physics = &eng::Physics::Install(world);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> pos(0.0f, kSide), speed(-4.0f, 4.0f), size(2.0f, 8.0f);
        for (int i = 0; i < triggerCount; ++i) {
            eng::SceneObject& o = world.CreateObject("Zone");
            o.transform().SetPosition({pos(rng), 0, pos(rng)});
            o.transform().SetEulerAngles({0, pos(rng), 0});
            auto& box = o.AddComponent<eng::BoxCollider>();
            box.SetTrigger(true);
            box.SetSize({size(rng), 3, size(rng)});
            o.AddComponent<Zone>();
            triggers.push_back(&box);
        }
        for (int i = 0; i < moverCount; ++i) {
            eng::SceneObject& o = world.CreateObject("Client");
            o.transform().SetPosition({pos(rng), 0.5f, pos(rng)});
            auto& box = o.AddComponent<eng::BoxCollider>();
            box.SetSize({0.6f, 1.8f, 0.6f});
            movers.push_back(&o);
            velocity.push_back({speed(rng), 0, speed(rng)});
            colliders.push_back(&box);
        }
    }

    // Everyone walks straight on, turning back at the edges of the area.
    void Move(float dt) {
        for (size_t i = 0; i < movers.size(); ++i) {
            Vec3 p = movers[i]->transform().localPosition() + velocity[i] * dt;
            for (int a : {0, 2})
                if (p[a] < 0.0f || p[a] > kSide) {
                    velocity[i][a] = -velocity[i][a];
                    p[a] = std::clamp(p[a], 0.0f, kSide);
                }
            movers[i]->transform().SetLocalPosition(p);
        }
    }
};

// Wall time of the measured part only, per iteration, in the unit the counter's name gives
// (a rate counter would print its figure with a misleading "s").
class PerIteration {
public:
    void Start() { start_ = std::chrono::steady_clock::now(); }
    void Stop() { total_ += std::chrono::steady_clock::now() - start_; }
    benchmark::Counter Counter(double unitsPerSecond) const {
        return benchmark::Counter(std::chrono::duration<double>(total_).count() * unitsPerSecond,
                                  benchmark::Counter::kAvgIterations);
    }

private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::duration total_{};
};

void BM_TriggerStep(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    level.physics->Step();
    PerIteration timer;
    for (auto _ : state) {
        state.PauseTiming();
        level.Move(0.02f);
        state.ResumeTiming();
        timer.Start();
        level.physics->Step();
        timer.Stop();
    }
    state.counters["ms_per_step"] = timer.Counter(1e3);
    state.counters["contacts"] = static_cast<double>(level.physics->contactCount());
}
BENCHMARK(BM_TriggerStep)->Args({10000, 200})->Args({1000, 200})->Unit(benchmark::kMillisecond);

// The yardstick: the same boxes, every collider tested against every trigger.
void BM_TriggerAllPairs(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<eng::OrientedBox> boxes(level.colliders.size()), zones(level.triggers.size());
    long overlaps = 0;
    PerIteration timer;
    for (auto _ : state) {
        state.PauseTiming();
        level.Move(0.02f);
        state.ResumeTiming();
        timer.Start();
        for (size_t i = 0; i < boxes.size(); ++i) boxes[i] = level.colliders[i]->ComputeWorldBox();
        for (size_t i = 0; i < zones.size(); ++i) zones[i] = level.triggers[i]->ComputeWorldBox();
        overlaps = 0;
        for (const auto& b : boxes)
            for (const auto& z : zones) overlaps += b.Overlaps(z);
        benchmark::DoNotOptimize(overlaps);
        timer.Stop();
    }
    state.counters["ms_per_step"] = timer.Counter(1e3);
    state.counters["contacts"] = static_cast<double>(overlaps);
}
BENCHMARK(BM_TriggerAllPairs)->Args({10000, 200})->Unit(benchmark::kMillisecond);

// One obstacle ray of a car, among all those colliders; with and without re-reading the
// transforms first.
void BM_RaycastAll(benchmark::State& state) {
    Level level(10000, 200);
    level.physics->autoSyncTransforms = state.range(0) != 0;
    level.physics->SyncTransforms();
    std::vector<eng::RaycastHit> hits;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(0.0f, Level::kSide), dir(-1.0f, 1.0f);
    PerIteration timer;
    for (auto _ : state) {
        const eng::Ray ray{{pos(rng), 0.5f, pos(rng)}, {dir(rng), 0, dir(rng)}};
        timer.Start();
        eng::Physics::RaycastAll(ray, 1.0f, eng::LayerMask::Everything(), hits);
        timer.Stop();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["us_per_ray"] = timer.Counter(1e6);
}
BENCHMARK(BM_RaycastAll)->ArgName("autoSync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A car park's look-ahead: 2,000 parked cars in rows and 100 driving along the lanes between
// them; every frame each driving car moves on and casts a 3 m obstacle ray among the vehicles,
// as the cars' detectors do.
void BM_CarParkRays(benchmark::State& state) {
    eng::Time::Reset();
    eng::World world;
    eng::Physics::Install(world);
    constexpr int kVehicles = 10;
    const auto car = [&](Vec3 at) -> eng::SceneObject& {
        eng::SceneObject& o = world.CreateObject("Car");
        o.SetLayer(kVehicles);
        o.transform().SetPosition(at);
        o.AddComponent<eng::BoxCollider>().SetSize({1.8f, 1.5f, 4.0f});
        return o;
    };
    for (int row = 0; row < 40; ++row)
        for (int slot = 0; slot < 50; ++slot) car({slot * 2.5f, 0.75f, row * 12.0f});
    std::vector<eng::SceneObject*> driving;
    for (int i = 0; i < 100; ++i) driving.push_back(&car({(i % 50) * 2.5f, 0.75f, (i / 50) * 12.0f + 6.0f}));
    std::vector<eng::RaycastHit> hits;
    long seen = 0;
    PerIteration timer;
    for (auto _ : state) {
        timer.Start();
        for (eng::SceneObject* o : driving) {
            eng::Transform& t = o->transform();
            t.SetPosition(t.position() + Vec3{0.05f, 0, 0});
            eng::Physics::RaycastAll(eng::Ray{t.position(), eng::kVec3Right}, 3.0f,
                                     eng::LayerMask::Layer(kVehicles), hits);
            seen += static_cast<long>(hits.size());
        }
        timer.Stop();
    }
    benchmark::DoNotOptimize(seen);
    state.counters["us_per_ray"] = benchmark::Counter(timer.Counter(1e6).value / static_cast<double>(driving.size()),
                                                      benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CarParkRays)->Unit(benchmark::kMicrosecond);

}  // namespace
