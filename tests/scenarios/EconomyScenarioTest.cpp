// A whole game on a small resort: buy and upgrade through the controller with the wallet,
// save, quit, launch again and find everything as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/anim/Renderer.h"
#include "game/GameHost.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionParkEntrance.h"
#include "game/economy/SectionSlalom.h"
#include "game/economy/SectionSnowLift.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionUniversal.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"
#include "game/persistence/SaveController.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/simulation/SnowLift.h"

using namespace slopeside;

namespace {

// Launches the fixture resort on one data directory per test, so a second Launch reads what the
// first one saved. Launch records section events as text and Press pays for operations the way a
// panel would. Section asks the current controller instance, so a reference taken during one
// launch must not be used after that host is gone.
class EconomyScenarioTest : public ::testing::Test {
protected:
    void SetUp() override { EventsController::ClearForTesting(); }
    void TearDown() override { EventsController::ClearForTesting(); }

    // Launches the fixture and records the sections' events from the start.
    std::unique_ptr<GameHost> Launch() {
        // Drops the listeners of an earlier launch, which would otherwise record the events a
        // second time.
        EventsController::ClearForTesting();
        events.clear();
        for (auto [e, name] : {std::pair{SectionsControllerEvent::SectionBought, "Bought"}, {SectionsControllerEvent::SectionsLoaded, "Loaded"},
                               {SectionsControllerEvent::SectionUpgraded, "Upgraded"}}) {
            // Registered before the host is made, because the starting sections are bought while
            // it loads and those events would be missed later. The event name is copied into the
            // listener, as the loop's binding ends with its iteration.
            EventsController::RegisterListener(e, Listener(&tag, [this, name = std::string(name)](const Payload& p) {
                const auto* s = p.TryGet<SectionBase*>();
                // With a section in the payload the record reads like Bought:Bar; without one it
                // is the bare name, as for Loaded.
                events.push_back(s ? name + ":" + SectionTypeName((*s)->Type()) : name);
            }));
        }
        LaunchOptions o;
        o.contentDir = testing_support::SourceDir() / "tests/scenarios/fixtures/economy";
        o.dataDir = data.path();
        auto host = std::make_unique<GameHost>(o);
        // Gives the world time to load, so the starting purchases are already in events when the
        // host is returned.
        host->RunFor(3.0);
        return host;
    }
    template <class T> T& Section(SectionType type) {
        T* s = SectionsController::Instance()->GetSectionByType<T>(type);
        EXPECT_NE(s, nullptr) << SectionTypeName(type);
        return *s;
    }
    // A panel's press: pay the shown price when the operation happened.
    bool Press(double price, const std::function<bool()>& operation) {
        GameController& wallet = *GameController::Instance();
        // The operation runs only when the price is not negative and the wallet covers it, and
        // money leaves only after it returned true, so a refused press costs nothing. Callers work
        // the price out before the call, so it is the price of the level being bought and not of
        // the one after it.
        if (price < 0 || !wallet.HasMoney(price) || !operation()) return false;
        wallet.RemoveMoney(price);
        spent += price;
        return true;
    }

