/*
 * Exercises SectionsController from loading and buying through upgrades, prices, earning rates,
 * client queries, saving and reset. Tests put sections into the fixture's world, adjust their
 * definitions or add progression controllers, then call Load, after which sections marked as
 * bought on start own their level objects and service points. Upgrades go through the controller,
 * which changes the section and raises events, while static price and time queries combine the
 * section's curves with whatever bonus controllers are in the scene. Definitions belong to the
 * catalogue, so a change made to one is seen by the section using it.
 */
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <limits>

#include "EconomyFixture.h"
#include "game/economy/SectionParkEntrance.h"
#include "game/economy/SectionSkiSchool.h"
#include "game/economy/SectionSlalom.h"
#include "game/economy/SectionSnowLift.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionUniversal.h"
#include "game/economy/SectionSaveData.h"
#include "game/foundation/LevelController.h"
#include "game/persistence/SaveController.h"
#include "game/progression/AdCampaignController.h"
#include "game/progression/BoostersController.h"
#include "game/progression/EpicUpgradesController.h"
#include "game/progression/PuzzlesController.h"
#include "game/progression/TimedBonusController.h"
#include "game/simulation/SnowLift.h"
#include "game/tutorial/TutorialController.h"

using namespace economy_test;

namespace {

// The controllers of the other Parts, with the bonuses a case sets.
struct Bonuses {
    // Bonuses are fractions, so 0.15 stands for 15 %. Zero leaves its factor at 1, which lets a
    // case name just the bonuses it is about.
    float profitBooster = 0, discountBooster = 0, speedBooster = 0;
    float standCostPuzzle = 0, profitPuzzle = 0;
    float staffTraining = 0, manager = 0;
    bool campaign = false;
};

class SectionsControllerTest : public EconomyTest {
protected:
    // Puts the progression controllers in the scene with the given bonuses for `type`.
    void Install(const Bonuses& b, SectionType type) {
        // The progression controllers share one object, so destroying it removes them together.
        // The processing time test uses this in its last step.
        auto& o = world.CreateObject("Progression");
        auto& boosters = o.AddComponent<BoostersController>();
        // The order of these pairs fixes the booster indices: profit 0, discount 1, speed 2.
        // SetLevel(2, 3) in the processing time test depends on it.
        for (auto [kind, value] : {std::pair{BoosterType::Profit, b.profitBooster}, {BoosterType::Discount, b.discountBooster},
                                   {BoosterType::Speed, b.speedBooster}}) {
            auto& d = cat.Add<BoosterData>();
            d.sectionType = type;
            d.boosterType = kind;
            d.bonusPerLevelMultiplier = value;
            // Boosters start at level 1, so the bonus per level is also the whole bonus until a
            // test raises the level.
            boosters.AddBooster({&d, 1});
        }
        auto& puzzles = o.AddComponent<PuzzlesController>();
        auto& group = cat.Add<PuzzleGroupData>();
        group.type = type;
        auto& puzzle = cat.Add<PuzzleData>();
        auto& profit = cat.Add<BonusFloatVariableData>();
        profit.value = b.profitPuzzle;
        auto& cost = cat.Add<BonusFloatVariableData>();
        cost.value = b.standCostPuzzle;
        puzzle.profitBonusValue = &profit;
        puzzle.standCostBonusValue = &cost;
        puzzles.puzzleGroups.push_back({&group, {Puzzle{&puzzle, {1, 1, 1, 1}}}, true});
        auto& epic = o.AddComponent<EpicUpgradesController>();
        auto& staffValue = cat.Add<BonusFloatVariableData>();
        staffValue.value = b.staffTraining;
        auto& staff = cat.Add<EpicUpgradeData>();
        staff.epicUpgradeType = EpicUpgradeType::StaffTraining;
        staff.bonusValue = &staffValue;
        auto& managerValue = cat.Add<BonusFloatVariableData>();
        managerValue.value = b.manager;
        auto& manager = cat.Add<EpicUpgradeDataManager>();
        manager.epicUpgradeType = EpicUpgradeType::Manager;
        manager.epicUpgradeGroupType = EpicUpgradeGroupType::Managers;
        manager.sectionType = type;
        manager.bonusValue = &managerValue;
        // Staff training gets index 0 and the manager index 1, the indices later passed to
        // SetLevel. Level 0 switches an upgrade off.
        epic.SetUpgrades({{&staff, 1}, {&manager, 1}});
        // The campaign has no flag of its own here: time left makes it count, and 0 leaves profits
        // alone.
        o.AddComponent<AdCampaignController>().CurrentBonusTimeLeft = b.campaign ? 60.0f : 0.0f;
    }
    SectionUniversal& Automat(double base = 10, float time = 10) {
        return AddSection<SectionUniversal>(cat.Universal(SectionType::Automat, base, time, 3, true));
    }
    // The slalom has no curves, since its effect comes from being bought. Passing false still puts
    // the section in the scene, which shows that its mere presence changes nothing.
    SectionSlalom& Slalom(bool boughtOnStart) {
        return AddSection<SectionSlalom>(cat.Section(SectionType::Slalom, {}, boughtOnStart));
    }
};

// Each case: the bonuses in the scene, and what a level-1 section with a base profit of 10,
// upgrade prices of 1000 and a processing time of 10 s then yields.
struct FactorCase {
    // The name also becomes the suffix of the generated test, so it must be unique within the
    // suite and valid in a test name.
    const char* name;
    Bonuses bonuses;
    bool slalom;
    double profit;
    double profitCost;
    double standsCost;
    float time;
};

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// the interface class. TestWithParam would add a second Test base.
class ProfitFactorsTest : public SectionsControllerTest, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(ProfitFactorsTest, ProfitPricesAndTimesTakeEveryFactorInItsPlace) {
    const FactorCase& k = GetParam();
    Install(k.bonuses, SectionType::Automat);
    auto& automat = Automat();
    // Sections see their curves as const, but the catalogue created them as ordinary objects, so
    // writing through the cast is well defined. The same holds for the other casts on definitions
    // in these tests.
    const_cast<UpgradeProfitData*>(automat.Curves().profit)->baseProfitUpgradeCost = 1000;
    const_cast<UpgradeStandsData*>(automat.Curves().stands)->standsPrices = {1000};
    Slalom(k.slalom);
    Load();
    // The bonuses are single precision values and 0.15f is not exactly 0.15, so the results are
    // compared with a tolerance.
    EXPECT_NEAR(sections->GetProfit(&automat), k.profit, 1e-4);
    EXPECT_NEAR(SectionsController::GetProfitUpgradeCost(automat), k.profitCost, 1e-3);
    EXPECT_NEAR(SectionsController::GetStandsUpgradePrice(automat), k.standsCost, 1e-3);
    EXPECT_NEAR(SectionsController::GetProcessingTime(automat), k.time, 1e-5);
}

// Factors multiply and are not summed. Slalom and campaign each double the profit, 10 × 2 × 2 =
// 40. A discount of 0.1 with a puzzle bonus of 0.2 gives 1000 × 0.9 × 0.8 = 720, where adding them
// would give 700. Staff training and manager give 10 × 0.7 × 0.5 = 3.5 s. In the last case the
// stands price is the size of 1 − 1.5 times 1000, so 500, while the profit price stops at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfitFactorsTest,
    ::testing::Values(
        FactorCase{"Neutral", {}, false, 10, 1000, 1000, 10},
        FactorCase{"SlalomAndCampaign", {.campaign = true}, true, 40, 1000, 1000, 10},
        FactorCase{"ProfitBooster", {.profitBooster = 0.15f}, false, 11.5, 1000, 1000, 10},
        FactorCase{"DiscountBooster", {.discountBooster = 0.15f}, false, 10, 850, 850, 10},
        FactorCase{"DiscountAndStandCostPuzzle", {.discountBooster = 0.1f, .standCostPuzzle = 0.2f}, false, 10, 720, 720, 10},
        FactorCase{"ProfitPuzzle", {.profitPuzzle = 0.5f}, false, 15, 1000, 1000, 10},
        FactorCase{"SpeedBooster", {.speedBooster = 0.3f}, false, 10, 1000, 1000, 7},
        FactorCase{"StaffTrainingAndManager", {.staffTraining = 0.3f, .manager = 0.5f}, false, 10, 1000, 1000, 3.5f},
        // Above 100 % the profit price (1 − d) would turn negative: it floors at 0.
        FactorCase{"DiscountAbove100Percent", {.discountBooster = 1.5f}, false, 10, 0, 500, 10}),
    [](const ::testing::TestParamInfo<FactorCase>& info) { return std::string(info.param.name); });

