#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/platform/Application.h"
#include "engine/platform/Url.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"
#include "game/GameHost.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"
#include "game/services/SettingsController.h"
#include "game/services/SettingsViews.h"
#include "game/tutorial/TutorialController.h"
#include "game/ui/CanvasController.h"
#include "engine/input/Input.h"

using namespace slopeside;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventsController::ClearForTesting();
        eng::Url::SetOpener([this](const std::string& u) {
            opened.push_back(u);
            return true;
        });
        eng::Application::quitRequested = false;
    }
    void TearDown() override {
        host.reset();
        eng::Url::SetOpener(nullptr);
        eng::Application::quitRequested = false;
        EventsController::ClearForTesting();
    }
    void Launch() {
        host.reset();
        EventsController::ClearForTesting();
        for (auto e : {SettingsControllerEventType::SettingsLoaded, SettingsControllerEventType::SoundsStateChanged})
            EventsController::RegisterListener(e, Listener(&tag, [this, e](const Payload& p) {
                events.push_back(e == SettingsControllerEventType::SettingsLoaded ? "loaded"
                                                                                   : std::string("sounds ") + (p.Get<bool>() ? "on" : "off"));
            }));
        LaunchOptions o;
        o.contentDir = testing_support::SourceDir() / "content";
        o.dataDir = data.path();
        host = std::make_unique<GameHost>(o);
        host->RunFor(3.0);
    }
    eng::PointerBlock Press(const std::string& path) {
        eng::SceneObject* o = eng::UiInput::FindByPath(host->world(), path);
        EXPECT_NE(o, nullptr) << path;
        auto* b = o ? o->GetComponent<eng::Button>() : nullptr;
        return b ? eng::UiInput::Tap(*b) : eng::PointerBlock::Inactive;
    }
    BaseView* View(const std::string& name) { return CanvasController::Instance()->GetView(name); }
    void Escape() {
        eng::Input::QueueKeyDown(eng::Key::Escape);
        host->RunFor(0.6);
    }

    testing_support::TempDir data;
    std::unique_ptr<GameHost> host;
    std::vector<std::string> opened;
    std::vector<std::string> events;
    int tag = 0;
};

TEST_F(SettingsTest, TheSwitchesAreSavedAndComeBackWithTheirEvents) {
    Launch();
    EXPECT_EQ(events, (std::vector<std::string>{"loaded"}));  // a new game: everything on, loaded all the same
    ASSERT_EQ(Press("BottomView/SettingsButton"), eng::PointerBlock::None);
    host->RunFor(0.6);
    ASSERT_TRUE(View("SettingsView")->IsVisible());
    EXPECT_FALSE(eng::UiInput::FindByPath(host->world(), "SettingsView/SoundsButton/Off")->activeSelf());
    Press("SettingsView/SoundsButton");
    Press("SettingsView/VibrationsButton");
    host->RunFor(0.1);
    EXPECT_FALSE(SettingsController::Instance()->SoundsEnabled());
    EXPECT_TRUE(eng::UiInput::FindByPath(host->world(), "SettingsView/SoundsButton/Off")->activeSelf());
    host->Quit();

    events.clear();
    Launch();
    EXPECT_FALSE(SettingsController::Instance()->SoundsEnabled());
    EXPECT_TRUE(SettingsController::Instance()->NotificationsEnabled());
    EXPECT_FALSE(SettingsController::Instance()->VibrationsEnabled());
    EXPECT_EQ(events, (std::vector<std::string>{"sounds off", "loaded"}));

    Press("BottomView/SettingsButton");
    host->RunFor(0.6);
    Press("SettingsView/RateButton");
    Press("SettingsView/SupportButton");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://slopeside.example/store",
                                                "mailto:support@slopeside.example?subject=Slopeside%20support"}));
}

