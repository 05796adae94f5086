/*
 * Exercises the snow cannon cycle of wear, breakage, tap and paid repair, and the wallet's pay for
 * time away. The fixture builds a small world with one earning section and one cannon, then loads
 * it, so expected payouts follow from a rate of 10 per second. Tests drive the cannon by running
 * world time, by raising the click event or by breaking it through the controller, then read its
 * flags, its particles and the wallet.
 */
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "engine/anim/ParticleSystem.h"
#include "game/economy/SectionUniversal.h"
#include "game/economy/SnowCannon.h"
#include "game/economy/SnowCannonsController.h"
#include "game/progression/EpicUpgradesController.h"
#include "game/tutorial/TutorialController.h"

using namespace economy_test;

namespace {

class SnowCannonsTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        // Set before Load() so that a full wear period fits in a short simulated run.
        settings.snowCannonDurabilityTime = 1.0f;
        // A resort earning 10 per second: 40 per second at the automat, a quarter of it.
        AddSection<SectionUniversal>(cat.Universal(SectionType::Automat, 40, 1, 1, true));
        cannons = &world.CreateObject("Cannons").AddComponent<SnowCannonsController>();
        tutorial = &world.CreateObject("Tutorial").AddComponent<TutorialController>();
        auto tree = std::make_unique<eng::SceneObject>("SnowCannon_1");
        tree->transform().SetLocalPosition({10, 0, 0});
        cannon = &tree->AddComponent<SnowCannon>();
        // The three effects are wired while the tree is still held here, because the move into
        // Adopt leaves the pointer empty. The raw cannon pointer stays usable since the move does
        // not relocate the object.
        cannon->snowParticles = &tree->CreateChild("Snow").AddComponent<eng::ParticleSystem>();
        cannon->destroyedParticles = &tree->CreateChild("Broken").AddComponent<eng::ParticleSystem>();
        cannon->repairEffect = &tree->CreateChild("Repair").AddComponent<eng::ParticleSystem>();
        world.Adopt(std::move(tree), nullptr);
        Load();
    }
    void RunFor(double seconds) { world.RunFor(seconds, 0.1f); }
    void Tap() { EventsController::TriggerEvent(RaycastInputControllerEvent::SnowCannonClicked, cannon); }

    SnowCannonsController* cannons = nullptr;
    TutorialController* tutorial = nullptr;
    SnowCannon* cannon = nullptr;
};

TEST_F(SnowCannonsTest, CannonsBreakOnlyOnceTheTutorialTaughtTheRepair) {
    EXPECT_TRUE(cannons->IsInit);
    EXPECT_EQ(cannon->DurabilityTimeProcess, 1.0f);  // repaired when the level starts
    RunFor(2.0);
    EXPECT_FALSE(cannon->IsDestroyed);
    EXPECT_TRUE(cannon->snowParticles->isPlaying());
    tutorial->completedSteps.push_back(TutorialStepType::RepairSnowCannons);
    // These 0.2 seconds are shorter than the 1.0 durability, so the break relies on wear from the
    // earlier two seconds: the missing tutorial step holds back the break, not the wear.
    RunFor(0.2);
    EXPECT_TRUE(cannon->IsDestroyed);
    EXPECT_FALSE(cannon->snowParticles->isPlaying());
    EXPECT_TRUE(cannon->destroyedParticles->isPlaying());
    EXPECT_EQ(cannons->GetNearestSnowCannon({0, 0, 0}), cannon);
    EXPECT_FALSE(cannons->IsAllSnowCannonsRepaired());
}

TEST_F(SnowCannonsTest, TappingABrokenCannonRepairsItAndPaysSecondsOfEarnings) {
    int repaired = 0;
    EventsController::RegisterListener(SnowCannonsControllerEvent::SnowCannonRepaired, Listener(&repaired, [&](const Payload& p) {
        EXPECT_EQ(p.Get<SnowCannon*>(), cannon);
        ++repaired;
    }));
    Tap();  // working: nothing, nothing paid
    EXPECT_EQ(wallet->Money, 0.0);
    // Breaks the cannon directly, with neither elapsed wear nor the tutorial step.
    cannons->DestroyAllSnowCannons();
    Tap();
    // 300 is 30 seconds of the 10 per second rate.
    EXPECT_DOUBLE_EQ(wallet->Money, 300.0);
    EXPECT_FALSE(cannon->IsDestroyed);
    EXPECT_TRUE(cannon->repairEffect->isPlaying());
    EXPECT_FALSE(cannon->destroyedParticles->isPlaying());
    EXPECT_EQ(repaired, 1);
    // Only broken cannons are candidates, so none is found after the repair.
    EXPECT_EQ(cannons->GetNearestSnowCannon({0, 0, 0}), nullptr);

    // With the BetterSnowCannons epic upgrade at a bonus of 0.5 a repair pays half as much again.
    auto& epic = world.CreateObject("Epic").AddComponent<EpicUpgradesController>();
    auto& value = cat.Add<BonusFloatVariableData>();
    value.value = 0.25f;
    auto& better = cat.Add<EpicUpgradeData>();
    better.epicUpgradeType = EpicUpgradeType::BetterSnowCannons;
    better.bonusValue = &value;
    // At level 2 the bonus is 2 * 0.25 = 0.5, giving 300 * 1.5 = 450.
    epic.SetUpgrades({{&better, 2}});
    EXPECT_DOUBLE_EQ(cannons->GetSnowCannonMoneyReward(), 450.0);
}

TEST_F(SnowCannonsTest, EveryLoadStartsTheCannonsRepaired) {
    cannons->DestroyAllSnowCannons();
    Load();
    EXPECT_FALSE(cannon->IsDestroyed);
    EXPECT_EQ(cannon->DurabilityTimeProcess, 1.0f);
}

using OfflineMoneyTest = SnowCannonsTest;

// The alias gives these checks their own suite name on the same fixture.
TEST_F(OfflineMoneyTest, IsTheResortRateForTheCappedTimeAway) {
    struct Case {
        float away;
        bool manager;
        float multiplier;
        // Time away after the cap, then multiplied: 20 hours is 72000 seconds, cut to 36000 with a
        // manager, while 3 hours without one is cut to 7200. Negative and NaN times pay nothing.
        double seconds;  // paid for, times the multiplier
    } cases[] = {
        {3 * 3600.0f, false, 1, 7200}, {3 * 3600.0f, true, 1, 10800}, {20 * 3600.0f, true, 1, 36000},
        {600, false, 2, 1200},         {-50, false, 1, 0},              {std::nanf(""), false, 1, 0},
    };
    for (const auto& k : cases)  // 10 per second, half of it while away
        EXPECT_DOUBLE_EQ(wallet->GetOfflineMoney(k.away, k.manager, k.multiplier), 10.0 * 0.5 * k.seconds) << k.away;
}

}  // namespace