TEST_F(SectionsControllerTest, ADiscountedPriceNeverExceedsTheRoundPriceAPlayerHolds) {
    // 1 − 0.15f formed in single precision is 0.85000002: the price would be 850.00002 and a
    // wallet holding the 850 shown could not pay it.
    Install({.discountBooster = 0.15f}, SectionType::Automat);
    auto& automat = Automat();
    const_cast<UpgradeProfitData*>(automat.Curves().profit)->baseProfitUpgradeCost = 1000;
    const_cast<UpgradeStandsData*>(automat.Curves().stands)->standsPrices = {1000};
    Load();
    wallet->Money = 850.0;
    // Subtracted in double precision, 1 − 0.15f is about 0.849999994, so a price of 1000 becomes
    // just under 850 and the wallet covers it. An error in the other direction, however small,
    // would fail here.
    EXPECT_TRUE(wallet->HasMoney(SectionsController::GetProfitUpgradeCost(automat)));
    EXPECT_TRUE(wallet->HasMoney(SectionsController::GetStandsUpgradePrice(automat)));
}

TEST_F(SectionsControllerTest, AbsentControllersAreNeutralAndMissingCurvesAnswerMinusOne) {
    auto& automat = Automat();
    // This section is bought but has no curve at all, which separates a missing curve from a
    // section that is not owned.
    auto& bare = AddSection<SectionUniversal>(cat.Section(SectionType::Bar, {}, true));
    Load();
    EXPECT_EQ(sections->GetProfit(&automat), 10.0);  // no boosters, puzzles, epic upgrades or campaign in the scene
    EXPECT_EQ(SectionsController::GetProcessingTime(automat), 10.0f);
    EXPECT_EQ(sections->GetProfit(nullptr), 0.0);
    // −1 means that there is no price, which sets it apart from a real price of 0. Callers have to
    // treat it as an answer and not as an amount.
    EXPECT_EQ(SectionsController::GetProfitUpgradeCost(bare), -1.0);
    EXPECT_EQ(SectionsController::GetStandsUpgradePrice(bare), -1.0);
    EXPECT_EQ(SectionsController::GetProcessingUpgradePrice(bare), -1.0);
    // Without a curve there is no maximum to reach, so the section does not count as being at its
    // maximum even though it cannot be upgraded.
    EXPECT_FALSE(SectionsController::HasMaxLevel(bare));
    EXPECT_EQ(bare.GetEarnPerSecond(), 0.0);
    // Nothing to upgrade without a curve: nothing happens, nothing is announced.
    EXPECT_FALSE(sections->UpgradeProfitsLevel(bare));
    EXPECT_EQ(bare.ProfitLevel, 1);
}

