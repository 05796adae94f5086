// The purchase panels on the small test economy: what opens them, what their rows show and
// that every handler buys only what the wallet pays for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"
#include "game/GameHost.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionParkEntrance.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionUniversal.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"
#include "game/ui/BuildSectionView.h"
#include "game/ui/CanvasController.h"
#include "game/ui/StatsView.h"
#include "game/ui/UpgradeSectionViews.h"
#include "game/ui/UpgradeViewItems.h"
#include "game/ui/WorldTap.h"

using namespace slopeside;

namespace {

class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventsController::ClearForTesting();
        LaunchOptions o;
        o.contentDir = testing_support::SourceDir() / "tests/scenarios/fixtures/economy";
        o.dataDir = data.path();
        host = std::make_unique<GameHost>(o);
        host->RunFor(2.0);
        wallet = GameController::Instance();
        sections = SectionsController::Instance();
        ASSERT_TRUE(wallet && sections && CanvasController::Instance());
        wallet->Money = 0.0;
    }
    void TearDown() override {
        host->Quit();
        EventsController::ClearForTesting();
    }

    void Tap(const std::string& name) { ASSERT_EQ(TapWorldObject(host->world(), name), WorldTapResult::Raised) << name; }
    eng::Button& ButtonAt(const std::string& path) {
        eng::SceneObject* o = eng::UiInput::FindByPath(host->world(), path);
        eng::Button* b = o ? o->GetComponent<eng::Button>() : nullptr;
        EXPECT_NE(b, nullptr) << path;
        return *b;
    }
    std::string TextAt(const std::string& path) {
        eng::SceneObject* o = eng::UiInput::FindByPath(host->world(), path);
        eng::Text* t = o ? o->GetComponent<eng::Text>() : nullptr;
        return t ? t->value() : "<no text at " + path + ">";
    }
    bool Active(const std::string& path) {
        eng::SceneObject* o = eng::UiInput::FindByPath(host->world(), path);
        return o && o->activeInHierarchy();
    }
    template <class T> T* View() { return CanvasController::Instance()->GetView<T>(); }
    template <class T> T& Section(SectionType type) { return *sections->GetSectionByType<T>(type); }

    testing_support::TempDir data;
    std::unique_ptr<GameHost> host;
    GameController* wallet = nullptr;
    SectionsController* sections = nullptr;
};

TEST_F(PanelsTest, TheUniversalPanelSellsTheTappedSectionsUpgradesOnceForTheShownPrice) {
    auto* panel = View<UpgradeSectionUniversalView>();
    ASSERT_NE(panel, nullptr);
    Tap("Bar");  // not bought: the universal panel does not open
    EXPECT_FALSE(panel->IsVisible());

    Tap("Automat");
    ASSERT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->Section(), &Section<SectionUniversal>(SectionType::Automat));
    auto& profit = ButtonAt("UpgradeSectionUniversalView/ProfitItem/UpgradeButton");
    EXPECT_FALSE(profit.interactable);  // nothing in the wallet

    // Money for one level (10; the next costs 20): the handler itself re-checks, so two clicks
    // that bypass the pointer's checks still buy one level and pay once.
    wallet->Money = 15.0;
    host->RunFor(0.1);  // the buttons follow the wallet at the physics steps
    EXPECT_TRUE(profit.interactable);
    profit.InvokeClick();
    profit.InvokeClick();
    EXPECT_EQ(Section<SectionUniversal>(SectionType::Automat).ProfitLevel, 2);
    EXPECT_DOUBLE_EQ(wallet->Money, 5.0);
    EXPECT_FALSE(profit.interactable);
    EXPECT_EQ(TextAt("UpgradeSectionUniversalView/Figures/Level/Value"), "2");
    EXPECT_NE(TextAt("UpgradeSectionUniversalView/ProfitItem/UpgradeButton/Price").find(" 20</size>"), std::string::npos);

    // At the last profit level: "LevelMax", no next-milestone bar, and a press pays nothing.
    Section<SectionUniversal>(SectionType::Automat).ProfitLevel = 10;
    wallet->Money = 1e6;
    panel->Refresh();
    EXPECT_EQ(TextAt("UpgradeSectionUniversalView/ProfitItem/UpgradeButton/Price"), "LevelMax");
    EXPECT_FALSE(Active("UpgradeSectionUniversalView/NextBonus"));
    // Its range is empty (from the last milestone to the last): full, not NaN.
    const auto* bar = eng::UiInput::FindByPath(host->world(), "UpgradeSectionUniversalView/NextBonus/Bar")->GetComponent<eng::ProgressBar>();
    EXPECT_EQ(bar->currentNormalizedValue, 1.0f);
    profit.InvokeClick();
    EXPECT_EQ(wallet->Money, 1e6);
    EXPECT_FALSE(profit.interactable);
}

