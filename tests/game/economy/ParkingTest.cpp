/*
 * Runs a ParkingController against a parking tree assembled in code, covering prices, car rates,
 * places, occupancy and the saved levels. Build has to come first, since it sets the pointers the
 * tests use. Load then raises the event on which the parking takes up its level, and the tests
 * about places and saved levels depend on it. The tests write levels and parked cars straight into
 * the parking and read the outcome through the controller.
 */
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "game/simulation/ClientsController.h"
#include "game/economy/ParkingController.h"
#include "game/persistence/SaveController.h"
#include "game/simulation/CarAgent.h"

using namespace economy_test;

namespace {

class ParkingTest : public EconomyTest {
protected:
    // A parking with `levels` levels of `slotsPerLevel` places each, and its controller.
    void Build(int levels, int slotsPerLevel) {
        // The tree stays outside the world until its containers, definition and underground slot
        // are assigned, so components find them filled in when Adopt creates them. Adopt moves
        // ownership only, so the pointers taken here stay valid.
        auto tree = std::make_unique<eng::SceneObject>("Parking");
        for (int l = 0; l < levels; ++l) {
            auto& level = tree->CreateChild("Level_" + std::to_string(l + 1));
            auto& model = level.CreateChild("Model");
            auto& slots = level.CreateChild("Slots");
            for (int s = 0; s < slotsPerLevel; ++s) slots.CreateChild("Slot").AddComponent<ParkingSlot>();
            auto& pl = level.AddComponent<ParkingLevel>();
            pl.renderersContainer = &model;
            pl.parkingSlotsContainer = {&slots};
        }
        auto& underground = tree->CreateChild("Underground").AddComponent<ParkingUndergroundSlot>();
        parking = &tree->AddComponent<Parking>();
        parking->data = &data;
        parking->undergroundSlot = &underground;
        world.Adopt(std::move(tree), nullptr);
        // This component is added to a live world and gets its parking one statement later, so the
        // parking is there for Load but not yet while the component is being created.
        controller = &world.CreateObject("ParkingController").AddComponent<ParkingController>();
        controller->parking = parking;
    }
    CarAgent& Car(bool arrived) {
        auto& c = world.CreateObject("Car").AddComponent<CarAgent>();
        c.IsPathCompleted = arrived;
        return c;
    }
    ParkingData data;
    Parking* parking = nullptr;
    ParkingController* controller = nullptr;
};

TEST_F(ParkingTest, PricesRatesAndMaximaOfTheDefaults) {
    Build(5, 2);
    // The rate grows by 0.8 per level from 8, so level 10 gives 8 + 9 × 0.8 = 15.2. The cost
    // doubles per level: 2 at level 1, 1024 at level 10.
    struct Case {
        int advertisingLevel;
        float carsPerMinute;
        double advertisingCost;
    } cases[] = {{1, 8.0f, 2}, {2, 8.8f, 4}, {10, 15.2f, 1024}, {11, 16.0f, 2048}};
    for (const auto& k : cases) {
        parking->AdvertisingLevel = k.advertisingLevel;
        EXPECT_NEAR(controller->GetCarsEntryPerMinute(), k.carsPerMinute, 1e-4f) << k.advertisingLevel;
        EXPECT_EQ(controller->GetAdvertisingUpgradeCost(), k.advertisingCost) << k.advertisingLevel;
    }
    EXPECT_EQ(data.GetSpaceUpgradeCost(1), 50.0);
    EXPECT_EQ(data.GetSpaceUpgradeCost(9), 1000000.0);  // past the table: the last price
    EXPECT_EQ(data.GetSpaceUpgradeCost(0), -1.0);  // before the table: no price
    parking->Level = 5;
    EXPECT_TRUE(parking->HasMaxLevel());  // five prices: the spaces stop at 5, the underground never opens
    EXPECT_FALSE(controller->UpgradeLevel());
    parking->AdvertisingLevel = 100;
    EXPECT_TRUE(parking->HasMaxAdvertisingLevel());
    EXPECT_FALSE(controller->UpgradeAdvertisingLevel());
    parking->AdvertisingLevel = 1'000'000;  // a saved level far beyond: still answered at once
    EXPECT_GT(controller->GetCarsEntryPerMinute(), 0.0f);
}

TEST_F(ParkingTest, SpacesLevelsOpenPlacesAndTheUnderground) {
    // Ten prices allow levels up to 10, well past the three levels built below; the five default
    // prices would stop the upgrades before the underground opens.
    data.spaceUpgradesPrices = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    Build(3, 2);
    Load();
    EXPECT_EQ(controller->GetTotalParkingSlots(), 2);
    int events = 0;
    EventsController::RegisterListener(ParkingControllerEvent::ParkingSpacesUpgraded, Listener(&events, [&](const Payload& p) {
        EXPECT_EQ(p.Get<Parking*>(), parking);
        ++events;
    }));
    ASSERT_TRUE(controller->UpgradeLevel());
    EXPECT_EQ(events, 1);
    // Level 2: the second model alone, the places of levels 1 and 2.
    const auto& levels = parking->Levels();
    EXPECT_FALSE(levels[0]->renderersContainer->activeSelf());
    EXPECT_TRUE(levels[1]->renderersContainer->activeSelf());
    EXPECT_TRUE(levels[1]->parkingSlotsContainer[0]->activeSelf());
    EXPECT_FALSE(levels[2]->parkingSlotsContainer[0]->activeSelf());
    EXPECT_EQ(controller->GetTotalParkingSlots(), 4);

    while (parking->Level < 9) ASSERT_TRUE(controller->UpgradeLevel());
    EXPECT_TRUE(levels[2]->renderersContainer->activeSelf());  // past the last authored level: the last model
    // The underground holds 6 cars at level 9 and 12 at level 10. The surface adds its three
    // levels of two places, which gives 6 + 6 in the total.
    EXPECT_EQ(controller->GetUndergroundParkingSlots(), 6);
    EXPECT_EQ(controller->GetTotalParkingSlots(), 6 + 6);
    ParkingUndergroundSlot& underground = *parking->undergroundSlot;
    for (int i = 0; i < 5; ++i) underground.CurrentAgents.emplace_back(&Car(true));
    // The limit here counts cars still on their way as well, so the sixth car fills the slot
    // before it arrives. The free places below subtract only the five that have arrived.
    ASSERT_EQ(controller->GetUndergroundSlotWhenActive(), &underground);  // a sixth car is taken
    underground.CurrentAgents.emplace_back(&Car(false));
    EXPECT_EQ(controller->GetUndergroundSlotWhenActive(), nullptr);  // a seventh is not
    EXPECT_EQ(controller->GetFreeParkingSlots(), 6 + 6 - 5);  // the car still on its way is not counted yet
    ASSERT_TRUE(controller->UpgradeLevel());
    EXPECT_EQ(controller->GetUndergroundParkingSlots(), 12);
}

TEST_F(ParkingTest, FreePlacesAndOccupancy) {
    Build(2, 2);
    Load();
    EXPECT_EQ(controller->GetCarsOccupancyRateValue(), 0.0f);
    const auto& slots = parking->ParkingSlots();
    slots[0]->CurrentCarAgent = &Car(true);
    slots[1]->CurrentCarAgent = &Car(false);  // reserved, on its way
    EXPECT_EQ(controller->GetFreeParkingSlots(), 1);
    // At level 1 only two places are open and one car has arrived, so the rate is 1 / 2.
    EXPECT_FLOAT_EQ(controller->GetCarsOccupancyRateValue(), 0.5f);
    EXPECT_EQ(controller->GetRandomFreeParkingSlot(), nullptr);  // the reserved place is not offered again
    slots[1]->CurrentCarAgent.Reset();
    // The other place is taken, so the random choice has a single candidate and the result is
    // certain.
    EXPECT_EQ(controller->GetRandomFreeParkingSlot(), slots[1].Get());

    // A parking without places at all has no occupancy, not a division by zero.
    parking->gameObject().SetActive(false);
    EXPECT_EQ(controller->GetTotalParkingSlots(), 0);
    EXPECT_EQ(controller->GetCarsOccupancyRateValue(), 0.0f);
}

TEST_F(ParkingTest, LevelsAreSavedRestoredAndReset) {
    auto& save = world.CreateObject("Save").AddComponent<SaveController>();
    // The record must be stored before Load, because that is when the controller restores its
    // levels.
    save.SetData(ParkingController::SaveKey, nlohmann::ordered_json{{"Level", 2}, {"AdvertisingLevel", 7}});
    Build(3, 1);
    Load();
    EXPECT_EQ(parking->Level, 2);
    EXPECT_EQ(parking->AdvertisingLevel, 7);
    EXPECT_TRUE(parking->Levels()[1]->renderersContainer->activeSelf());
    ASSERT_TRUE(controller->UpgradeAdvertisingLevel());
    EventsController::TriggerEvent(SaveControllerEvent::PrepareSaveData);
    // The comparison is on text, so the order of the keys matters too. The 8 is the restored 7
    // plus one upgrade.
    EXPECT_EQ(save.CurrentData->Find(ParkingController::SaveKey)->Value.dump(), R"({"Level":2,"AdvertisingLevel":8})");
    auto& clients = world.CreateObject("Clients").AddComponent<ClientsController>();
    clients.PreviousSessionAgentsCount = 4;
    wallet->ResetGame();
    EXPECT_EQ(parking->Level, 1);
    EXPECT_EQ(parking->AdvertisingLevel, 1);
    EXPECT_EQ(clients.PreviousSessionAgentsCount, 0) << "no cars of the old resort come back";
}

}  // namespace