    // Lives as long as the test, not the host, and so carries the save across launches.
    testing_support::TempDir data;
    std::vector<std::string> events;
    // Adds up the paid presses, so the wallet can be checked against the starting 10000 even after
    // the relaunch.
    double spent = 0;
    int tag = 0;
};

TEST_F(EconomyScenarioTest, BoughtAndUpgradedSectionsSurviveSaveAndRelaunch) {
    {
        auto host = Launch();
        EXPECT_EQ(events, (std::vector<std::string>{"Bought:ParkEntrance", "Bought:DefaultSnowLift", "Bought:Automat",
                                                    "Bought:Slalom", "Loaded"}));
        SectionsController& c = *SectionsController::Instance();
        auto& entrance = Section<SectionParkEntrance>(SectionType::ParkEntrance);
        auto& automat = Section<SectionUniversal>(SectionType::Automat);
        auto& bar = Section<SectionUniversal>(SectionType::Bar);
        auto& lift = Section<SectionSnowLift>(SectionType::DefaultSnowLift);
        auto& toilets = Section<SectionToiToi>(SectionType::ToiToi);
        ASSERT_EQ(bar.notBoughtObject->name(), "Bar_NotBought");
        // The object follows the profit milestones: two profit upgrades later, at level 3, it is
        // Automat_Lv3.
        EXPECT_EQ(automat.CurrentLevelObject->name(), "Automat_Lv1");

        GameController::Instance()->AddMoney(10000, false);
        // Forgets the purchases made at launch, so the list checked below holds only what the
        // presses cause.
        events.clear();
        EXPECT_TRUE(Press(bar.data->buyPrice, [&] { return c.BuySection(bar); }));
        EXPECT_TRUE(Press(SectionsController::GetProfitUpgradeCost(automat), [&] { return c.UpgradeProfitsLevel(automat); }));
        EXPECT_TRUE(Press(SectionsController::GetProfitUpgradeCost(automat), [&] { return c.UpgradeProfitsLevel(automat); }));
        EXPECT_TRUE(Press(SectionsController::GetStandsUpgradePrice(automat), [&] { return c.UpgradeStandsLevel(automat); }));
        // The press before reached the last stands level, so this one is refused: it adds nothing
        // to spent and no event.
        EXPECT_FALSE(Press(SectionsController::GetStandsUpgradePrice(automat), [&] { return c.UpgradeStandsLevel(automat); }));
        EXPECT_TRUE(Press(SectionsController::GetProcessingUpgradePrice(automat), [&] { return c.UpgradeProcessingLevel(automat); }));
        EXPECT_TRUE(Press(SectionsController::GetProcessingUpgradePrice(entrance, 1), [&] { return c.UpgradeProcessingLevel(entrance, 1); }));
        EXPECT_TRUE(Press(SectionsController::GetSnowLiftSpeedUpgradePrice(lift), [&] { return c.UpgradeSnowLiftSpeedLevel(lift); }));
        EXPECT_TRUE(Press(SectionsController::GetSnowLiftSlotsUpgradePrice(lift), [&] { return c.UpgradeSnowLiftSlotsLevel(lift); }));
        // The toilets are bought through BuySection but priced as a stand upgrade, which is the 60
        // in the sum below.
        EXPECT_TRUE(Press(SectionsController::GetToiToiStandUpgradePrice(toilets), [&] { return c.BuySection(toilets); }));
        EXPECT_TRUE(Press(SectionsController::GetToiToiQueueUpgradePrice(toilets), [&] { return c.UpgradeToiToiQueueLevel(toilets); }));
        ParkingController& parking = *ParkingController::Instance();
        EXPECT_TRUE(Press(parking.GetSpaceUpgradeCost(), [&] { return parking.UpgradeLevel(); }));
        // 250 + 10 + 20 + 100 + 20 + 20 + 5·2 + 30 + 60 + 100 + 70
        EXPECT_EQ(spent, 690.0);
        EXPECT_EQ(GameController::Instance()->Money, 10000.0 - spent);
        EXPECT_EQ(automat.CurrentLevelObject->name(), "Automat_Lv3");
        // Ten entries for eleven paid presses, because the parking upgrade raises none of the
        // recorded events.
        EXPECT_EQ(events, (std::vector<std::string>{"Bought:Bar", "Upgraded:Automat", "Upgraded:Automat", "Upgraded:Automat",
                                                    "Upgraded:Automat", "Upgraded:ParkEntrance", "Upgraded:DefaultSnowLift",
                                                    "Upgraded:DefaultSnowLift", "Bought:ToiToi", "Upgraded:ToiToi"}));
        // The save has to be written while this host still runs. The block then ends, so neither
        // the host nor the references into its world reach the second launch.
        SaveController::Instance()->ForceSave();
        host->Quit();
    }

    auto host = Launch();
    // Restored sections are not bought again; the entrance (whose record keeps no bought
    // flag) is bought at every load.
    EXPECT_EQ(events, (std::vector<std::string>{"Bought:ParkEntrance", "Loaded"}));
    EXPECT_EQ(GameController::Instance()->Money, 10000.0 - spent);
    auto& entrance = Section<SectionParkEntrance>(SectionType::ParkEntrance);
    auto& automat = Section<SectionUniversal>(SectionType::Automat);
    auto& bar = Section<SectionUniversal>(SectionType::Bar);
    auto& lift = Section<SectionSnowLift>(SectionType::DefaultSnowLift);
    auto& toilets = Section<SectionToiToi>(SectionType::ToiToi);
    // From level 1, two profit upgrades give 3, and one upgrade each of stands and processing
    // gives 2.
    EXPECT_EQ(std::tie(automat.ProfitLevel, automat.StandsLevel, automat.ProcessingLevel), std::make_tuple(3, 2, 2));
    EXPECT_EQ(automat.CurrentLevelObject->name(), "Automat_Lv3");  // the milestone's object, directly
    // A single child means that no object of an earlier level was left beside the restored one.
    EXPECT_EQ(automat.gameObject().childCount(), 1u);
    // Index 1 is the second stand, in use because the stands level came back as 2.
    EXPECT_TRUE(automat.ProgressableObjectives[1]->gameObject().activeSelf());
    EXPECT_TRUE(bar.IsBought);
    EXPECT_EQ(bar.CurrentLevelObject->name(), "Bar_Lv1");
    EXPECT_FALSE(bar.notBoughtObject);
    // The upgrade named index 1, so the second entry is 2 and the other stands keep level 1.
    EXPECT_EQ(entrance.ProcessingLevels, (std::vector<int>{1, 2, 1, 1, 1}));
    EXPECT_EQ(std::tie(lift.LiftSpeedLevel, lift.LiftSlotsLevel), std::make_tuple(2, 2));
    EXPECT_EQ(lift.SnowLift->BoardingPlacesCount, 2);
    EXPECT_FLOAT_EQ(lift.SnowLift->Speed, 1.01f);
    EXPECT_TRUE(toilets.IsBought);
    EXPECT_EQ(toilets.QueueLevel, 2);
    EXPECT_TRUE(Section<SectionSlalom>(SectionType::Slalom).IsBought);
    EXPECT_EQ(ParkingController::Instance()->Parking()->Level, 2);
    EXPECT_EQ(ParkingController::Instance()->GetTotalParkingSlots(), 2);

    // Moving on to the next resort resets the resort economy, and the reset state is what is saved.
    GameController::Instance()->ResetGame();
    // The references from the second launch are still good, since the reset changes the sections
    // in place.
    EXPECT_EQ(automat.ProfitLevel, 1);
    EXPECT_FALSE(bar.IsBought);
    EXPECT_EQ(ParkingController::Instance()->Parking()->Level, 1);
    // The rest of the 10000 is not carried over to the next resort.
    EXPECT_EQ(GameController::Instance()->Money, 0.0);
}

}  // namespace
