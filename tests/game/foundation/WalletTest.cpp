/*
 * Exercises the money and diamond balances of a game controller: payments, limits, events, play
 * time and the save record. The fixture puts one controller into a bare world and listens to three
 * of its events, which are appended to one list in the order they arrive, so tests can compare
 * both the balances and the exact sequence of notifications. Tests that care only about later
 * events clear the list after preparing the balances.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "TestSupport.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"

using namespace slopeside;

namespace {

class WalletTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Time::Reset();
        EventsController::ClearForTesting();
        // The world owns the controller; the fixture only borrows the pointer. Clearing the
        // registry has to come before this and before the registrations below, since it would
        // remove those as well.
        game = &world.CreateObject("Game").AddComponent<GameController>();
        EventsController::RegisterListener(GameControllerEvent::MoneyValueChanged, Listener(&tags[0], [this](const Payload& p) {
            // The flag given to AddMoney arrives as the event's payload, and the recorded name
            // tells the two cases apart.
            events.push_back(p.Get<bool>() ? "money+punch" : "money");
        }));
        EventsController::RegisterListener(GameControllerEvent::DiamondsValueChanged, Listener(&tags[1], [this](const Payload&) {
            events.push_back("diamonds");
        }));
        EventsController::RegisterListener(GameControllerEvent::GameReseted, Listener(&tags[2], [this](const Payload&) {
            events.push_back("reset");
        }));
    }
    void TearDown() override { EventsController::ClearForTesting(); }
    eng::World world;
    GameController* game = nullptr;
    std::vector<std::string> events;
    // Three separate addresses, one as the owner of each listener.
    int tags[3] = {};
};

TEST_F(WalletTest, FreshWalletDefaults) {
    EXPECT_EQ(game->Money, 0.0);
    EXPECT_EQ(game->Diamonds, 0.0);
    EXPECT_EQ(game->TotalEarnedMoney, 0.0);
    EXPECT_FALSE(game->IsClaimedRateUsReward);
    EXPECT_TRUE(game->IsRateViewAvailable);
}

TEST_F(WalletTest, MoneyFlowsAndEvents) {
    game->AddMoney(5, false);
    game->AddMoney(10, true);
    EXPECT_EQ(game->TotalEarnedMoney, 15.0);
    // Holding exactly the asked amount is enough: 15 passes and 15.01 does not.
    EXPECT_TRUE(game->HasMoney(15));
    EXPECT_FALSE(game->HasMoney(15.01));
    game->RemoveMoney(100);  // more than held: exactly 0, lifetime total untouched
    EXPECT_EQ(game->Money, 0.0);
    EXPECT_EQ(game->TotalEarnedMoney, 15.0);
    game->AddDiamonds(3, false);
    EXPECT_EQ(game->TotalEarnedMoney, 15.0);
    // The removal that was cut off at 0 still raises one ordinary money event.
    EXPECT_EQ(events, (std::vector<std::string>{"money", "money+punch", "money", "diamonds"}));
}

TEST_F(WalletTest, DiamondPayments) {
    game->AddDiamonds(7, false);
    // A payment is all or nothing: 7.5 against 7 held takes nothing, while exactly 7 empties the
    // balance.
    EXPECT_FALSE(game->TryPayDiamonds(7.5));
    EXPECT_EQ(game->Diamonds, 7.0);
    EXPECT_TRUE(game->TryPayDiamonds(7));
    EXPECT_EQ(game->Diamonds, 0.0);
    game->RemoveDiamonds(1);
    EXPECT_EQ(game->Diamonds, 0.0);
}

TEST_F(WalletTest, ForceSetMoneyCountOnlyRaisesAndIsExactForLargeAmounts) {
    // Single precision would round this to 123456792, since its steps are 8 wide at this size; a
    // double keeps the quarter.
    game->AddMoney(123456789.25, false);
    game->ForceSetMoneyCount(2e7);  // below what is held: unchanged
    EXPECT_EQ(game->Money, 123456789.25);
    game->ForceSetMoneyCount(987654321.75);
    EXPECT_EQ(game->Money, 987654321.75);
    // Raising the balance this way does not count as earned money.
    EXPECT_EQ(game->TotalEarnedMoney, 123456789.25);
}

TEST_F(WalletTest, RefusesNonFiniteAndNegativeAmounts) {
    testing_support::LogCapture logs;
    game->AddMoney(10, false);
    // Forgets the event of the valid 10, so that any event from the refused calls shows up below.
    events.clear();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0}) {
        game->AddMoney(bad, false);
        game->RemoveMoney(bad);
        game->AddDiamonds(bad, false);
        EXPECT_FALSE(game->TryPayDiamonds(bad));
        // Without a check, infinity would pass as a higher amount here, just as removing -1 above
        // would add money.
        game->ForceSetMoneyCount(bad);
    }
    EXPECT_EQ(game->Money, 10.0);
    EXPECT_EQ(game->TotalEarnedMoney, 10.0);
    EXPECT_EQ(game->Diamonds, 0.0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(logs.errors.empty());
}

TEST_F(WalletTest, ResetEmptiesMoneyOnlyAndRaisesResetAfterMoneyChange) {
    game->AddMoney(50, false);
    game->AddDiamonds(4, false);
    game->PlayTime = 12.5;
    events.clear();
    game->ResetGame();
    EXPECT_EQ(game->Money, 0.0);
    EXPECT_EQ(game->Diamonds, 4.0);
    // The lifetime total, the diamonds and the play time all stay; only the spendable money goes.
    EXPECT_EQ(game->TotalEarnedMoney, 50.0);
    EXPECT_EQ(game->PlayTime, 12.5);
    EXPECT_EQ(events, (std::vector<std::string>{"money", "reset"}));
}

TEST_F(WalletTest, PlayTimeAdvancesWithScaledTimeInDoublePrecision) {
    // That is 525600 s, where neighbouring floats are 0.0625 apart. A step of 1/60 would be
    // rounded away, and the doubled step of 0.0333 used below would be rounded up to 0.0625,
    // giving 3.75 s instead of 2.
    game->PlayTime = 146.0 * 3600.0;  // where a single-precision sum stops moving at 1/60 s steps
    world.Step(1.0f / 60.0f);  // Start
    // Read after the first frame, so only the 60 measured steps count: 60 times 1/60 at double
    // speed is 2 s.
    const double before = game->PlayTime;
    eng::Time::SetTimeScale(2.0f);
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f);
    eng::Time::SetTimeScale(1.0f);
    EXPECT_NEAR(game->PlayTime - before, 2.0, 1e-3);
}

TEST_F(WalletTest, SaveRecordRoundTripAndOutOfRangeValues) {
    game->AddMoney(1e15 + 0.5, false);
    game->AddDiamonds(42, false);
    game->IsRateViewAvailable = false;
    game->PlayTime = 3600.125;
    GameController::GameControllerSaveData record;
    record.CreateMemento(*game);
    const nlohmann::ordered_json j = record;
    // Fields by name in declaration order; numbers read back exactly from the text.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"Money", "TotalEarnedMoney", "Diamonds", "IsClaimedRateUsReward",
                                              "IsRateViewAvailable", "PlayTime"}));
    // Goes through the written text, because the number must survive printing and parsing. The
    // half is exact in a double, whose steps are 0.125 at this size.
    EXPECT_EQ(nlohmann::ordered_json::parse(j.dump())["Money"].get<double>(), 1e15 + 0.5);
    // A second controller with default values, so whatever matches afterwards came from the
    // record.
    GameController& other = world.CreateObject("Other").AddComponent<GameController>();
    j.get<GameController::GameControllerSaveData>().RestoreMemento(other);
    EXPECT_EQ(other.Money, game->Money);
    EXPECT_EQ(other.PlayTime, 3600.125);
    EXPECT_FALSE(other.IsRateViewAvailable);

    testing_support::LogCapture logs;
    // A negative amount becomes 0 with a log entry that names the field, and the valid diamonds
    // beside it are still taken. The fields left out of this text are no error.
    auto bad = nlohmann::ordered_json::parse(R"({"Money":-5,"Diamonds":3})");
    bad.get<GameController::GameControllerSaveData>().RestoreMemento(other);
    EXPECT_EQ(other.Money, 0.0);
    EXPECT_EQ(other.Diamonds, 3.0);
    EXPECT_TRUE(logs.Contains("Money"));
    // A wrong type fails while the record is being read, before any controller is touched.
    EXPECT_THROW(nlohmann::ordered_json::parse(R"({"Money":"lots"})").get<GameController::GameControllerSaveData>(),
                 std::exception);
}

}  // namespace