TEST_F(PanelsTest, TheToiletsPanelOpensUnboughtAndBuysThemWithItsStandsButton) {
    auto& toilets = Section<SectionToiToi>(SectionType::ToiToi);
    Tap("ToiToi");
    ASSERT_TRUE(View<UpgradeSectionToiToiView>()->IsVisible());
    EXPECT_NE(TextAt("UpgradeSectionToiToiView/StandsItem/UpgradeButton/Price").find(" 60</size>"), std::string::npos);
    wallet->Money = 100.0;
    View<UpgradeSectionToiToiView>()->Refresh();
    EXPECT_FALSE(ButtonAt("UpgradeSectionToiToiView/ProcessingItem/UpgradeButton").interactable);  // not bought yet
    EXPECT_EQ(eng::UiInput::Tap(ButtonAt("UpgradeSectionToiToiView/StandsItem/UpgradeButton")), eng::PointerBlock::None);
    EXPECT_TRUE(toilets.IsBought);
    EXPECT_DOUBLE_EQ(wallet->Money, 40.0);
    EXPECT_TRUE(ButtonAt("UpgradeSectionToiToiView/ProcessingItem/UpgradeButton").interactable);  // 15 now affordable
}

TEST_F(PanelsTest, TheEntranceShowsOneNumberedRowPerStandInUse) {
    Tap("ParkEntrance");
    auto* panel = View<UpgradeSectionParkEntranceView>();
    ASSERT_TRUE(panel->IsVisible());
    ASSERT_EQ(panel->StandItems().size(), 2u);  // the stands curve has two levels
    EXPECT_TRUE(Active("UpgradeSectionParkEntranceView/Stand_1"));
    EXPECT_FALSE(Active("UpgradeSectionParkEntranceView/Stand_2"));
    EXPECT_EQ(TextAt("UpgradeSectionParkEntranceView/Stand_1/Index"), "1");
    wallet->Money = 100.0;
    panel->Refresh();
    eng::UiInput::Tap(ButtonAt("UpgradeSectionParkEntranceView/AddStandItem/UpgradeButton"));
    EXPECT_EQ(Section<SectionParkEntrance>(SectionType::ParkEntrance).StandsLevel, 2);
    EXPECT_TRUE(Active("UpgradeSectionParkEntranceView/Stand_2"));
    EXPECT_EQ(TextAt("UpgradeSectionParkEntranceView/Stand_2/Index"), "2");
    EXPECT_EQ(wallet->Money, 0.0);
}

TEST_F(PanelsTest, TheBuildPanelSellsEachSectionOnceAndOnlyAfterTheOneBefore) {
    auto* panel = View<BuildSectionView>();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Items().size(), 1u);  // only the bar is shown in the test economy's build panel
    BuildSectionViewItem* bar = panel->GetItemBySectionType(SectionType::Bar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(panel->GetItemBySectionType(SectionType::Slalom), nullptr);
    Tap("Office");
    ASSERT_TRUE(panel->IsVisible());

    wallet->Money = 1000.0;
    panel->RefreshRows();
    EXPECT_TRUE(bar->BuildButton()->interactable);  // the automat before it is owned
    bar->BuildButton()->InvokeClick();
    bar->BuildButton()->InvokeClick();  // a second click in the same frame pays nothing
    EXPECT_TRUE(Section<SectionUniversal>(SectionType::Bar).IsBought);
    EXPECT_DOUBLE_EQ(wallet->Money, 750.0);
    EXPECT_FALSE(Active("BuildSectionView/Bar/BuildButton"));
    EXPECT_TRUE(Active("BuildSectionView/Bar/Bought"));

    // Moving on to the next resort drops the rows; its level brings one new row per section.
    EventsController::TriggerEvent(GameControllerEvent::GameReseted);
    EXPECT_TRUE(panel->Items().empty());
    EventsController::TriggerEvent(SceneEvent::PostEverythingLoaded);
    EventsController::TriggerEvent(SceneEvent::PostEverythingLoaded);
    host->Step();
    EXPECT_EQ(panel->Items().size(), 1u);
    EXPECT_EQ(host->world().FindAll<BuildSectionViewItem>(true).size(), 1u);
}

TEST_F(PanelsTest, StatisticsListOnlyBoughtSectionsAndTheParkingCounterShowsFreePlaces) {
    auto* stats = View<StatsView>();
    ASSERT_NE(stats, nullptr);
    ASSERT_FALSE(stats->Items().empty());
    stats->RefreshRows();
    for (const auto& row : stats->Items()) {
        const SectionBase* s = row->Section();
        EXPECT_EQ(row->gameObject().activeSelf(), s->IsBought) << SectionTypeName(s->Type());
    }
    ASSERT_TRUE(sections->BuySection(Section<SectionUniversal>(SectionType::Bar)));
    stats->RefreshRows();
    EXPECT_TRUE(Active("StatsView/Bar"));

    // The counter over the current parking level follows the free places.
    host->RunFor(0.1);
    auto* level = host->world().FindAll<ParkingLevel>().front();
    ASSERT_TRUE(level->counterText);
    EXPECT_EQ(level->counterText->value(), std::to_string(ParkingController::Instance()->GetFreeParkingSlots()));
}

TEST(OccupancyColorTest, QueuesAgainstWhatIsServedChooseTheColour) {
    const eng::Vec4 low{0, 0, 1, 1}, medium{1, 0.5f, 0, 1}, high{1, 0, 0, 1};
    struct Case {
        double value, maximum;
        const eng::Vec4* color;
    } cases[] = {
        {7, 10, &medium}, {10, 10, &high}, {12, 10, &high}, {9, 10, &medium},  // exactly 0.9 is still medium
        {6, 10, &low},    {0, 0, &low},    {3, 0, &high},
    };
    for (const auto& k : cases) EXPECT_EQ(OccupancyColor(k.value, k.maximum, low, medium, high), *k.color) << k.value << "/" << k.maximum;
}

}  // namespace
