// What the economy costs per frame on the default first resort with every section bought and
// upgraded: the resort's earning rate (top bar, offline earnings, rewards) and one refresh of
// every price and maximum the panels show, which they do every physics step.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "game/GameHost.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionsController.h"
#include "game/economy/SectionToiToi.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"

namespace {

using namespace slopeside;

// The default game, launched once, with every section bought and upgraded to mid levels.
class Resort {
public:
    Resort() {
        dataDir_ = std::filesystem::temp_directory_path() / ("slopeside-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir_);
        LaunchOptions o;
        o.contentDir = std::filesystem::path(SLOPESIDE_SOURCE_DIR) / "content";
        o.dataDir = dataDir_;
        host_ = std::make_unique<GameHost>(o);
        host_->RunFor(3.0);
        SectionsController& c = *SectionsController::Instance();
        for (const auto& ref : c.Sections) {
            SectionBase& s = *ref;
            c.BuySection(s);
            for (int i = 0; i < 40; ++i) c.UpgradeProfitsLevel(s);
            for (int i = 0; i < 15; ++i) {
                c.UpgradeProcessingLevel(s);
                c.UpgradeProcessingLevel(s, i % 5);
            }
            c.UpgradeStandsLevel(s);
            c.UpgradeSnowLiftSpeedLevel(s);
        }
    }
    ~Resort() {
        host_.reset();
        EventsController::ClearForTesting();
        std::filesystem::remove_all(dataDir_);
    }
    const SectionsController& sections() const { return *SectionsController::Instance(); }

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<GameHost> host_;
};

// Each benchmark launches its own game and ends it before the next one starts: no game outlives
// the benchmark that measures it.
void BM_EconomyEarningsPerSecondNone(benchmark::State& state) {
    const Resort resort;
    const SectionsController& c = resort.sections();
    for (auto _ : state) benchmark::DoNotOptimize(c.GetMoneyEarningsPerSecond(SectionType::None));
    state.counters["sections"] = static_cast<double>(c.Sections.size());
}
BENCHMARK(BM_EconomyEarningsPerSecondNone)->Unit(benchmark::kMicrosecond);

// Every price and maximum of every section's panel, and the parking's.
void BM_EconomyPriceRefreshAllSections(benchmark::State& state) {
    const Resort resort;
    const SectionsController& c = resort.sections();
    const ParkingController* parking = ParkingController::Instance();
    const GameController& wallet = *GameController::Instance();
    int queries = 0;
    for (auto _ : state) {
        queries = 0;
        double sum = 0;
        bool any = false;
        auto price = [&](double p) {
            sum += p;
            any |= wallet.HasMoney(p);
            ++queries;
        };
        for (const auto& ref : c.Sections) {
            const SectionBase& s = *ref;
            if (s.AsProfitable()) price(SectionsController::GetProfitUpgradeCost(s)), any |= SectionsController::HasMaxLevel(s);
            if (s.AsStand()) price(SectionsController::GetStandsUpgradePrice(s)), any |= SectionsController::HasMaxStandsLevel(s);
            if (s.AsUnite())
                price(SectionsController::GetProcessingUpgradePrice(s)), any |= SectionsController::HasMaxProcessingLevel(s);
            if (s.AsSeparate())
                for (int i = 0; i < 5; ++i)
                    price(SectionsController::GetProcessingUpgradePrice(s, i)), any |= SectionsController::HasMaxProcessingLevel(s, i);
            if (s.AsSnowLift()) {
                price(SectionsController::GetSnowLiftSpeedUpgradePrice(s));
                price(SectionsController::GetSnowLiftSlotsUpgradePrice(s));
                any |= SectionsController::HasMaxLiftSpeedLevel(s) || SectionsController::HasMaxLiftSlotsLevel(s);
            }
            if (dynamic_cast<const SectionToiToi*>(&s)) {
                price(SectionsController::GetToiToiStandUpgradePrice(s));
                price(SectionsController::GetToiToiQueueUpgradePrice(s));
                any |= SectionsController::HasMaxToiToiQueueLevel(s);
            }
        }
        if (parking) {
            price(parking->GetSpaceUpgradeCost());
            price(parking->GetAdvertisingUpgradeCost());
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(any);
    }
    state.counters["prices"] = queries;
}
BENCHMARK(BM_EconomyPriceRefreshAllSections)->Unit(benchmark::kMicrosecond);

}  // namespace
