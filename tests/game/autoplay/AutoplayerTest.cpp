/*
 * Launches a whole game, lets an Autoplayer play it and checks the purchases it logs against the
 * game's own wallet and sections. Both tests go through Launch, which returns a host that has
 * already run for two seconds, and then call Play with a length in seconds. Wallet and sections
 * are reached through Instance(), so they are read only after a launch. Prices, order and
 * remaining money must then agree with the purchase log.
 */
#include "game/autoplay/Autoplayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "game/GameHost.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"

using namespace slopeside;

namespace {

class AutoplayerTest : public ::testing::Test {
protected:
    void SetUp() override { EventsController::ClearForTesting(); }
    void TearDown() override { EventsController::ClearForTesting(); }

    static std::unique_ptr<GameHost> Launch(const std::filesystem::path& content, const std::filesystem::path& dataDir) {
        LaunchOptions o;
        o.contentDir = content;
        o.dataDir = dataDir;
        // The seed is fixed, so launches do not differ by it from one test run to the next.
        o.seed = 4;
        auto host = std::make_unique<GameHost>(o);
        host->RunFor(2.0);
        return host;
    }
    static std::vector<std::string> Names(const std::vector<AutoplayPurchase>& purchases) {
        std::vector<std::string> out;
        for (const auto& p : purchases) out.push_back(p.what);
        return out;
    }

    testing_support::TempDir data;
};

// The small economy fixture has no visitors: nothing earns, so only sections are worth buying;
// without a player nothing is bought.
TEST_F(AutoplayerTest, BuysTheNextSectionsInBuildOrderForTheirPriceAndNothingWithoutGain) {
    struct Case {
        AutoplayPolicy policy;
        double money;
        std::vector<std::string> bought;
        double left;
    };
    // The prices follow from the rows: 100 leaves 40, so the ToiToi costs 60, and 310 leaves 0, so
    // the bar costs 250. The None row keeps exactly 310, so the wallet starts empty.
    const Case cases[] = {
        {AutoplayPolicy::Greedy, 310.0, {"buy ToiToi", "buy Bar"}, 0.0},  // exactly both prices
        {AutoplayPolicy::Greedy, 100.0, {"buy ToiToi"}, 40.0},            // the bar must wait
        {AutoplayPolicy::None, 310.0, {}, 310.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        // SetUp runs once per test, not once per case, so each launch in the loop needs its own
        // clearing and its own data folder. With a shared folder, one case's save could reach the
        // next.
        EventsController::ClearForTesting();
        testing_support::TempDir fresh;
        auto host = Launch(testing_support::SourceDir() / "tests/scenarios/fixtures/economy", fresh.path());
        GameController& wallet = *GameController::Instance();
        wallet.AddMoney(c.money, false);
        Autoplayer player(c.policy);
        player.Play(*host, 3.0);
        EXPECT_EQ(Names(player.Purchases()), c.bought);
        EXPECT_DOUBLE_EQ(wallet.Money, c.left);
        for (const auto& p : player.Purchases())
            EXPECT_TRUE(SectionsController::Instance()->GetSectionByType(p.what == "buy Bar" ? SectionType::Bar : SectionType::ToiToi)->IsBought);
        EXPECT_EQ(player.NextSection() == nullptr, c.bought.size() == 2);
        host->Quit();
    }
}

// Ten minutes of the default game: every coin spent is a coin earned, sections come in the
// build order, and broken snow cannons are repaired for their reward.
TEST_F(AutoplayerTest, GreedyPlayOfTheDefaultGameSpendsOnlyWhatItEarned) {
    auto host = Launch(testing_support::SourceDir() / "content", data.path());
    const GameController& wallet = *GameController::Instance();
    // Baselines are taken after the launch, because its two seconds of play may already have moved
    // the wallet.
    const double money0 = wallet.Money;
    const double earned0 = wallet.TotalEarnedMoney;
    // Must be collected before Play, which changes IsBought.
    std::vector<std::string> expectedOrder;
    for (SectionBase* s : SectionsController::Instance()->SectionsSorted())
        if (!s->IsBought && s->Type() != SectionType::Slalom) expectedOrder.push_back("buy " + std::string(SectionTypeName(s->Type())));

    Autoplayer player(AutoplayPolicy::Greedy);
    double lowest = wallet.Money;
    // Sampled during play, since the final balance would not show a dip below zero.
    player.Play(*host, 600.0, [&] {
        lowest = std::min(lowest, wallet.Money);
        return true;
    });

    double spent = 0.0;
    std::vector<std::string> sectionsBought;
    double lastT = 0.0;
    for (const auto& p : player.Purchases()) {
        EXPECT_GT(p.price, 0.0) << p.what;
        EXPECT_GE(p.t, lastT);
        lastT = p.t;
        spent += p.price;
        if (p.what.rfind("buy ", 0) == 0) sectionsBought.push_back(p.what);
    }
    EXPECT_GT(player.Purchases().size(), sectionsBought.size()) << "no upgrade in ten minutes";
    ASSERT_FALSE(sectionsBought.empty());
    EXPECT_EQ(sectionsBought, std::vector<std::string>(expectedOrder.begin(), expectedOrder.begin() + static_cast<long>(sectionsBought.size())));
    // The tolerance grows with the sums added up: after spending 1000000 it is about 1.
    EXPECT_NEAR(wallet.Money, money0 + (wallet.TotalEarnedMoney - earned0) - spent, 1e-6 * (1.0 + spent));
    EXPECT_GE(lowest, 0.0);
    EXPECT_GT(player.CannonRepairs(), 0);
    EXPECT_GT(player.CannonRewards(), 0.0);
    host->Quit();
}

}  // namespace
