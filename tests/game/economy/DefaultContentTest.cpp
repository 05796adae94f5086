// The shipped resorts: the loader accepts them, their numbers keep the shape the economy is
// designed around, and the default game starts with its sections in place.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "TestSupport.h"
#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/nav/NavFixtures.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "game/GameHost.h"
#include "game/GameTypes.h"
#include "game/economy/GlobalSettingsData.h"
#include "game/economy/ParkingData.h"
#include "game/economy/SectionData.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/LevelData.h"
#include "game/simulation/BusData.h"
#include "game/simulation/BusStationWaypoint.h"
#include "game/simulation/CarCollisionDetector.h"
#include "game/simulation/ProgressableObjective.h"

using namespace slopeside;

namespace {

// The twelve sections compared from resort to resort. Slalom is left out and checked separately;
// with it a level has thirteen.
const SectionType kFixedOrder[] = {
    SectionType::ParkEntrance, SectionType::DefaultSnowLift, SectionType::ToiToi,  SectionType::Automat,
    SectionType::SkiRental,    SectionType::Bar,             SectionType::Shop,    SectionType::Restaurant,
    SectionType::Jacuzzi,      SectionType::Massages,        SectionType::SkiSchool, SectionType::ObservationTower,
};

// Options that start the shipped game with its save in `data`.
LaunchOptions ShippedGameIn(const testing_support::TempDir& data) {
    // Only the path is stored here, so the TempDir has to outlive the host. The tests declare it
    // first, which destroys it last.
    LaunchOptions o;
    o.contentDir = testing_support::SourceDir() / "content";
    o.dataDir = data.path();
    return o;
}

// The game's types are registered before loading because the content is made of them. Asset
// pointers taken from the result are raw, so each test holds the shared pointer until its end.
std::shared_ptr<eng::Content> Shipped() {
    RegisterGameTypes();
    return eng::Content::Load(testing_support::SourceDir() / "content");
}

// The section definitions of resort `r` (1-based), by kind.
std::map<SectionType, const SectionData*> Resort(const eng::Content& c, int r) {
    std::map<SectionType, const SectionData*> out;
    const std::string prefix = fmt::format("r{}.", r);
    // The dot in the prefix keeps resort 1 from matching an id such as r10.bar. If two definitions
    // of one resort share a type, the later one replaces the earlier.
    for (const SectionData* d : c.AssetsOfType<SectionData>())
        if (d->id().rfind(prefix, 0) == 0) out[d->type] = d;
    return out;
}

// Runs the real command line tool. The untouched content must exit with 0; then each case damages
// one field in a copy and must exit with 2 and name the file, the asset's index and the field.
TEST(DefaultContentTest, ValidateAcceptsTheShippedContentAndNamesAMissingCurveField) {
    auto run = [](const std::string& dir) {
        // Standard error is merged into the output, so the messages are found whichever stream
        // they are written to.
        const std::string cmd = std::string(SLOPESIDE_CLI) + " validate --content " + dir + " 2>&1";
        const testing_support::CommandResult r = testing_support::RunCommand(cmd);
        return std::pair{r.exitCode, r.output};
    };
    const auto ok = run((testing_support::SourceDir() / "content").string());
    EXPECT_EQ(ok.first, 0) << ok.second;

    // The message is the text right after the asset's index. For index 7 and standsPrices the
    // output must contain "data/economy/resort1.json: /7/standsPrices: the price table is empty".
    // A missing field is reported on the asset itself, so that message goes on with a colon
    // instead of a slash.
    const struct {
        const char* type;
        const char* field;
        eng::Json value;  // null: the field is removed
        const char* message;
    } cases[] = {
        {"UpgradeProcessingData", "baseProcessingTime", nullptr, ": missing field 'baseProcessingTime'"},
        {"UpgradeStandsData", "standsPrices", eng::Json::array(), "/standsPrices: the price table is empty"},
        {"UpgradeToiToiQueueData", "upgradeCost", eng::Json::array(), "/upgradeCost: the price table is empty"},
        {"ParkingData", "spaceUpgradesPrices", eng::Json::array(), "/spaceUpgradesPrices: the price table is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Each case gets a new copy, so only its own damage is reported and the source tree stays
        // unchanged.
        testing_support::TempDir dir;
        std::filesystem::copy(testing_support::SourceDir() / "content", dir.path() / "content",
                              std::filesystem::copy_options::recursive);
        const auto file = dir.path() / "content/data/economy/resort1.json";
        std::ifstream in(file);
        eng::Json assets = eng::Json::parse(in);
        // Closed before the same file is opened again for writing.
        in.close();
        // Finds the first asset of the type. Without a match the index ends at the array's size,
        // and the assertion stops the test before it is used.
        size_t index = 0;
        while (index < assets.size() && assets[index]["type"] != c.type) ++index;
        ASSERT_LT(index, assets.size());
        if (c.value.is_null()) assets[index].erase(c.field);
        else assets[index][c.field] = c.value;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool reads it.
        std::ofstream(file) << assets.dump(2);
        const auto broken = run((dir.path() / "content").string());
        EXPECT_EQ(broken.first, 2);
        EXPECT_NE(broken.second.find("data/economy/resort1.json: /" + std::to_string(index) + c.message), std::string::npos)
            << broken.second;
    }
}

// The resort benchmark lays its generated big resort over the shipped content: the two together
// must still be valid content (regenerate it with bench/gen_big_resort.py when they drift apart).
TEST(DefaultContentTest, TheBenchmarksBigResortIsValidOverTheShippedContent) {
    testing_support::TempDir dir;
    const auto content = dir.path() / "content";
    std::filesystem::copy(testing_support::SourceDir() / "content", content, std::filesystem::copy_options::recursive);
    // Without overwrite_existing, the copy would fail on the first file that the shipped content
    // has already put there.
    std::filesystem::copy(testing_support::SourceDir() / "bench/fixtures/big-resort", content,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const testing_support::CommandResult r =
        testing_support::RunCommand(std::string(SLOPESIDE_CLI) + " validate --content " + content.string() + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(DefaultContentTest, ThreeResortsOfEverySectionThatCostAndPayMoreOneAfterTheOther) {
    auto content = Shipped();
    const auto* levels = content->Asset<LevelDataCollection>("levels");
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->levelsData.size(), 3u);
    // Compares neighbours, 1 to 2 and 2 to 3, so both numbers must rise strictly through all three
    // levels.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_GT(levels->levelsData[i]->profitBonusMultiplier, levels->levelsData[i - 1]->profitBonusMultiplier);
        EXPECT_GT(levels->levelsData[i]->upgradePrice, levels->levelsData[i - 1]->upgradePrice);
    }
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE("resort " + std::to_string(r));
        const auto sections = Resort(*content, r);
        // Reports a missing type by name; the at() calls further down would throw for it instead.
        for (SectionType t : kFixedOrder) EXPECT_TRUE(sections.count(t)) << SectionTypeName(t);
        ASSERT_TRUE(sections.count(SectionType::Slalom));
        EXPECT_TRUE(sections.at(SectionType::ParkEntrance)->isBoughtOnStart);
        EXPECT_TRUE(sections.at(SectionType::Slalom)->isBoughtOnStart);
        // The first resort has no predecessor, so it gets its own check and skips the comparison.
        if (r == 1) {  // the tutorial uses the lift and the automat from its first minute
            for (SectionType t : {SectionType::DefaultSnowLift, SectionType::Automat}) EXPECT_TRUE(sections.at(t)->isBoughtOnStart);
            continue;
        }
        const auto before = Resort(*content, r - 1);
        for (SectionType t : kFixedOrder) {
            SCOPED_TRACE(SectionTypeName(t));
            const SectionData* now = sections.at(t);
            const SectionData* was = before.at(t);
            // A buy price may stay the same from one resort to the next, while the base profit and
            // the cost at level 10 must rise strictly.
            EXPECT_GE(now->buyPrice, was->buyPrice);
            if (const auto* p = now->GetUpgradeType<UpgradeProfitData>()) {
                EXPECT_GT(p->baseProfit, was->GetUpgradeType<UpgradeProfitData>()->baseProfit);
                EXPECT_GT(p->GetUpgradeCost(10), was->GetUpgradeType<UpgradeProfitData>()->GetUpgradeCost(10));
            }
        }
    }
}

TEST(DefaultContentTest, CurvesGrowAsDesignedAndEveryMilestoneHasItsObject) {
    auto content = Shipped();
    // Covers the sections of all resorts at once. Each upgrade curve is optional: a lookup that
    // yields null means the section lacks that curve and its checks are skipped.
    for (const SectionData* d : content->AssetsOfType<SectionData>()) {
        SCOPED_TRACE(d->id());
        const auto* profit = d->GetUpgradeType<UpgradeProfitData>();
        const auto* toilets = d->GetUpgradeType<UpgradeToiToiProcessingData>();
        for (const auto* milestones : {profit ? &profit->bonusDatas : nullptr, toilets ? &toilets->bonusDatas : nullptr}) {
            if (!milestones) continue;
            ASSERT_FALSE(milestones->empty());
            // Milestones start at level 1, so a section has an object to show from its first level
            // on.
            EXPECT_EQ(milestones->front().level, 1);
            for (const BonusData& b : *milestones) EXPECT_FALSE(b.sceneTemplates.empty() || b.AnyTemplateIsNull()) << b.level;
        }
        if (profit) {
            EXPECT_GT(profit->profitUpgradeCostMultiplier, 1.0);  // prices grow geometrically
            EXPECT_GT(profit->profitUpgradeBonus, 0.0);           // profit grows linearly
        }
        // Every level object has a service point for each stand the stands curve can open.
        const auto* stands = d->GetUpgradeType<UpgradeStandsData>();
        if (!stands) continue;
        if (d->type == SectionType::ParkEntrance) {
            EXPECT_LE(stands->maxStands, 5);
        }
        // Gathers the objects a section can stand in as: the templates without profit and those of
        // every milestone on either curve.
        std::vector<const eng::Template*> objects(d->nonProfitTemplate.begin(), d->nonProfitTemplate.end());
        for (const auto* m : {profit ? &profit->bonusDatas : nullptr, toilets ? &toilets->bonusDatas : nullptr})
            if (m)
                for (const BonusData& b : *m) objects.insert(objects.end(), b.sceneTemplates.begin(), b.sceneTemplates.end());
        for (const eng::Template* t : objects) {
            // Service points can only be counted on a built tree. With maxStands at 4, an object
            // with three ProgressableObjective components fails, since the fourth stand would have
            // no place to serve at.
            auto tree = t->Build();
            EXPECT_GE(static_cast<int>(tree->GetComponentsInChildren<ProgressableObjective>(true).size()), stands->maxStands)
                << t->name();
        }
    }
    for (const ParkingData* p : content->AssetsOfType<ParkingData>()) EXPECT_GE(p->spaceUpgradesPrices.size(), 9u) << p->id();

    // A default-constructed object supplies the expected values, so changing a default in code
    // without changing the shipped settings fails here.
    const GlobalSettingsData defaults;
    const auto* settings = content->Asset<GlobalSettingsData>("settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->slalomSectionBonusMultiplier, defaults.slalomSectionBonusMultiplier);
    EXPECT_EQ(settings->earningsPerSecondMultiplier, defaults.earningsPerSecondMultiplier);
    EXPECT_EQ(settings->offlineBonusMultiplier, defaults.offlineBonusMultiplier);
    // A repair pays less than the default, so that the visitors earn most of the money.
    EXPECT_LT(settings->snowCannonSecondsReward, defaults.snowCannonSecondsReward);
    EXPECT_EQ(settings->snowCannonDurabilityTime, defaults.snowCannonDurabilityTime);
}

TEST(DefaultContentTest, ACarsLookAheadSeesEveryVehicleAndTheBusStation) {
    // The look-ahead ray skips every layer outside its mask: a vehicle or a bus station on
    // another layer would be driven through.
    const auto content = Shipped();
    // A template listed by several parkings appears more than once, which only repeats its checks.
    std::vector<const eng::Template*> vehicles;
    for (const ParkingData* p : content->AssetsOfType<ParkingData>()) vehicles.insert(vehicles.end(), p->carTemplates.begin(), p->carTemplates.end());
    for (const BusData* b : content->AssetsOfType<BusData>()) vehicles.push_back(b->busAgentTemplate);
    std::vector<eng::LayerMask> masks;
    std::vector<int> layers;
    for (const eng::Template* t : vehicles) {
        ASSERT_NE(t, nullptr);
        auto tree = t->Build();
        // Masks come from the detectors that look and layers from the colliders that can be hit.
        // They are collected separately because any car can meet any other vehicle, not just its
        // own kind.
        for (const CarCollisionDetector* d : tree->GetComponentsInChildren<CarCollisionDetector>(true)) masks.push_back(d->layerMask);
        for (const eng::Collider* c : tree->GetComponentsInChildren<eng::Collider>(true)) layers.push_back(c->gameObject().layer());
    }
    // With either list empty, the loops below would pass without checking anything.
    ASSERT_FALSE(masks.empty());
    ASSERT_FALSE(layers.empty());

    // These are plain tests without a fixture, so each one that starts a host clears the events
    // itself. Clearing at the start matters too, since a failed assertion returns early and skips
    // the clearing at the end.
    EventsController::ClearForTesting();
    testing_support::TempDir data;
    GameHost host(ShippedGameIn(data));
    host.RunFor(3.0);
    // The stations are looked up in a running level, unlike the vehicles, whose templates are
    // enough.
    const auto stations = host.world().FindAll<BusStationWaypoint>(true);
    ASSERT_FALSE(stations.empty());
    for (const BusStationWaypoint* s : stations) layers.push_back(s->gameObject().layer());
    for (const eng::LayerMask m : masks) {
        // A mask of everything contains every layer and would pass the next check whatever the
        // layers were, so it is ruled out first.
        EXPECT_NE(m, eng::LayerMask::Everything());
        for (const int layer : layers) EXPECT_TRUE(m.Contains(layer)) << "layer " << layer << " mask " << m.value;
    }
    EventsController::ClearForTesting();
}

TEST(DefaultContentTest, TheLevelAssemblesTheShippedMeshBuildAndItIsTheOneABuildMakesNow) {
    EventsController::ClearForTesting();
    testing_support::TempDir data;
    GameHost host(ShippedGameIn(data));
    host.RunFor(2.0);
    eng::NavMeshSurface* surface = host.world().FindFirst<eng::NavMeshSurface>();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->assembled()) << "content/nav holds no build of this level: run tools/gen-nav-tiles";
    // The data folder is new, so a navigation cache in it could only come from this run.
    EXPECT_FALSE(std::filesystem::exists(data.path() / "cache" / "nav")) << "the level was built, not assembled";
    eng::NavGeometry geometry;
    // The fresh mesh is built from the geometry of the running level with the surface's own
    // settings, so a difference points to the stored tiles and not to other input.
    surface->CollectGeometry(geometry);
    eng::NavMesh fresh;
    ASSERT_TRUE(fresh.Build(geometry, surface->settings));
    // Compared inside EXPECT_TRUE, so a failure prints the hint below and not the contents of both
    // meshes.
    EXPECT_TRUE(nav_fixtures::MeshBits(surface->mesh()) == nav_fixtures::MeshBits(fresh))
        << "content/nav is stale: run tools/gen-nav-tiles";
    EventsController::ClearForTesting();
}

TEST(DefaultContentTest, TheDefaultGameStartsWithItsSectionsInPlace) {
    EventsController::ClearForTesting();
    testing_support::TempDir data;
    GameHost host(ShippedGameIn(data));
    host.RunFor(3.0);
    const SectionsController* c = SectionsController::Instance();
    ASSERT_NE(c, nullptr);
    // The twelve of kFixedOrder and Slalom.
    ASSERT_EQ(c->Sections.size(), 13u);
    for (const auto& ref : c->Sections) {
        const SectionBase& s = *ref;
        SCOPED_TRACE(s.name());
        // The data folder is empty, so there is no save and ownership must equal the definition's
        // starting flag. A bought section shows its level object and no placeholder; an unbought
        // one shows the reverse.
        EXPECT_EQ(s.IsBought, s.data->isBoughtOnStart);
        EXPECT_EQ(s.CurrentLevelObject.Alive(), s.IsBought);
        EXPECT_EQ(s.notBoughtObject.Alive(), !s.IsBought);
    }
    // Only the starting sections are owned here, so the game must have an income before the first
    // purchase.
    EXPECT_GT(c->GetMoneyEarningsPerSecond(SectionType::None), 0.0);
    EventsController::ClearForTesting();
}

}  // namespace
