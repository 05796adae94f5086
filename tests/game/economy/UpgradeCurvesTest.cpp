#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "EconomyFixture.h"
#include "game/foundation/LevelController.h"

using namespace slopeside;

namespace {

UpgradeProfitData ProfitWithMilestones(std::vector<std::pair<int, int>> milestones) {
    UpgradeProfitData c;
    c.baseProfit = 10;
    c.profitUpgradeBonus = 2;
    c.baseProfitUpgradeCost = 100;
    c.profitUpgradeCostMultiplier = 1.15;
    for (auto [level, mult] : milestones) {
        BonusData b;
        b.level = level;
        b.profitsMultiplier = mult;
        c.bonusDatas.push_back(b);
    }
    return c;
}

TEST(UpgradeCurvesTest, ProcessingTimeGrowsTheServiceRateLinearly) {
    UpgradeProcessingData c;
    c.baseProcessingTime = 10.0f;  // default bonus 0.05 per level
    EXPECT_FLOAT_EQ(c.GetProcessingTime(1), 10.0f);
    EXPECT_NEAR(c.GetProcessingTime(11), 60.0f / 9.0f, 1e-5f);
    EXPECT_FLOAT_EQ(c.GetProcessingTime(21), 5.0f);
    EXPECT_EQ(c.MaxLevel(), 100);
}

TEST(UpgradeCurvesTest, MilestonesCompoundSkipNonPositiveAndStartAtTheFirst) {
    const auto c = ProfitWithMilestones({{1, 1}, {10, 2}, {15, 0}, {25, 3}});
    struct Case {
        int level;
        double multiplier;
        int reached, next;
    } cases[] = {
        {1, 1.0, 1, 10}, {9, 1.0, 1, 10}, {10, 2.0, 10, 15}, {16, 2.0, 15, 25}, {30, 6.0, 25, 25},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.level);
        EXPECT_EQ(c.GetBonusMultiplierByLevel(k.level), k.multiplier);
        EXPECT_EQ(c.GetBonusDataByLevel(k.level)->level, k.reached);
        EXPECT_EQ(c.GetPreviousBonusDataByLevel(k.level)->level, k.reached);
        EXPECT_EQ(c.GetNextBonusDataByLevel(k.level)->level, k.next);
    }
    EXPECT_EQ(c.MaxLevel(), 25);
    EXPECT_DOUBLE_EQ(c.GetProfitByLevel(4), 16.0);

    // A level below every milestone is on its way to the first one: the bar runs from the
    // first to the second; the maximum is still the greatest.
    const auto late = ProfitWithMilestones({{5, 2}, {20, 3}});
    EXPECT_EQ(late.GetBonusDataByLevel(1)->level, 5);
    EXPECT_EQ(late.GetPreviousBonusDataByLevel(1)->level, 5);
    EXPECT_EQ(late.GetNextBonusDataByLevel(1)->level, 20);
    EXPECT_EQ(late.GetBonusMultiplierByLevel(1), 1.0);
    EXPECT_EQ(late.MaxLevel(), 20);
    EXPECT_EQ(ProfitWithMilestones({}).GetBonusDataByLevel(3), nullptr);
}

TEST(UpgradeCurvesTest, PriceTablesAndTheirEnds) {
    const UpgradeStandsData stands;  // defaults: 5 stands, 100..400
    const UpgradeToiToiQueueData queue;  // defaults: ten prices 100..1000
    UpgradeSnowLiftSlotsData slots;
    slots.snowLiftClientSlotTemplates = {nullptr, nullptr, nullptr};
    slots.upgradePrices = {500};
    const UpgradeSnowLiftSpeedData speed;  // defaults: base 1, cost 100
    UpgradeStandsData noStands;
    noStands.standsPrices.clear();
    UpgradeToiToiQueueData noQueue;
    noQueue.upgradeCost.clear();
    UpgradeSnowLiftSlotsData noSlots;
    noSlots.snowLiftClientSlotTemplates = {nullptr, nullptr};
    struct Case {
        const BaseUpgradeData* curve;
        int level;
        double cost;
    } cases[] = {
        {&stands, 1, 100}, {&stands, 4, 400}, {&stands, 7, 400},   // past the table: the last price
        {&queue, 1, 100},  {&queue, 9, 900},                        // the tenth price is never asked for
        {&slots, 1, 500},  {&slots, 2, 0},    {&slots, 5, 0},       // fewer prices than models: 0
        {&speed, 0, 100},  {&speed, 1, 200},  {&speed, 2, 400},
        // A level below 1 or an empty table has no price: −1, as a missing curve.
        {&stands, 0, -1},  {&queue, -3, -1},  {&slots, 0, -1},      {&noStands, 1, -1}, {&noQueue, 2, -1},
        {&noSlots, 1, 0},  // the seats past the end of their table, an empty one too, cost nothing
    };
    for (const auto& k : cases) EXPECT_EQ(k.curve->GetUpgradeCost(k.level), k.cost) << "level " << k.level;
    EXPECT_EQ(stands.MaxLevel(), 5);
    EXPECT_EQ(queue.MaxLevel(), 10);
    EXPECT_EQ(slots.MaxLevel(), 3);
    EXPECT_FLOAT_EQ(speed.GetSpeed(1), 1.0f);
    EXPECT_FLOAT_EQ(speed.GetSpeed(11), 1.1f);
}

TEST(UpgradeCurvesTest, RepeatedProductMatchesTheLoopAndNeverWalksASavedLevel) {
    const auto c = ProfitWithMilestones({{1, 1}, {60, 2}});
    double loop = c.baseProfitUpgradeCost;
    for (int level = 1; level <= 60; ++level) {
        ASSERT_EQ(c.GetUpgradeCost(level), loop) << "level " << level;  // bit for bit, as a loop forms it
        loop *= c.profitUpgradeCostMultiplier;
    }
    // Beyond the maximum the product is closed form: a huge saved level answers at once.
    EXPECT_DOUBLE_EQ(c.GetUpgradeCost(100), 100 * std::pow(1.15, 99));
    EXPECT_TRUE(std::isinf(c.GetUpgradeCost(INT_MAX)));
    EXPECT_EQ(c.GetUpgradeCost(-5), 100.0);

    UpgradeProcessingData p;
    p.baseProcessingTime = 5;
    p.baseProcessingUpgradeCost = 3;
    EXPECT_EQ(p.GetUpgradeCost(3), 3 * 1.8 * 1.8);
}

TEST(UpgradeCurvesTest, TemplatesFollowTheResortAndFallBackToTheLastEntry) {
    EventsController::ClearForTesting();
    eng::World world;
    auto& levels = world.CreateObject("Levels").AddComponent<LevelController>();
    eng::FunctionTemplate a("A", nullptr), b("B", nullptr);
    BonusData m;
    m.sceneTemplates = {&a, &b};
    struct Case {
        int resort;
        const eng::Template* expected;
    } cases[] = {{0, &a}, {1, &b}, {5, &b}, {-1, &a}};
    for (const auto& k : cases) {
        levels.CurrentLevelDataIndex = k.resort;
        EXPECT_EQ(m.GetSceneTemplate(), k.expected) << "resort " << k.resort;
    }
    m.sceneTemplates = {nullptr, &b};  // an empty entry takes the last one
    levels.CurrentLevelDataIndex = 0;
    EXPECT_EQ(m.GetSceneTemplate(), &b);
    EXPECT_TRUE(m.AnyTemplateIsNull());
    EventsController::ClearForTesting();
}

}  // namespace
