// The default `make run`: 30 game minutes of a new game of the default content with the greedy
// autoplayer. Prints game seconds per wall second (the run should stay at 120 or more, so that
// it takes at most 15 s) and the run's wall time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/Log.h"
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
            player.Play(host, gameSeconds);
            played += eng::Time::time() - t0;
            if (const ClientsController* c = ClientsController::Instance()) clientsSpawned += c->spawnedCount;
            host.Quit();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EventsController::ClearForTesting();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["game_s_per_wall_s"] = played / wall;
    state.counters["wall_s_per_run"] = wall / runs;
    state.counters["clients_per_run"] = static_cast<double>(clientsSpawned) / runs;
    eng::Log::SetSink(nullptr);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_DefaultRun)->Arg(30)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