TEST_F(SectionsControllerTest, AProcessingTimeAskedAgainFollowsEveryChangeItDependsOn) {
    // Clients ask every frame, so the answer is kept: each change below must still be seen.
    Install({.speedBooster = 0.1f, .staffTraining = 0.2f, .manager = 0.5f}, SectionType::Automat);
    auto& automat = Automat();
    Load();
    // The steps below change levels through these pointers. They dangle once the last step has
    // destroyed the object, so that step has to stay last.
    auto* boosters = BoostersController::Instance();
    auto* epic = EpicUpgradesController::Instance();
    ASSERT_TRUE(boosters && epic);
    const UpgradeProcessingData& curve = *automat.Curves().processing;
    // speed booster (index 2), staff training (0) and manager (1), each at bonus × level
    struct Step {
        // The steps build on each other: each row lists the complete state after its change,
        // including what earlier rows left behind. A row inserted in the middle therefore alters
        // what the later ones must expect.
        const char* change;
        std::function<void()> apply;
        int level;
        float speed, staff, manager;
    } steps[] = {
        {"nothing", [] {}, 1, 0.1f, 0.2f, 0.5f},
        {"booster level", [&] { boosters->SetLevel(2, 3); }, 1, 0.3f, 0.2f, 0.5f},
        {"staff training level", [&] { epic->SetLevel(0, 2); }, 1, 0.3f, 0.4f, 0.5f},
        {"manager gone", [&] { epic->SetLevel(1, 0); }, 1, 0.3f, 0.4f, 0.0f},
        {"processing level", [&] { ASSERT_TRUE(sections->UpgradeProcessingLevel(automat)); }, 2, 0.3f, 0.4f, 0.0f},
        {"level set directly", [&] { automat.ProcessingLevel = 5; }, 5, 0.3f, 0.4f, 0.0f},
        {"boosters replaced", [&] { boosters->SetBoosters({}); }, 5, 0.0f, 0.4f, 0.0f},
        {"controllers gone", [&] { world.DestroyImmediate(boosters->gameObject()); }, 5, 0.0f, 0.0f, 0.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        // For the first step this is 10 × (1 − 0.2) × (1 − 0.5) × |1 − 0.1| = 3.6 s. The
        // expectation is worked out from the curve, so it does not depend on the kept answer under
        // test.
        const float expected = curve.GetProcessingTime(step.level) * (1.0f - step.staff) * (1.0f - step.manager) *
                               std::fabs(1.0f - step.speed);
        // The first question must notice the change, and the second must get the same value from
        // the kept answer.
        for (int ask = 0; ask < 2; ++ask) EXPECT_FLOAT_EQ(SectionsController::GetProcessingTime(automat), expected);
    }
}

TEST_F(SectionsControllerTest, EarningRatesResortRateIsAQuarterOfThePerKindRates) {
    // Profit divided by processing time: 10 / 10 s gives 1 per second.
    auto& automat = Automat(10, 10);  // 1 per second per stand
    auto& bar = AddSection<SectionUniversal>(cat.Universal(SectionType::Bar, 30, 5, 3, true));  // 6 per second
    // The lift has no profit curve, so it earns nothing and leaves the money rates alone, yet it
    // still serves customers.
    auto& lift = AddSection<SectionSnowLift>(
        cat.Section(SectionType::DefaultSnowLift, {&cat.Processing(2), &cat.Stands(3)}, true));
    auto& shop = AddSection<SectionUniversal>(cat.Universal(SectionType::Shop, 100, 1, 3, false));  // not bought
    Load();
    ASSERT_TRUE(sections->UpgradeStandsLevel(automat));  // 2 stands: 2 per second
    EXPECT_DOUBLE_EQ(sections->GetMoneyEarningsPerSecond(SectionType::Automat), 2.0);
    EXPECT_DOUBLE_EQ(sections->GetMoneyEarningsPerSecond(SectionType::Bar), 6.0);
    EXPECT_DOUBLE_EQ(bar.GetEarnPerSecond(), 6.0);
    // Asking for None sums the kinds, 2 + 6 = 8, and takes a quarter of it, which is 2.
    EXPECT_DOUBLE_EQ(sections->GetMoneyEarningsPerSecond(SectionType::None), 8.0 * 0.25);
    EXPECT_DOUBLE_EQ(sections->GetMoneyEarningsPerSecond(SectionType::Shop), 8.0 * 0.25);  // not bought: the resort rate
    EXPECT_DOUBLE_EQ(sections->GetMoneyEarningsPerMinute(SectionType::Bar), 360.0);
    // This adds the profit of one service per bought section, 10 + 30. The automat's second stand
    // does not count twice here, unlike in the rates.
    EXPECT_DOUBLE_EQ(sections->GetTotalProfit(), 40.0);
    EXPECT_FLOAT_EQ(SectionsController::GetCustomersServedPerMinute(lift), 30.0f);
    // Two automat stands serve 2 × 60 / 10 = 12 a minute and the bar 60 / 5 = 12. The lift's 30
    // are left out of this total.
    EXPECT_FLOAT_EQ(sections->GetTotalCustomersServedPerMinute(), 12.0f + 12.0f);
    EXPECT_EQ(shop.GetEarnPerSecond(), 0.0);
}

TEST_F(SectionsControllerTest, RatesStayFiniteWhatEverTheContent) {
    testing_support::LogCapture logs;
    auto& instant = Automat(10, 0.0f);  // a processing time of 0
    auto& huge = AddSection<SectionUniversal>(cat.Universal(SectionType::Bar, std::numeric_limits<double>::max(), 1, 3, true));
    // The last milestone of a universal section is at level 10, so the profit level is set to 10
    // to bring this multiplier into play. The largest double times 1000 overflows to infinity.
    const_cast<UpgradeProfitData*>(huge.Curves().profit)->bonusDatas.back().profitsMultiplier = 1000;
    huge.ProfitLevel = 10;
    Load();
    // Without the floor a time of 0 would make the rate infinite; with it the rate is 10 / 0.01 =
    // 1000 per second.
    EXPECT_NEAR(instant.GetEarnPerSecond(), 10.0 / 0.01, 1e-3);  // divided by the 0.01 s floor
    EXPECT_EQ(sections->GetProfit(&huge), 0.0);  // overflowed: logged and read as 0
    // One infinite profit would make the whole sum infinite, so reading it as 0 keeps the resort
    // rate usable for the other sections.
    EXPECT_TRUE(std::isfinite(sections->GetMoneyEarningsPerSecond(SectionType::None)));
    EXPECT_TRUE(logs.Contains("not finite"));
}

TEST_F(SectionsControllerTest, APriceThatIsNotFiniteIsNeverFree) {
    testing_support::LogCapture logs;
    auto& automat = Automat();
    auto* profit = const_cast<UpgradeProfitData*>(automat.Curves().profit);
    profit->baseProfitUpgradeCost = std::numeric_limits<double>::max();
    profit->profitUpgradeCostMultiplier = 10.0;
    // The level is raised so that the multiplier of 10 applies to a base that is already the
    // largest double, which overflows.
    automat.ProfitLevel = 3;
    Load();
    // Unlike a profit, a price that overflows is not read as 0, since anyone could afford that. It
    // stays infinite and no wallet covers it.
    EXPECT_TRUE(std::isinf(sections->GetProfitUpgradeCost(automat)));
    EXPECT_FALSE(GameController::Instance() && GameController::Instance()->HasMoney(sections->GetProfitUpgradeCost(automat)));
    EXPECT_TRUE(logs.Contains("cannot be bought"));
}

TEST_F(SectionsControllerTest, UpgradesRaiseTheirEventsInOrderAndNothingAtTheMaximum) {
    // Two stands are the maximum, so a single upgrade uses them up. The later row about the
    // maximum relies on this.
    auto& automat = AddSection<SectionUniversal>(cat.Universal(SectionType::Automat, 10, 10, 2, true, {{1, 1}, {3, 2}}));
    // The lift starts with one gate out of one, so its stands are at the maximum from the
    // beginning, while its speed and seats can still rise.
    auto& lift = AddSection<SectionSnowLift>(cat.Section(
        SectionType::DefaultSnowLift, {&cat.Processing(2, 10, 2), &cat.Stands(1), &cat.Add<UpgradeSnowLiftSpeedData>()}, true));
    auto& slots = cat.Add<UpgradeSnowLiftSlotsData>();
    slots.snowLiftClientSlotTemplates = {cat.Template("Seat1", 0), cat.Template("Seat2", 0)};
    // The seat curve joins the definition before Load. Its two seat templates make level 2 the
    // highest seat level.
    const_cast<SectionData*>(lift.data)->upgradeDatas.push_back(&slots);
    auto& toilets = AddSection<SectionToiToi>(cat.Section(SectionType::ToiToi, {&cat.Add<UpgradeToiToiQueueData>()}, true));
    // The recorder is created before Load so that it also catches the purchases made while
    // loading.
    SectionEvents events;
    Load();
    // Sections bought on start announce their purchase like any other, and Loaded comes once they
    // are all done.
    EXPECT_EQ(events.names, (std::vector<std::string>{"Bought:Automat", "Bought:DefaultSnowLift", "Bought:ToiToi", "Loaded"}));

    struct Case {
        // The rows run in order on the same sections, and the rows at the maximum need the earlier
        // upgrades to have happened. Processing raises its own event before the general one, while
        // the other upgrades raise the general one first; listeners may depend on either order.
        const char* what;
        std::function<bool()> upgrade;
        std::vector<std::string> events;
    } cases[] = {
        {"profit", [&] { return sections->UpgradeProfitsLevel(automat); }, {"Upgraded:Automat", "Profit:Automat"}},
        {"stands", [&] { return sections->UpgradeStandsLevel(automat); }, {"Upgraded:Automat", "Stands:Automat"}},
        {"processing", [&] { return sections->UpgradeProcessingLevel(automat); }, {"Processing:Automat", "Upgraded:Automat"}},
        {"lift speed", [&] { return sections->UpgradeSnowLiftSpeedLevel(lift); },
         {"Upgraded:DefaultSnowLift", "LiftSpeed:DefaultSnowLift"}},
        {"lift seats", [&] { return sections->UpgradeSnowLiftSlotsLevel(lift); },
         {"Upgraded:DefaultSnowLift", "LiftSlots:DefaultSnowLift"}},
        {"lift gates at the maximum", [&] { return sections->UpgradeStandsLevel(lift); }, {}},
        {"lift seats at the maximum", [&] { return sections->UpgradeSnowLiftSlotsLevel(lift); }, {}},
        {"toilet queue", [&] { return sections->UpgradeToiToiQueueLevel(toilets); }, {"Upgraded:ToiToi", "Queue:ToiToi"}},
        {"stands at the maximum", [&] { return sections->UpgradeStandsLevel(automat); }, {}},
        {"buying what is bought", [&] { return sections->BuySection(automat); }, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        events.Clear();
        // The return value must agree with the events: true when something was announced, false
        // when nothing was. Clearing the recorder first keeps the events of one row out of the
        // next.
        EXPECT_EQ(k.upgrade(), !k.events.empty());
        EXPECT_EQ(events.names, k.events);
    }
    EXPECT_EQ(automat.StandsLevel, 2);
    EXPECT_EQ(lift.LiftSlotsLevel, 2);
    EXPECT_EQ(toilets.QueueLevel, 2);
}

TEST_F(SectionsControllerTest, APanelPaysOnlyForUpgradesThatHappen) {
    auto& automat = AddSection<SectionUniversal>(cat.Universal(SectionType::Automat, 10, 10, 2, true));
    Load();
    wallet->AddMoney(1000, false);
    // What a panel does: check the price, upgrade, pay when the upgrade happened.
    auto press = [&] {
        const double price = SectionsController::GetStandsUpgradePrice(automat);
        if (!wallet->HasMoney(price)) return;
        // The controller does not touch the wallet, so the caller has to pay, and the returned
        // bool is what tells it to. Having enough money is not proof that an upgrade will happen.
        if (sections->UpgradeStandsLevel(automat)) wallet->RemoveMoney(price);
    };
    press();
    press();  // at the maximum: no upgrade, no payment
    EXPECT_EQ(automat.StandsLevel, 2);
    // Exactly one payment of the first stands price: 1000 − 100.
    EXPECT_EQ(wallet->Money, 900.0);
}

TEST_F(SectionsControllerTest, ParkEntranceStandsHaveTheirOwnLevels) {
    // The level object gets five stands, matching the maximum below. With the default three, the
    // checks on later stands would have nothing to look at.
    auto& profit = cat.Profit(10, 1, 100, 1.1, {{1, 1}}, "Entrance", 5);
    auto& entrance = AddSection<SectionParkEntrance>(
        cat.Section(SectionType::ParkEntrance, {&profit, &cat.Processing(6), &cat.Stands(5)}, true));
    Load();
    // Two upgrades bring the entrance from one stand to three, so indices 0 to 2 are open.
    ASSERT_TRUE(sections->UpgradeStandsLevel(entrance));
    ASSERT_TRUE(sections->UpgradeStandsLevel(entrance));
    ASSERT_EQ(entrance.ProgressableObjectives.size(), 5u);
    EXPECT_TRUE(entrance.ProgressableObjectives[2]->gameObject().activeSelf());  // the third stand, at level 1
    EXPECT_FALSE(entrance.ProgressableObjectives[3]->gameObject().activeSelf());
    EXPECT_EQ(entrance.ProcessingLevels[2], 1);

    const float before = sections->GetTotalParkEntranceCustomersServedPerMinute();
    // For the entrance the second argument selects a stand by its index from 0, since each has its
    // own processing level.
    const float t1 = SectionsController::GetProcessingTime(entrance, 1);
    ASSERT_TRUE(sections->UpgradeProcessingLevel(entrance, 1));
    const float t1New = SectionsController::GetProcessingTime(entrance, 1);
    EXPECT_LT(t1New, t1);
    EXPECT_EQ(SectionsController::GetProcessingTime(entrance, 0), 6.0f);
    // Only stand 1 became faster, so the total may change by that stand's term alone: its new 60 /
    // t minus its old one.
    EXPECT_NEAR(sections->GetTotalParkEntranceCustomersServedPerMinute() - before, 60.0f / t1New - 60.0f / t1, 1e-4f);
    // Each open stand contributes its profit divided by its own time; stands 0 and 2 still take 6
    // s.
    EXPECT_DOUBLE_EQ(entrance.GetEarnPerSecond(), 10.0 / 6 + 10.0 / t1New + 10.0 / 6);
    // Valid stand indices are 0 to 4, so 5 is the first one refused.
    EXPECT_FALSE(sections->UpgradeProcessingLevel(entrance, 5));  // the entrance has five stands
    EXPECT_EQ(SectionsController::GetProcessingUpgradePrice(entrance, 7), -1.0);

    // A saved stands level beyond five still sums over five stands.
    entrance.StandsLevel = 7;
    // The sum has four stands at 6 s and the upgraded one. Counting seven would read past the five
    // processing levels.
    EXPECT_NEAR(entrance.GetEarnPerSecond(), 4 * 10.0 / 6 + 10.0 / t1New, 1e-9);

    // While the tutorial's first client is at the entrance every stand serves in 5 s.
    auto& tutorial = world.CreateObject("Tutorial").AddComponent<TutorialController>();
    // A new tutorial has no completed steps, so its first client still counts as being at the
    // entrance. The fixed 5 s must also replace a time that was asked for and kept before.
    EXPECT_EQ(SectionsController::GetProcessingTime(entrance, 1), 5.0f);
    tutorial.completedSteps.push_back(TutorialStepType::FollowClientGoToEntrance);
    EXPECT_EQ(SectionsController::GetProcessingTime(entrance, 1), t1New);
}

TEST_F(SectionsControllerTest, FastProgressShortensTheShownTimeOnly) {
    auto& automat = Automat(10, 10);
    Load();
    auto& bonuses = world.CreateObject("Bonuses").AddComponent<SpecialBonusController>();
    // The multiplier alone has no effect. It applies while fast progress time is left, which is
    // why the first answer is still 10 s.
    bonuses.CachedFastProgressMultiplier = 2.0f;
    EXPECT_EQ(SectionsController::GetProcessingTimeWithFastProgressBonus(automat), 10.0f);
    bonuses.FastProgressTime = 30.0f;
    // The shown time is divided by the multiplier, 10 / 2 = 5 s.
    EXPECT_EQ(SectionsController::GetProcessingTimeWithFastProgressBonus(automat), 5.0f);
    EXPECT_EQ(SectionsController::GetProcessingTime(automat), 10.0f);
}

TEST_F(SectionsControllerTest, MilestoneReplacesTheLevelObjectAndKeepsBusyStandsServing) {
    // Milestones at 1, 3 and 5 leave a level between them at which the object must not change.
    auto& automat = AddSection<SectionUniversal>(cat.Universal(SectionType::Automat, 10, 10, 3, true, {{1, 1}, {3, 2}, {5, 2}}));
    Load();
    ASSERT_TRUE(sections->UpgradeStandsLevel(automat));
    eng::SceneObject* first = automat.CurrentLevelObject.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Automat_Lv1");
    // These pointers are used after the milestone has replaced the object. That works because the
    // old object is kept in the scene and not destroyed.
    ProgressableObjective* serving = automat.ProgressableObjectives[1].Get();
    ProgressableObjective* idle = automat.ProgressableObjectives[0].Get();
    auto& client = Client();
    serving->AddClient(&client);
    // Being in the queue does not make a point busy; becoming the current agent starts the
    // service. That is what separates this point from the idle one when the object is replaced.
    serving->SetCurrentAgent(&client);

    ASSERT_TRUE(sections->UpgradeProfitsLevel(automat));  // level 2: the same milestone, the same object
    EXPECT_EQ(automat.CurrentLevelObject.Get(), first);
    ASSERT_TRUE(sections->UpgradeProfitsLevel(automat));  // level 3: the next milestone's object
    eng::SceneObject* second = automat.CurrentLevelObject.Get();
    EXPECT_EQ(second->name(), "Automat_Lv3");
    EXPECT_EQ(second->parent(), &automat.gameObject());
    // The old object stays, undrawn; its points are retired; the serving one is handed over.
    for (eng::Renderer* r : first->GetComponentsInChildren<eng::Renderer>(true)) EXPECT_FALSE(r->enabled());
    EXPECT_TRUE(serving->IsMarkedUnused && idle->IsMarkedUnused);
    // A retired point stays on this list only while it is serving, so the idle one is left out.
    ASSERT_EQ(automat.PreviousLevelObjectProgressableObjectivesStillBusy.size(), 1u);
    EXPECT_EQ(automat.PreviousLevelObjectProgressableObjectivesStillBusy[0].Get(), serving);
    // The lookup goes by stand index and still finds the old point, since the service at stand 1
    // goes on there. Stand 0 is serving nobody, hence null.
    EXPECT_EQ(automat.GetProgressingObjective(1), serving);
    EXPECT_EQ(automat.GetProgressingObjective(0), nullptr);
    ASSERT_EQ(automat.ProgressableObjectives.size(), 3u);
    // The new object takes over the stands level, so the second stand is open in it as well.
    EXPECT_TRUE(automat.ProgressableObjectives[1]->gameObject().activeSelf());
    EXPECT_TRUE(automat.ProgressableObjectives[0]->IsInitialized);

    // A processing upgrade reaches the service still running in the old object.
    ASSERT_TRUE(sections->UpgradeProcessingLevel(automat));
    EXPECT_FLOAT_EQ(serving->ProgressMaxValue, SectionsController::GetProcessingTime(automat));

    // Once it has finished, the next retirement drops it from the still-busy list.
    serving->StopProgress(&client);
    ASSERT_TRUE(sections->UpgradeProfitsLevel(automat));
    ASSERT_TRUE(sections->UpgradeProfitsLevel(automat));  // level 5
    EXPECT_EQ(automat.CurrentLevelObject->name(), "Automat_Lv5");
    EXPECT_TRUE(automat.PreviousLevelObjectProgressableObjectivesStillBusy.empty());
}

TEST_F(SectionsControllerTest, StandsUpgradeMovesWaitingClientsToTheNewStand) {
    auto& automat = AddSection<SectionUniversal>(cat.Universal(SectionType::Automat, 10, 10, 3, true));
    Load();
    ProgressableObjective* first = automat.ProgressableObjectives[0].Get();
    std::vector<ClientAgent*> clients;
    for (int i = 0; i < 6; ++i) {
        ClientAgent& c = Client("Client" + std::to_string(i));
        // The client's target and the point's queue are separate records, so both are set here to
        // put the client fully in line.
        c.SetProgressableObjective(first, true);
        first->AddClient(&c);
        clients.push_back(&c);
    }
    first->SetCurrentAgent(clients[0]);  // being served: never moved
    EXPECT_DOUBLE_EQ(automat.AvgProgressablesQueue(), 6.0);

    // Six clients over two stands average 3, and each pass moves one client from the back: 5, then
    // 4, then 3. Clients 0 to 2 stay.
    ASSERT_TRUE(sections->UpgradeStandsLevel(automat));  // average over two stands: 3 passes
    ProgressableObjective* second = automat.ProgressableObjectives[1].Get();
    EXPECT_EQ(first->ClientsCount(), 3);
    for (int i = 0; i < 6; ++i) {
        const bool moved = i >= 3;  // the last three waiting, one per pass from the back
        EXPECT_EQ(clients[static_cast<size_t>(i)]->ProgressableTarget.Get(), moved ? second : first) << i;
        if (moved) {
            EXPECT_EQ(clients[static_cast<size_t>(i)]->PreviousProgressableTarget.Get(), first);
        }
    }
    // With 3 stands in the object and two in use, the third is neither active nor counted.
    EXPECT_FALSE(automat.ProgressableObjectives[2]->gameObject().activeSelf());
    // The move changed only the target of the clients; they had not joined the new queue. With one
    // added by hand the average is (3 + 1) / 2 = 2.
    second->AddClient(clients[5]);
    EXPECT_DOUBLE_EQ(automat.AvgProgressablesQueue(), 2.0);
    // The order runs from the shortest queue up: one client at the second stand, three at the
    // first.
    EXPECT_EQ(automat.ProgressableObjectivesOrderByClientsCount().front(), second);
}

TEST_F(SectionsControllerTest, ClientQueriesPickServicePointsSectionsAndLifts) {
    auto& automat = AddSection<SectionUniversal>(cat.Universal(SectionType::Automat, 10, 10, 3, true));
    auto& bar = AddSection<SectionUniversal>(cat.Universal(SectionType::Bar, 10, 10, 3, true));
    auto& shop = AddSection<SectionUniversal>(cat.Universal(SectionType::Shop, 10, 10, 3, false));
    auto& exit = world.CreateObject("Exit").AddComponent<NonSectionUsableObjective>();
    exit.type = NonUsableObjectiveType::ExitFromPark;
    // The lift is left unbought on purpose, as the floor queries below are expected to find it
    // anyway.
    auto& up = AddSection<SectionSnowLift>(cat.Section(SectionType::DefaultSnowLift, {}, false));
    up.floorUnder = FloorType::Zero;
    up.floorAbove = FloorType::One;
    Load();
    ASSERT_TRUE(sections->UpgradeStandsLevel(automat));
    ASSERT_TRUE(sections->UpgradeStandsLevel(automat));
    auto& a = Client("A");
    auto& b = Client("B");
    // Clients at stands 0 and 2 leave stand 1 as the only empty one, so the least crowded point is
    // unambiguous.
    automat.ProgressableObjectives[0]->AddClient(&a);
    automat.ProgressableObjectives[2]->AddClient(&b);
    EXPECT_EQ(sections->GetProgressableObjective(SectionType::Automat, false), automat.ProgressableObjectives[1].Get());
    EXPECT_EQ(sections->GetProgressableObjective(SectionType::Restaurant, false), nullptr);
    EXPECT_EQ(sections->GetProgressableStandObjective(SectionType::Automat, 2), automat.ProgressableObjectives[2].Get());
    // The pick is random, so it is repeated to make a wrong candidate likely to show up.
    for (int i = 0; i < 20; ++i) {
        ProgressableObjective* p = sections->GetRandomProgressableObjectiveExcept({SectionType::Automat});
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->ParentSectionBase(), &bar);  // the shop is not bought, the automat excepted
    }
    bar.ProgressableObjectives[0]->AddClient(&a);
    bar.ProgressableObjectives[0]->AddClient(&b);
    // The automat has two clients on three stands, about 0.67 each, and the bar has two on its
    // single stand, so the automat comes first. The unbought shop is not listed.
    EXPECT_EQ(sections->GetSectionsOrderByAvgQueueOccupacy({}), (std::vector<SectionBase*>{&automat, &bar}));
    EXPECT_EQ(sections->GetSnowLiftToMoveUp(FloorType::Zero), &up);
    EXPECT_EQ(sections->GetSnowLiftToMoveDown(FloorType::One), &up);
    EXPECT_EQ(sections->GetSnowLiftToMoveUp(FloorType::One), nullptr);
    (void)shop;
    EXPECT_EQ(sections->GetNonSectionUsableObjectiveByType(NonUsableObjectiveType::ExitFromPark), &exit);
    EXPECT_EQ(sections->GetNonSectionUsableObjectiveByType(NonUsableObjectiveType::VipExit), nullptr);
}

TEST_F(SectionsControllerTest, SortedOrderAndNavigationBetweenUniversalSections) {
    // The sections are added in a mixed order so that the sorted list cannot match by following
    // creation order.
    auto& shop = AddSection<SectionUniversal>(cat.Universal(SectionType::Shop, 1, 1, 3, true));
    auto& slalom = Slalom(true);
    auto& automat = AddSection<SectionUniversal>(cat.Universal(SectionType::Automat, 1, 1, 3, true));
    auto& bar = AddSection<SectionUniversal>(cat.Universal(SectionType::Bar, 1, 1, 3, false));
    auto& entrance = AddSection<SectionParkEntrance>(cat.Section(SectionType::ParkEntrance, {}, true));
    Load();
    EXPECT_EQ(sections->SectionsSorted(), (std::vector<SectionBase*>{&slalom, &entrance, &automat, &bar, &shop}));
    // This step covers all kinds of sections and ends with null at the first, whereas the
    // universal variants below skip the ones that are not bought.
    EXPECT_EQ(sections->GetPreviousSection(entrance), &slalom);
    EXPECT_EQ(sections->GetPreviousSection(slalom), nullptr);
    EXPECT_EQ(sections->GetNextUniversalSection(automat), &shop);  // the bar is not bought
    EXPECT_EQ(sections->GetPreviousUniversalSection(shop), &automat);
    EXPECT_EQ(sections->GetNextUniversalSection(shop), nullptr);
    EXPECT_EQ(sections->BoughtSectionsCount(), 4);
    EXPECT_EQ(sections->GetSectionByType<SectionParkEntrance>(SectionType::ParkEntrance), &entrance);
    // The section of that type exists but is of another class, so the answer is null and not a
    // wrongly cast pointer.
    EXPECT_EQ(sections->GetSectionByType<SectionSnowLift>(SectionType::ParkEntrance), nullptr);
}

TEST_F(SectionsControllerTest, TappingASectionSelectsIt) {
    auto& automat = Automat();
    Load();
    SectionEvents events;
    // The cast makes the payload a SectionBase pointer, the base type that handlers handling any
    // kind of section can ask for.
    EventsController::TriggerEvent(RaycastInputControllerEvent::SectionClicked, static_cast<SectionBase*>(&automat));
    EXPECT_EQ(sections->CurrentSelectedSection.Get(), &automat);
    // It has no definition and belongs to no object in the world, so it has to be turned away on
    // identity alone.
    SectionUniversal stranger;  // not one of the scene's sections: ignored
    EventsController::TriggerEvent(RaycastInputControllerEvent::SectionClicked, static_cast<SectionBase*>(&stranger));
    // A payload of the wrong type must be ignored as well, leaving the selection as it was.
    EventsController::TriggerEvent(RaycastInputControllerEvent::SectionClicked, 5);
    EXPECT_EQ(sections->CurrentSelectedSection.Get(), &automat);
    // One entry shows that the two ignored clicks raised nothing. It has no section suffix because
    // this event does not carry the section.
    EXPECT_EQ(events.names, (std::vector<std::string>{"Selected"}));
}

TEST_F(SectionsControllerTest, SlalomDoublesEveryProfitAndPaysNothingItself) {
    auto& automat = Automat(10, 10);
    auto& slalom = Slalom(true);
    auto& toilets = AddSection<SectionToiToi>(cat.Section(SectionType::ToiToi, {&cat.Processing(5), &cat.Stands(2)}, true));
    Load();
    EXPECT_TRUE(slalom.IsBought);
    EXPECT_EQ(sections->GetProfit(&automat), 20.0);
    EXPECT_EQ(sections->GetProfit(&slalom), 0.0);
    EXPECT_EQ(sections->GetProfit(&toilets), 0.0);
    // The doubled automat earns 20 / 10 s = 2 per second, of which the resort rate is a quarter.
    EXPECT_DOUBLE_EQ(sections->GetMoneyEarningsPerSecond(SectionType::None), 2.0 * 0.25);  // toilets not counted
    sections->ResetSections();
    // The definition does not mark it as bought on start in general, but ordinary sections return
    // to that mark on reset while the slalom is not reset at all.
    EXPECT_TRUE(slalom.IsBought);  // keeps its state across resorts
}

TEST_F(SectionsControllerTest, ToiletModelFollowsItsProcessingMilestones) {
    auto& curve = cat.Add<UpgradeToiToiProcessingData>();
    curve.baseProcessingTime = 8;
    curve.baseProcessingUpgradeCost = 10;
    // The toilets have no profit curve, so their model hangs on the milestones of the processing
    // curve instead.
    for (int level : {1, 3}) {
        BonusData b;
        b.level = level;
        b.sceneTemplates = {cat.Template("Toilets_Lv" + std::to_string(level), 2)};
        curve.bonusDatas.push_back(b);
    }
    auto& toilets = AddSection<SectionToiToi>(cat.Section(SectionType::ToiToi, {&curve, &cat.Stands(2)}, false, 120));
    Load();
    EXPECT_EQ(toilets.CurrentLevelObject.Get(), nullptr);
    // Before the purchase this query answers the 120 from the definition; afterwards it answers
    // the first entry of the stands prices, 100.
    EXPECT_EQ(SectionsController::GetToiToiStandUpgradePrice(toilets), 120.0);  // the buy price until bought
    ASSERT_TRUE(sections->BuySection(toilets));
    EXPECT_EQ(SectionsController::GetToiToiStandUpgradePrice(toilets), 100.0);
    EXPECT_EQ(toilets.CurrentLevelObject->name(), "Toilets_Lv1");
    // Level 2 lies between the milestones at 1 and 3, so the model stays.
    ASSERT_TRUE(sections->UpgradeProcessingLevel(toilets));
    EXPECT_EQ(toilets.CurrentLevelObject->name(), "Toilets_Lv1");
    ASSERT_TRUE(sections->UpgradeProcessingLevel(toilets));
    EXPECT_EQ(toilets.CurrentLevelObject->name(), "Toilets_Lv3");
    // At level 3 the last milestone is reached and the upgrade is refused, so adding a milestone
    // also lengthens this curve.
    EXPECT_FALSE(sections->UpgradeProcessingLevel(toilets));  // the greatest milestone ends the curve
}

TEST_F(SectionsControllerTest, BuyingALiftCreatesItAtItsFirstLevels) {
    auto& speed = cat.Add<UpgradeSnowLiftSpeedData>();
    speed.baseSpeed = 2.0f;
    auto& slots = cat.Add<UpgradeSnowLiftSlotsData>();
    const eng::Template* seat1 = cat.Template("Seat_1", 0);
    const eng::Template* seat2 = cat.Template("Seat_2", 0);
    slots.snowLiftClientSlotTemplates = {seat1, seat2};
    // The template has to bring both the machine and the gates, because the section finds them in
    // the object created from it.
    auto liftTemplate = std::make_unique<eng::FunctionTemplate>("Lift", [](eng::SceneObject& root) {
        root.AddComponent<SnowLift>();
        for (int i = 0; i < 3; ++i) root.CreateChild("Gate").AddComponent<ProgressableObjective>();
    });
    auto& data = cat.Section(SectionType::DefaultSnowLift, {&cat.Processing(3), &cat.Stands(3), &speed, &slots}, false);
    // A lift has no profit milestones to take a level object from, so its object comes from this
    // template.
    data.nonProfitTemplate = {cat.Adopt(std::move(liftTemplate))};
    auto& lift = AddSection<SectionSnowLift>(data);
    Load();
    ASSERT_TRUE(sections->BuySection(lift));
    // The same machine is kept through the upgrades below and updated in place, so this pointer
    // stays valid.
    SnowLift* machine = lift.SnowLift.Get();
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->Speed, 2.0f);
    EXPECT_EQ(machine->CarrierSeatTemplate, seat1);
    EXPECT_EQ(machine->BoardingPlacesCount, 1);
    EXPECT_EQ(machine->CarriersCount, 8);
    EXPECT_TRUE(lift.ProgressableObjectives[0]->gameObject().activeSelf());
    EXPECT_FALSE(lift.ProgressableObjectives[1]->gameObject().activeSelf());
    ASSERT_TRUE(sections->UpgradeSnowLiftSpeedLevel(lift));
    // Speed level 2 adds one percent: 2 × 1.01 = 2.02. The agent speed below grows by the same
    // factor, 3 × 1.01 = 3.03.
    EXPECT_FLOAT_EQ(machine->Speed, 2.02f);
    EXPECT_FLOAT_EQ(SectionsController::GetSnowLiftB2AgentSpeed(lift, 3.0f), 3.03f);
    ASSERT_TRUE(sections->UpgradeSnowLiftSlotsLevel(lift));
    EXPECT_EQ(machine->CarrierSeatTemplate, seat2);
    EXPECT_EQ(machine->BoardingPlacesCount, 2);
    // At the last seat level the answer is 0, not the −1 of a missing curve, so a price of 0 here
    // does not mean a free upgrade.
    EXPECT_EQ(SectionsController::GetSnowLiftSlotsUpgradePrice(lift), 0.0);
}

