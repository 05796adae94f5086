// One frame (1/60 s) of the first resort with everything bought and N clients walking,
// queueing and being served, in steady state; beside it, the navigation alone moving the same
// number of agents on the same level's mesh: Detour's crowd, and our agents in a world with
// nothing else in it.
//
// Counters:
//   ms_per_frame       one frame of the whole game
//   nav_crowd_ms       one dtCrowd update, agents walking between random points (no avoidance)
//   nav_crowd_avoid_ms the same with Detour's obstacle avoidance and separation
//   nav_agents_ms      one frame of our agents alone, walking between random points
//   allocs_per_frame   heap allocations per game frame
//   allocs_per_start   the same per routine started in those frames (most starts allocate
//                      their coroutine frame; a frame with no starts should not allocate)
//   starts_per_frame   routines started per frame
//   bytes_per_client   heap held per client (the client tree, its agent, its routines and
//                      its place in every list), after the clients settled
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "CrowdReference.h"
#include "HeapCounter.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "game/GameHost.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"

namespace {

using namespace slopeside;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kNavFrames = 60;

// The walkable ground of the first level: 96 x 96 metres around (0, 5).
constexpr float kGroundMinX = -48.0f, kGroundMaxX = 48.0f, kGroundMinZ = -43.0f, kGroundMaxZ = 53.0f;

// Random points of the mesh over the level's ground.
std::vector<eng::Vec3> MeshPoints(const eng::NavMesh& mesh, size_t count, float margin = 0.0f) {
    std::vector<eng::Vec3> points;
    points.reserve(count);
    while (points.size() < count) {
        const eng::Vec3 p{eng::Random::Range(kGroundMinX + margin, kGroundMaxX - margin), 0.0f,
                          eng::Random::Range(kGroundMinZ + margin, kGroundMaxZ - margin)};
        if (auto q = mesh.NearestPoint(p, 2.0f)) points.push_back(*q);
    }
    return points;
}

template <class F>
double MillisecondsPerFrame(int frames, F&& frame) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

// Detour's crowd on the level's mesh: arrived agents get a new goal, then one update.
double CrowdMilliseconds(const eng::NavMesh& mesh, const std::vector<eng::Vec3>& pool, int count, bool avoidance) {
    CrowdReference crowd(mesh, pool, count, 0.3f, avoidance);
    auto frame = [&] { crowd.Frame(kDt); };
    for (int i = 0; i < 30; ++i) frame();
    return MillisecondsPerFrame(kNavFrames, frame);
}

struct EmptyScene : eng::SceneSource {
    bool HasScene(const std::string&) const override { return true; }
    void BuildScene(const std::string&, const std::function<void(std::unique_ptr<eng::SceneObject>)>&) const override {}
};

// Our agents alone, in a world of their own on the level's (still active) mesh.
double AgentsMilliseconds(const std::vector<eng::Vec3>& pool, int count) {
    eng::World world;
    world.SetSceneSource(std::make_shared<EmptyScene>());
    world.LoadScene("Nav");
    std::vector<eng::NavAgent*> agents;
    size_t k = 0;
    for (int i = 0; i < count; ++i) {
        eng::SceneObject& o = world.CreateObject("Agent");
        o.transform().SetPosition(pool[k++ % pool.size()]);
        eng::NavAgent& a = o.AddComponent<eng::NavAgent>();
        a.radius = 0.3f;
        a.stoppingDistance = 0.2f;
        agents.push_back(&a);
    }
    auto frame = [&] {
        for (eng::NavAgent* a : agents)
            if (a->velocity() == eng::Vec3(0.0f)) a->SetDestination(pool[k++ % pool.size()]);
        world.Step(kDt);
    };
    for (int i = 0; i < 30; ++i) frame();
    return MillisecondsPerFrame(kNavFrames, frame);
}

void BM_ResortFrame(benchmark::State& state) {
    eng::Log::SetSink([](eng::Log::Level, const std::string&) {}, true);
    const auto data = std::filesystem::temp_directory_path() / "slopeside-bench-sim";
    std::filesystem::remove_all(data);
    LaunchOptions o;
    o.contentDir = SLOPESIDE_SOURCE_DIR "/content";
    o.dataDir = data;
    o.seed = 9;
    {
        GameHost host(o);
        host.RunFor(2.0);
        SectionsController* sections = SectionsController::Instance();
        for (SectionBase* s : sections->SectionsSorted())
            if (!s->IsBought) sections->BuySection(*s);
        host.RunFor(1.0);
        ClientsController* clients = ClientsController::Instance();
        const eng::NavMesh* mesh = eng::NavMesh::Active();
        if (!clients || !mesh) {
            state.SkipWithError("the level has no clients controller or no navigation mesh");
            return;
        }
        const int n = static_cast<int>(state.range(0));
        const std::vector<eng::Vec3> spawn = MeshPoints(*mesh, static_cast<size_t>(n), 4.0f);
        const int64_t heapBefore = bench::Heap().liveBytes;
        for (const eng::Vec3& p : spawn)
            if (ClientAgent* c = clients->SpawnClient(p, eng::kQuatIdentity, clients->Data().clientTemplates)) c->Set(true);
        host.RunFor(20.0);  // settle into queues
        const int64_t heapSettled = bench::Heap().liveBytes;

        const bench::HeapStats heap0 = bench::Heap();
        const uint64_t starts0 = host.world().routines().StartCount();
        double total = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            host.Step();
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        const double frames = static_cast<double>(state.iterations());
        const double allocs = static_cast<double>(bench::Heap().allocations - heap0.allocations);
        const double starts = static_cast<double>(host.world().routines().StartCount() - starts0);
        state.counters["ms_per_frame"] = total / frames;
        state.counters["allocs_per_frame"] = allocs / frames;
        state.counters["starts_per_frame"] = starts / frames;
        state.counters["allocs_per_start"] = starts > 0 ? allocs / starts : 0.0;
        state.counters["clients"] = static_cast<double>(clients->Agents().size());
        state.counters["bytes_per_client"] = static_cast<double>(heapSettled - heapBefore) / n;

        const std::vector<eng::Vec3> pool = MeshPoints(*mesh, 4096);
        state.counters["nav_crowd_ms"] = CrowdMilliseconds(*mesh, pool, n, false);
        state.counters["nav_crowd_avoid_ms"] = CrowdMilliseconds(*mesh, pool, n, true);
        state.counters["nav_agents_ms"] = AgentsMilliseconds(pool, n);
    }
    EventsController::ClearForTesting();
    eng::Log::SetSink(nullptr);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_ResortFrame)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
