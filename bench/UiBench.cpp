// The interface's cost per frame with every bar of the heads-up display shown and 10,000
// clients paying: each pays about every 10 s, so about 17 payments a frame at 60 frames a
// second, each with its floating text (at most 64 alive) and a wallet event that the top bar
// follows. Measured: the payments' interface work and every per-frame hook of the interface
// (the bars, the holdable buttons, the progress bars over the stands, billboards, the world
// texts' animation, the flying currency), without the simulation itself. Target: at most 0.3 ms a frame and no allocation a frame once steady.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "HeapCounter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/ui/Widgets.h"
#include "game/GameHost.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"
#include "game/ui/FlyingCurrency.h"
#include "game/ui/HudBar.h"
#include "game/ui/HudViews.h"
#include "game/ui/UiComponents.h"
#include "game/ui/TopBarView.h"
#include "game/ui/UIWorldTexts.h"

namespace {

using namespace slopeside;

void BM_InterfaceFrame(benchmark::State& state) {
    eng::Log::SetSink([](eng::Log::Level, const std::string&) {}, true);
    const auto data = std::filesystem::temp_directory_path() / "slopeside-bench-ui";
    std::filesystem::remove_all(data);
    LaunchOptions o;
    o.contentDir = SLOPESIDE_SOURCE_DIR "/content";
    o.dataDir = data;
    {
        GameHost host(o);
        host.RunFor(2.0);
        // Every section bought with all its stands: a progress bar over each stand.
        if (SectionsController* sections = SectionsController::Instance())
            for (SectionBase* sec : sections->SectionsSorted()) {
                if (!sec->IsBought) sections->BuySection(*sec);
                while (sections->UpgradeStandsLevel(*sec)) {
                }
            }
        host.RunFor(0.1);
        GameController* wallet = GameController::Instance();
        UIWorldTextsController* texts = UIWorldTextsController::Instance();
        auto* top = HudBar::Find<TopBarView>();
        // Every interface component with a per-frame hook, as the frame loop calls them.
        std::vector<eng::Component*> updates;
        std::vector<eng::Component*> lateUpdates;
        const auto add = [](std::vector<eng::Component*>& to, const auto& found) { to.insert(to.end(), found.begin(), found.end()); };
        add(updates, host.world().FindAll<TopBarView>());
        add(updates, host.world().FindAll<BottomView>());
        add(updates, host.world().FindAll<LeftView>());
        add(updates, host.world().FindAll<eng::ButtonHoldable>());
        add(updates, host.world().FindAll<UIProgressBar>());
        add(lateUpdates, host.world().FindAll<UIBillboard>());
        add(lateUpdates, host.world().FindAll<UILocalPositionY>());
        add(lateUpdates, host.world().FindAll<FlyingCurrencyView>());
        if (!wallet || !texts || !top) {
            state.SkipWithError("the setup scene lacks the wallet, the world texts or the top bar");
            return;
        }
        const int paymentsPerFrame = static_cast<int>(state.range(0)) / 600;
        eng::Time::State& t = eng::Time::Mutable();
        const auto frame = [&](int i) {
            t.time += 1.0 / 60.0;
            t.deltaTime = 1.0f / 60.0f;
            for (int p = 0; p < paymentsPerFrame; ++p)
                wallet->AddMoneyWithCreateWorldCanvasText(eng::Vec3(static_cast<float>((i + p) % 40), 1.0f, 3.0f), 12.0, 1.0f);
            for (eng::Component* c : updates) c->Update();
            for (eng::Component* c : lateUpdates) c->LateUpdate();
            texts->LateUpdate();
        };
        for (int i = 0; i < 600; ++i) frame(i);  // steady: 64 texts alive, the pool warm
        const uint64_t before = bench::Heap().allocations;
        long frames = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) frame(static_cast<int>(frames++));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const uint64_t allocations = bench::Heap().allocations - before;
        state.counters["us_per_frame"] = wall * 1e6 / static_cast<double>(frames);
        state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
        state.counters["texts_alive"] = static_cast<double>(texts->aliveCount());
        state.counters["payments_per_frame"] = paymentsPerFrame;
        state.counters["components"] = static_cast<double>(updates.size() + lateUpdates.size() + 1);
        host.Quit();
    }
    EventsController::ClearForTesting();
    eng::Log::SetSink(nullptr);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_InterfaceFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