TEST_F(SectionsControllerTest, SkiSchoolPlacesATeacherBeforeEachNewStand) {
    auto& data = cat.Universal(SectionType::SkiSchool, 10, 10, 3, true);
    auto& o = world.CreateObject("SkiSchool");
    eng::SceneObject& t0 = o.CreateChild("Teacher_0");
    eng::SceneObject& t1 = o.CreateChild("Teacher_1");
    // The section is put together outside the world so that its teacher list is filled when it is
    // created, the moment at which it hides the teachers.
    auto tree = std::make_unique<eng::SceneObject>("SkiSchool2");
    auto& school = tree->AddComponent<SectionSkiSchool>();
    school.data = &data;
    school.teacherAgents = {&t0, &t1};
    world.Adopt(std::move(tree), nullptr);
    EXPECT_FALSE(t0.activeSelf());  // hidden when the section is created
    Load();
    EXPECT_TRUE(t0.activeSelf());
    EXPECT_FALSE(t1.activeSelf());
    const eng::Transform& queue = school.ProgressableObjectives[0]->queueLocator->transform();
    // The teacher belongs one unit ahead of the queue locator, measured along the locator's own
    // axes, so the place follows a rotated stand too.
    const eng::Vec3 expected = queue.TransformPoint({0, 0, 1});
    EXPECT_NEAR(glm::distance(t0.transform().position(), expected), 0.0f, 1e-4f);
    // Opposite unit directions have a dot product of −1.
    EXPECT_NEAR(glm::dot(t0.transform().forward(), queue.forward()), -1.0f, 1e-4f);  // facing the queue
    // Moving the teacher away first makes it visible whether the next upgrade puts it back.
    t0.transform().SetPosition({50, 0, 50});
    ASSERT_TRUE(sections->UpgradeStandsLevel(school));
    EXPECT_TRUE(t1.activeSelf());
    EXPECT_EQ(t0.transform().position(), eng::Vec3(50, 0, 50));  // an active teacher is left where it is
    EXPECT_EQ(school.GetTeacherByProgressableIndex(*school.ProgressableObjectives[1]), &t1);
    // Two teachers serve three stands, so the third stand has none and gets null.
    EXPECT_EQ(school.GetTeacherByProgressableIndex(*school.ProgressableObjectives[2]), nullptr);
}

