// Navigation on a 200 x 200 level with 16 obstacles: the per-frame cost of our agents walking
// between random points, beside DetourCrowd's update with the same number of agents; the mesh
// build; one path query.
#include <benchmark/benchmark.h>


#include <chrono>
#include <memory>
#include <vector>

#include "CrowdReference.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/time/Time.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

eng::NavGeometry Level() {
    eng::NavGeometry g;
    g.AddFloorRect(0.0f, {0, 0}, {200, 200});
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const float x = 25.0f + 50.0f * static_cast<float>(i), z = 25.0f + 50.0f * static_cast<float>(j);
            g.AddObstacleBox({x - 6, 0, z - 4}, {x + 6, 3, z + 4});
        }
    return g;
}

// The level's mesh, built once, and a fixed pool of random points on it.
struct Shared {
    eng::NavMesh mesh;
    std::vector<eng::Vec3> points;
    Shared() {
        mesh.Build(Level());
        eng::Random::Seed(1);
        for (int i = 0; i < 4096; ++i)
            points.push_back(*mesh.NearestPoint({eng::Random::Range(0.0f, 200.0f), 0.0f, eng::Random::Range(0.0f, 200.0f)}));
    }
    static Shared& Get() {
        static Shared s;
        return s;
    }
    const eng::Vec3& Point(size_t k) const { return points[k & (points.size() - 1)]; }
};

// Runs `frame` for the benchmark's iterations and reports the mean wall time of one as `name`,
// in milliseconds (or microseconds with scale 1e6).
template <class F>
void TimeFrames(benchmark::State& state, const char* name, F&& frame, double scale = 1e3) {
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters[name] = benchmark::Counter(total * scale, benchmark::Counter::kAvgIterations);
}

struct EmptyScene : eng::SceneSource {
    bool HasScene(const std::string&) const override { return true; }
    void BuildScene(const std::string&, const std::function<void(std::unique_ptr<eng::SceneObject>)>&) const override {}
};

// Our agents: a world frame in which every agent walks, and those that arrived get a new goal.
void BM_NavAgentsFrame(benchmark::State& state) {
    Shared& shared = Shared::Get();
    const int count = static_cast<int>(state.range(0));
    eng::Time::Reset();
    eng::World world;
    world.SetSceneSource(std::make_shared<EmptyScene>());
    world.LoadScene("Level");
    shared.mesh.MakeActive();
    std::vector<eng::NavAgent*> agents;
    size_t k = 0;
    for (int i = 0; i < count; ++i) {
        eng::SceneObject& o = world.CreateObject("Client");
        o.transform().SetPosition(shared.Point(k++));
        eng::NavAgent& a = o.AddComponent<eng::NavAgent>();
        a.radius = 0.4f;
        a.stoppingDistance = 0.2f;
        agents.push_back(&a);
    }
    auto frame = [&] {
        for (eng::NavAgent* a : agents)
            if (a->velocity() == eng::Vec3(0.0f)) a->SetDestination(shared.Point(k++));
        world.Step(kDt);
    };
    for (int i = 0; i < 60; ++i) frame();
    TimeFrames(state, "ms_per_frame", frame);
    shared.mesh.Deactivate();
}
BENCHMARK(BM_NavAgentsFrame)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// DetourCrowd alone on the same mesh: one crowd update, arrived agents get a new goal.
void BM_NavDetourCrowdFrame(benchmark::State& state) {
    Shared& shared = Shared::Get();
    const int count = static_cast<int>(state.range(0));
    const bool avoidance = state.range(1) != 0;
    CrowdReference crowd(shared.mesh, shared.points, count, 0.4f, avoidance);
    auto frame = [&] { crowd.Frame(kDt); };
    for (int i = 0; i < 60; ++i) frame();
    TimeFrames(state, "ms_per_frame", frame);
}
BENCHMARK(BM_NavDetourCrowdFrame)
    ->ArgsProduct({{500, 2000, 10000}, {0, 1}})
    ->ArgNames({"agents", "avoidance"})
    ->Unit(benchmark::kMillisecond);

void BM_NavMeshBuild(benchmark::State& state) {
    const eng::NavGeometry level = Level();
    eng::NavMesh mesh;
    TimeFrames(state, "ms_per_build", [&] { benchmark::DoNotOptimize(mesh.Build(level)); });
    state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

void BM_NavComputePath(benchmark::State& state) {
    Shared& shared = Shared::Get();
    eng::NavPath path;
    size_t k = 0;
    TimeFrames(
        state, "us_per_path",
        [&] {
            shared.mesh.ComputePath(shared.Point(k), shared.Point(k + 1), path);
            k += 2;
            benchmark::DoNotOptimize(path.corners.data());
        },
        1e6);
}
BENCHMARK(BM_NavComputePath)->Unit(benchmark::kMicrosecond);

}  // namespace
