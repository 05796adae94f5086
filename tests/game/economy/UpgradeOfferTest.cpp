#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionUniversal.h"
#include "game/economy/UpgradeOffer.h"

using namespace economy_test;

namespace {

class UpgradeOfferTest : public EconomyTest {
protected:
    // An automat (owned, profit upgrade 100 × 1.1^(L−1), up to level 10) and a bar after it
    // in the build order (not owned, price 50).
    void Build() {
        automat = &AddSection<SectionUniversal>(cat.Universal(SectionType::Automat, 10, 10, 3, true));
        bar = &AddSection<SectionUniversal>(cat.Universal(SectionType::Bar, 10, 10, 3, false));
        Load();
    }
    SectionUniversal* automat = nullptr;
    SectionUniversal* bar = nullptr;
};

TEST_F(UpgradeOfferTest, TwoPressesInOneFrameBuyOnlyWhatTheWalletPaysFor) {
    Build();
    UpgradeOffer profit(OfferKind::Profit, automat);
    ASSERT_DOUBLE_EQ(profit.Price(), 100.0);

    wallet->Money = 150.0;  // one level, not two (the second costs 110)
    EXPECT_TRUE(profit.Available());
    EXPECT_TRUE(profit.Buy());
    EXPECT_FALSE(profit.Buy());
    EXPECT_EQ(automat->ProfitLevel, 2);
    EXPECT_DOUBLE_EQ(wallet->Money, 50.0);
    EXPECT_DOUBLE_EQ(profit.Price(), 110.0);  // the press refreshed the shown price
    EXPECT_FALSE(profit.Available());

    // Exactly the shown price buys, and leaves nothing.
    wallet->Money = profit.Price();
    EXPECT_TRUE(profit.Buy());
    EXPECT_EQ(wallet->Money, 0.0);
    EXPECT_EQ(automat->ProfitLevel, 3);
}

TEST_F(UpgradeOfferTest, APressThatCannotBuyChangesNothing) {
    Build();
    UpgradeOffer profit(OfferKind::Profit, automat);

    wallet->Money = 99.0;  // not enough
    EXPECT_FALSE(profit.Buy());
    EXPECT_EQ(automat->ProfitLevel, 1);
    EXPECT_EQ(wallet->Money, 99.0);

    // The level moved since the panel's refresh: the shown price is not this level's, so the
    // press only refreshes.
    wallet->Money = 1e9;
    ASSERT_TRUE(sections->UpgradeProfitsLevel(*automat));
    EXPECT_FALSE(profit.Buy());
    EXPECT_EQ(automat->ProfitLevel, 2);
    EXPECT_EQ(wallet->Money, 1e9);
    EXPECT_DOUBLE_EQ(profit.Price(), 110.0);

    // At the maximum: disabled, and a press pays nothing.
    automat->ProfitLevel = 10;
    profit.Refresh();
    EXPECT_TRUE(profit.AtMax());
    EXPECT_FALSE(profit.Available());
    EXPECT_FALSE(profit.Buy());
    EXPECT_EQ(automat->ProfitLevel, 10);
    EXPECT_EQ(wallet->Money, 1e9);

    // A section that is gone, and an offer of nothing.
    UpgradeOffer none;
    EXPECT_FALSE(none.Available());
    EXPECT_FALSE(none.Buy());
    EXPECT_EQ(wallet->Money, 1e9);
}

TEST_F(UpgradeOfferTest, ABuildRowBuysOnceAndOnlyAfterThePreviousSection) {
    auto& toilets = AddSection<SectionToiToi>(cat.Section(
        SectionType::ToiToi, {&cat.Processing(10), &cat.Stands(4), &cat.Add<UpgradeToiToiQueueData>()}, false, 120.0));
    Build();  // order: toilets, automat, bar
    wallet->Money = 1000.0;

    UpgradeOffer row(OfferKind::BuySection, bar);
    EXPECT_TRUE(row.Available());
    EXPECT_TRUE(row.Buy());
    EXPECT_FALSE(row.Buy());  // bought: the second press of the frame pays nothing
    EXPECT_TRUE(bar->IsBought);
    EXPECT_DOUBLE_EQ(wallet->Money, 950.0);
    EXPECT_TRUE(row.AtMax());

    // The automat's row: the toilets before it are not owned.
    automat->IsBought = false;
    UpgradeOffer automatRow(OfferKind::BuySection, automat);
    EXPECT_FALSE(automatRow.Available());
    EXPECT_FALSE(automatRow.Buy());
    EXPECT_EQ(wallet->Money, 950.0);
    automat->IsBought = true;

    // The toilets' stands button buys them at their price; their processing and queue wait
    // for that.
    UpgradeOffer stands(OfferKind::ToiToiStands, &toilets);
    UpgradeOffer processing(OfferKind::ToiToiProcessing, &toilets);
    UpgradeOffer queue(OfferKind::ToiToiQueue, &toilets);
    EXPECT_DOUBLE_EQ(stands.Price(), 120.0);
    EXPECT_FALSE(processing.Available());
    EXPECT_FALSE(queue.Buy());
    EXPECT_TRUE(stands.Buy());
    EXPECT_TRUE(toilets.IsBought);
    EXPECT_EQ(toilets.StandsLevel, 1);
    EXPECT_DOUBLE_EQ(wallet->Money, 830.0);
    EXPECT_DOUBLE_EQ(stands.Price(), 100.0);  // now the second cabin
    EXPECT_TRUE(stands.Buy());
    EXPECT_EQ(toilets.StandsLevel, 2);
    processing.Refresh();
    EXPECT_TRUE(processing.Available());
}

TEST_F(UpgradeOfferTest, ParkingButtonsPayTheShownPriceOnce) {
    ParkingData data;
    auto& p = world.CreateObject("Parking").AddComponent<Parking>();
    p.data = &data;
    world.CreateObject("ParkingController").AddComponent<ParkingController>().parking = &p;
    wallet->Money = 5.0;  // advertising 1 → 2 costs 2, 2 → 3 costs 4
    UpgradeOffer advertising(OfferKind::ParkingAdvertising, nullptr);
    EXPECT_TRUE(advertising.Buy());
    EXPECT_FALSE(advertising.Buy());
    EXPECT_EQ(p.AdvertisingLevel, 2);
    EXPECT_DOUBLE_EQ(wallet->Money, 3.0);

    p.Level = 5;  // five prices: the last spaces level
    UpgradeOffer spaces(OfferKind::ParkingSpaces, nullptr);
    EXPECT_TRUE(spaces.AtMax());
    EXPECT_FALSE(spaces.Buy());
    EXPECT_DOUBLE_EQ(wallet->Money, 3.0);
}

}  // namespace
