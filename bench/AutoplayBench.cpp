// The default `make run`: 30 game minutes of a new game of the default content with the greedy
// autoplayer. Prints game seconds per wall second (the run should stay at 120 or more, so that
// it takes at most 15 s) and the run's wall time, and the heap allocations of the game's frames
// after the first ten game minutes (allocs_per_frame: the autoplayer's own decisions between
// frames are not counted; the object pool's arena mappings are). SLOPESIDE_ALLOC_SITES=N prints
// the N stacks of those frames that allocated most.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "AllocationSites.h"
#include "HeapCounter.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectBlocks.h"
#include "engine/time/Time.h"
#include "game/GameHost.h"
#include "game/autoplay/Autoplayer.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/ClientsController.h"

namespace {

using namespace slopeside;

void BM_DefaultRun(benchmark::State& state) {
    eng::Log::SetSink([](eng::Log::Level, const std::string&) {}, true);
    // A directory of this process's own: runs side by side must not load each other's saves.
    const auto data = std::filesystem::temp_directory_path() / ("slopeside-bench-autoplay-" + std::to_string(getpid()));
    const double gameSeconds = static_cast<double>(state.range(0)) * 60.0;
    double wall = 0.0;
    double played = 0.0;
    long clientsSpawned = 0;
    uint64_t frameAllocs = 0, counted = 0;
    constexpr double kSettleSeconds = 600.0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        LaunchOptions o;
        o.contentDir = SLOPESIDE_SOURCE_DIR "/content";
        o.dataDir = data;
        o.seed = 1;
        const auto start = std::chrono::steady_clock::now();
        {
            GameHost host(o);
            host.RunFor(2.0);
            Autoplayer player(AutoplayPolicy::Greedy);
            const double t0 = eng::Time::time();
            // Play's loop, with the game's frames counted apart from the autoplayer's turns.
            const double slack = static_cast<double>(host.options().frameTime) * 1e-3;
            const double end = t0 + gameSeconds;
            while (eng::Time::time() < end - slack) {
                const bool count = eng::Time::time() >= t0 + kSettleSeconds;
                const uint64_t before = bench::Heap().allocations + eng::detail::ObjectBlocks().arenas;
                if (count) bench::AllocationSites::Start();
                host.Step();
                bench::AllocationSites::Stop();
                if (count) {
                    frameAllocs += bench::Heap().allocations + eng::detail::ObjectBlocks().arenas - before;
                    ++counted;
                }
                player.Update();
            }
            played += eng::Time::time() - t0;
            if (const ClientsController* c = ClientsController::Instance()) clientsSpawned += c->spawnedCount;
            host.Quit();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EventsController::ClearForTesting();
    }
    const double runs = static_cast<double>(state.iterations());
    bench::AllocationSites::Report(stderr, static_cast<double>(counted));
    state.counters["allocs_per_frame"] = counted ? static_cast<double>(frameAllocs) / static_cast<double>(counted) : 0.0;
    state.counters["game_s_per_wall_s"] = played / wall;
    state.counters["wall_s_per_run"] = wall / runs;
    state.counters["clients_per_run"] = static_cast<double>(clientsSpawned) / runs;
    eng::Log::SetSink(nullptr);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_DefaultRun)->Arg(30)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