TEST_F(SectionsControllerTest, ResetBringsEverySectionBackToItsStart) {
    auto& automat = Automat();
    auto& bar = AddSection<SectionUniversal>(cat.Universal(SectionType::Bar, 1, 1, 3, false));
    Load();
    ASSERT_TRUE(sections->BuySection(bar));
    ASSERT_TRUE(sections->UpgradeStandsLevel(automat));
    ASSERT_TRUE(sections->UpgradeProcessingLevel(automat));
    // The bought state returns to what each definition says for the start, true for the automat
    // and false for the bar, whatever happened since.
    sections->ResetSections();
    EXPECT_EQ(automat.StandsLevel, 1);
    EXPECT_EQ(automat.ProcessingLevel, 1);
    EXPECT_TRUE(automat.IsBought);
    EXPECT_FALSE(bar.IsBought);
}

}  // namespace

namespace {

TEST_F(SectionsControllerTest, RecordsAreSavedAndRestoredPerSectionClass) {
    auto& save = world.CreateObject("Save").AddComponent<SaveController>();  // not started: nothing read from storage
    auto& automat = Automat();
    auto& entrance = AddSection<SectionParkEntrance>(cat.Section(SectionType::ParkEntrance, {}, true));
    auto& lift = AddSection<SectionSnowLift>(cat.Section(SectionType::DefaultSnowLift, {}, false));
    auto& toilets = AddSection<SectionToiToi>(cat.Section(SectionType::ToiToi, {}, false));
    auto& slalom = Slalom(false);
    auto& broken = AddSection<SectionUniversal>(cat.Universal(SectionType::Bar, 1, 1, 3, false));
    using J = nlohmann::ordered_json;
    // Records are found by the definition's Guid and must be in place before Load, which restores
    // them. The processing level of 250 is chosen to lie beyond the curve.
    save.SetData(automat.data->Guid, J{{"IsBought", true}, {"ProfitLevel", 7}, {"StandsLevel", 2}, {"ProcessingLevel", 250}});
    save.SetData(entrance.data->Guid, J{{"ProfitLevel", 3}, {"StandsLevel", 9}, {"ProcessingLevels", {4, 5, 6}}});
    save.SetData(lift.data->Guid, J{{"IsBought", true}, {"StandsLevel", 2}, {"ProcessingLevel", 3}, {"LiftSpeedLevel", 4},
                                     {"LiftSlotsLevel", 5}});
    save.SetData(toilets.data->Guid, J{{"IsBought", true}, {"ProcessingLevel", 2}, {"StandsLevel", 3}, {"QueueLevel", 4}});
    save.SetData(slalom.data->Guid, J{{"IsBought", true}});
    // Text in place of a bool makes this record unreadable. The other records must be restored
    // regardless.
    save.SetData(broken.data->Guid, J{{"IsBought", "yes"}});
    testing_support::LogCapture logs;
    Load();
    // A saved level past its curve's maximum is brought back to the maximum (and logged).
    const int processingMax = automat.Curves().processing->MaxLevel();
    EXPECT_EQ(std::tie(automat.ProfitLevel, automat.StandsLevel, automat.ProcessingLevel), std::make_tuple(7, 2, processingMax));
    EXPECT_TRUE(logs.Contains("ProcessingLevel: 250 is out of range"));
    EXPECT_EQ(entrance.ProfitLevel, 3);
    // The entrance has no curves here, so there is no maximum to bring the 9 back to and it is
    // kept as saved.
    EXPECT_EQ(entrance.StandsLevel, 9);
    EXPECT_EQ(entrance.ProcessingLevels, (std::vector<int>{4, 5, 6, 1, 1}));  // padded to five stands
    EXPECT_TRUE(entrance.IsBought);  // its record has no bought flag: bought again at every load
    EXPECT_EQ(std::tie(lift.StandsLevel, lift.ProcessingLevel, lift.LiftSpeedLevel, lift.LiftSlotsLevel),
              std::make_tuple(2, 3, 4, 5));
    EXPECT_EQ(std::tie(toilets.ProcessingLevel, toilets.StandsLevel, toilets.QueueLevel), std::make_tuple(2, 3, 4));
    EXPECT_TRUE(lift.IsBought && toilets.IsBought && slalom.IsBought);
    EXPECT_FALSE(broken.IsBought);  // unreadable: reported, constructor values kept
    EXPECT_EQ(broken.ProfitLevel, 1);
    EXPECT_TRUE(logs.Contains(broken.data->Guid));

    // Seven entries are written to the section so that the trip through saving and restoring has
    // something to trim.
    entrance.ProcessingLevels = {2, 2, 2, 2, 2, 2, 2};
    EventsController::TriggerEvent(SaveControllerEvent::PrepareSaveData);
    const DataObject* stored = save.CurrentData->Find(automat.data->Guid);
    ASSERT_NE(stored, nullptr);
    // The text comparison fixes the order of the keys as well. The processing level is saved as
    // the corrected maximum, not as the 250 that was read.
    EXPECT_EQ(stored->Value.dump(),
              fmt::format(R"({{"IsBought":true,"ProfitLevel":7,"StandsLevel":2,"ProcessingLevel":{}}})", processingMax));
    // The slalom's record holds the bought flag alone, as it has no levels to keep.
    EXPECT_EQ(save.CurrentData->Find(slalom.data->Guid)->Value.dump(), R"({"IsBought":true})");
    SectionParkEntranceSaveData back;
    ASSERT_TRUE(save.TryGetData(entrance.data->Guid, back));
    back.RestoreMemento(entrance);
    EXPECT_EQ(entrance.ProcessingLevels.size(), 5u);  // trimmed to five stands
}

}  // namespace

