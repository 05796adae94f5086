// One frame (1/60 s) of the first resort with everything bought and N clients walking,
// queueing and being served, in steady state.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/GameHost.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"

namespace {

using namespace slopeside;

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
        ClientsController* clients = ClientsController::Instance();
        const int n = static_cast<int>(state.range(0));
        for (int i = 0; i < n; ++i) {
            const eng::Vec3 p{eng::Random::Range(-30.0f, 30.0f), 0.0f, eng::Random::Range(-20.0f, 40.0f)};
            if (ClientAgent* c = clients->SpawnClient(p, eng::kQuatIdentity, clients->Data().clientTemplates)) c->Set(true);
        }
        host.RunFor(20.0);  // settle into queues
        for (auto _ : state) host.Step();
        state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["clients"] = static_cast<double>(clients->Agents().size());
    }
    EventsController::ClearForTesting();
    eng::Log::SetSink(nullptr);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_ResortFrame)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