TEST_F(SettingsTest, TheRatingRewardPaysOnceHoweverOftenItIsPressed) {
    Launch();
    auto* view = static_cast<RateGameView*>(View("RateGameView"));
    ASSERT_NE(view, nullptr);
    GameController* g = GameController::Instance();
    const double before = g->Diamonds;
    view->Show();
    host->RunFor(0.6);
    EXPECT_TRUE(eng::UiInput::FindByPath(host->world(), "RateGameView/Reward")->activeSelf());
    EXPECT_EQ(eng::UiInput::FindByPath(host->world(), "RateGameView/RewardLabel")->GetComponent<eng::Text>()->value(),
              "30 diamonds");
    // Pressed again and again while it hides, and claimed from code too: one reward.
    Press("RateGameView/RateAndClaimButton");
    Press("RateGameView/RateAndClaimButton");
    Press("RateGameView/ClaimButton");
    EXPECT_FALSE(view->Claim());
    host->RunFor(2.0);
    EXPECT_DOUBLE_EQ(g->Diamonds, before + 30);
    EXPECT_TRUE(g->IsClaimedRateUsReward);
    EXPECT_FALSE(g->IsRateViewAvailable);
    EXPECT_EQ(opened.size(), 1u);
    // Shown again, it offers only the rating.
    view->Show();
    host->RunFor(0.6);
    EXPECT_FALSE(eng::UiInput::FindByPath(host->world(), "RateGameView/Reward")->activeSelf());
    EXPECT_TRUE(eng::UiInput::FindByPath(host->world(), "RateGameView/NoReward")->activeSelf());
    Press("RateGameView/ClaimButton");
    EXPECT_FALSE(view->Claim());
    host->RunFor(1.0);
    EXPECT_DOUBLE_EQ(g->Diamonds, before + 30);
}

TEST_F(SettingsTest, TheBackKeyClosesTheOpenViewElseOffersToQuit) {
    Launch();
    Press("BottomView/SettingsButton");
    host->RunFor(0.6);
    Escape();
    EXPECT_FALSE(View("SettingsView")->IsVisible());
    EXPECT_FALSE(View("ExitGameView")->IsVisible());
    Escape();
    ASSERT_TRUE(View("ExitGameView")->IsVisible());
    Escape();  // the back key on the dialog closes it
    EXPECT_FALSE(View("ExitGameView")->IsVisible());
    Escape();
    Press("ExitGameView/NoButton");
    host->RunFor(0.6);
    EXPECT_FALSE(View("ExitGameView")->IsVisible());
    EXPECT_FALSE(eng::Application::quitRequested);
    Escape();
    Press("ExitGameView/YesButton");
    EXPECT_TRUE(eng::Application::quitRequested);

    // During the tutorial, before the snow cannons are repaired, the back key does nothing.
    eng::Application::quitRequested = false;
    host->world().CreateObject("Tutorial").AddComponent<TutorialController>();
    host->RunFor(0.6);
    Press("BottomView/SettingsButton");
    host->RunFor(0.6);
    Escape();
    EXPECT_TRUE(View("SettingsView")->IsVisible());
    TutorialController::Instance()->completedSteps.push_back(TutorialStepType::RepairSnowCannons);
    Escape();
    EXPECT_FALSE(View("SettingsView")->IsVisible());
}

TEST(UrlTest, OnlyWholeWebAndMailLinksAreOpened) {
    for (const char* ok : {"https://example.org/app?id=1", "http://x.y", "mailto:a@b.c?subject=Hi"}) EXPECT_TRUE(eng::Url::IsOpenable(ok)) << ok;
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "https://a b", "https://x\n--help", "-v https://x",
                            "ftp://x"})
        EXPECT_FALSE(eng::Url::IsOpenable(bad)) << bad;
    EXPECT_EQ(SettingsView::SupportLink("help@x.org", "A & B?"), "mailto:help@x.org?subject=A%20%26%20B%3F");
    EXPECT_EQ(SettingsView::SupportLink("help@x.org?cc=evil@y", "s"), "");
}

}  // namespace