namespace {

TEST_F(SectionsControllerTest, AServiceRunsForTheProcessingTimeAnUpgradeChangesAtOnce) {
    auto& automat = AddSection<SectionUniversal>(cat.Universal(SectionType::Automat, 10, 2, 3, true));
    Load();
    std::vector<std::string> log;
    // The listeners refer to the local log, so they must not fire after the test body; the
    // fixture's TearDown removes them before the world goes away.
    EventsController::RegisterListener(ProgressableStateEvent::Started, Listener(&log, [&](const Payload&) { log.push_back("started"); }));
    EventsController::RegisterListener(ProgressableStateEvent::Completed,
                                       Listener(&log, [&](const Payload&) { log.push_back("completed"); }));
    ProgressableObjective& point = *automat.ProgressableObjectives[0];
    auto& client = Client();
    // Becoming the current agent starts the service even though the client never joined the queue.
    point.SetCurrentAgent(&client);
    EXPECT_TRUE(point.IsBusy(&client) && point.IsProgressing(&client));
    EXPECT_EQ(point.ProgressMaxValue, 2.0f);
    world.RunFor(1.0, 0.1f);
    ASSERT_TRUE(sections->UpgradeProcessingLevel(automat));  // 2 s → 2/1.05 s, for this service too
    EXPECT_FLOAT_EQ(point.ProgressMaxValue, 2.0f / 1.05f);
    // The upgrade shortens the total but keeps the progress already made, here about 1 s.
    EXPECT_GT(point.ProgressValue, 0.9f);
    world.RunFor(0.8, 0.1f);
    // After 1.8 s the new total of about 1.905 s is not reached yet; the 0.3 s that follow go past
    // it.
    EXPECT_TRUE(point.IsBusy());
    world.RunFor(0.3, 0.1f);  // it ends on the first frame at which the total is reached
    EXPECT_FALSE(point.IsBusy());
    point.StopProgress(&client);  // ended already: ignored
    // A single completed entry shows that stopping a finished service does not report its end a
    // second time.
    EXPECT_EQ(log, (std::vector<std::string>{"started", "completed"}));
}

}  // namespace
