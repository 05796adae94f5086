/*
 * Builds a scene in code with a view manager, five views and an office object, then drives view
 * switches, the back key and button taps and checks what is visible and which input gets through.
 * A second fixture starts from an empty world and checks which object a tap by name reaches. Both
 * learn of world taps by listening on the static EventsController, so each unregisters in its
 * destructor. The clock is global too and is reset before either world is stepped.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/ClickableObjective.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/ui/BaseView.h"
#include "game/ui/CanvasController.h"
#include "game/ui/WorldTap.h"

using namespace slopeside;

namespace {

// A hide animation that ends only when the test says so.
struct ManualAnimation : eng::Component, IShowHideAnimation {
    // Holds the callback that ends a hide, and is empty when no hide is waiting.
    std::function<void()> pending;
    int shows = 0;
    void StartHideTween(std::function<void()> onCompleted) override { pending = std::move(onCompleted); }
    // Leaves pending alone, so a test can still finish an old hide after the view was shown again.
    void StartShowTween() override { ++shows; }
    // Takes the callback out before running it, so a hide started from inside the callback is
    // kept, and a second call does nothing. The explicit null is needed because a moved-from
    // std::function may still hold something.
    void Finish() {
        auto f = std::move(pending);
        pending = nullptr;
        if (f) f();
    }
};

class ViewManagerTest : public ::testing::Test {
protected:
    ViewManagerTest() {
        eng::Time::Reset();
        auto* scenes = new testing_support::CodeScenes();
        // The shared_ptr owns the scene source from here on; the raw pointer is used only to add
        // the scene.
        world.SetSceneSource(std::shared_ptr<eng::SceneSource>(scenes));
        scenes->Add("Setup", [](const auto& add) {
            auto manager = std::make_unique<eng::SceneObject>("ViewManager");
            manager->AddComponent<CanvasController>();
            add(std::move(manager));
            for (const char* name : {"PanelA", "PanelB", "DialogC", "TutorialHandView", "FullScreenD"}) {
                auto v = std::make_unique<eng::SceneObject>(name);
                v->AddComponent<eng::Canvas>();
                // PanelB is the view whose hide stays unfinished until the test calls Finish; the
                // others have no such animation and are gone as soon as they hide.
                if (std::string(name) == "PanelB") v->AddComponent<ManualAnimation>();
                if (std::string(name) == "FullScreenD") v->AddComponent<DisableCameraRendering>();
                v->AddComponent<BaseView>();
                v->CreateChild("Close").AddComponent<eng::Button>();
                add(std::move(v));
            }
            auto office = std::make_unique<eng::SceneObject>("Office");
            office->AddComponent<ClickableObjective>().type = ClickableObjective::ObjectiveType::Office;
            add(std::move(office));
        });
        world.LoadScene("Setup");
        world.Step(1.0f / 60.0f);
        cc = CanvasController::Instance();
        EventsController::RegisterListener(RaycastInputControllerEvent::OtherClickableObjectiveClicked, this,
                                           &ViewManagerTest::OnOffice);
    }
    // Must name the same event, object and method as the constructor, or the static controller
    // keeps a listener on a destroyed fixture.
    ~ViewManagerTest() override {
        EventsController::UnregisterListener(RaycastInputControllerEvent::OtherClickableObjectiveClicked, this,
                                             &ViewManagerTest::OnOffice);
    }
    void OnOffice(const Payload&) { ++officeTaps; }
    BaseView* View(const std::string& n) { return cc->GetView(n); }
    // Keeps the order of visibleViews, which is the order of opening: the last name is the one the
    // back key closes.
    std::vector<std::string> Visible() {
        std::vector<std::string> out;
        for (const auto& r : cc->visibleViews) out.push_back(r->ViewName());
        return out;
    }

    eng::World world;
    CanvasController* cc = nullptr;
    int officeTaps = 0;
};

TEST_F(ViewManagerTest, SwitcherOrderBackKeyAndBlocking) {
    ASSERT_NE(cc, nullptr);
    ASSERT_EQ(cc->views.size(), 5u);
    for (const auto& v : cc->views) EXPECT_FALSE(v->IsVisible()) << v->ViewName() << " is hidden in its first frame";
    EXPECT_FALSE(cc->IsAnyViewActive());

    // The tutorial hand never counts: not visible-listed, not blocking, world taps go through.
    View("TutorialHandView")->Show();
    EXPECT_TRUE(Visible().empty());
    EXPECT_FALSE(cc->IsAnyViewActive());
    EXPECT_EQ(TapWorldObject(world, "office"), WorldTapResult::Raised);
    EXPECT_EQ(officeTaps, 1);

    cc->ChangeViewTo("PanelA");
    cc->ChangeViewTo("PanelB");
    EXPECT_FALSE(View("PanelA")->IsVisible());
    // Leaving PanelA by the switcher both hides it and remembers it as the previous view.
    EXPECT_EQ(cc->previousView.Get(), View("PanelA"));
    EXPECT_EQ(cc->currentView.Get(), View("PanelB"));
    View("DialogC")->Show();  // opened beside the switcher's panel
    EXPECT_EQ(Visible(), (std::vector<std::string>{"PanelB", "DialogC"}));

    // A blocking view stops world taps.
    EXPECT_TRUE(cc->IsAnyViewActive());
    EXPECT_EQ(TapWorldObject(world, "Office"), WorldTapResult::Blocked);
    EXPECT_EQ(officeTaps, 1);
    // A blocking view is still open here, so an unknown name is reported as not found rather than
    // as blocked.
    EXPECT_EQ(TapWorldObject(world, "Nowhere"), WorldTapResult::NotFound);

    // The back key closes only the last opened view.
    EventsController::TriggerEvent(InputControllerEventType::ButtonEscape);
    EXPECT_FALSE(View("DialogC")->IsVisible());
    EXPECT_TRUE(View("PanelB")->IsVisible());
    EXPECT_EQ(Visible(), (std::vector<std::string>{"PanelB"}));

    // A missing view only hides the current one.
    cc->ChangeViewTo("NoSuchView");
    auto* anim = View("PanelB")->GetComponent<ManualAnimation>();
    // The hide has begun but its animation holds it open, so Finish has to run before the view can
    // be gone.
    ASSERT_TRUE(anim->pending);
    anim->Finish();
    EXPECT_FALSE(cc->IsAnyViewActive());
    EXPECT_EQ(cc->currentView.Get(), nullptr);
    // Shown at the start, the hand was left alone by the switches and by the back key.
    EXPECT_TRUE(View("TutorialHandView")->IsVisible());
}

TEST_F(ViewManagerTest, AFullScreenViewSwitchesTheWorldCameraOffWhileShown) {
    BaseView* d = View("FullScreenD");
    // A precondition: had the camera been off already, the next check would prove nothing.
    ASSERT_TRUE(WorldCamera::RenderingEnabled());
    d->Show();
    EXPECT_FALSE(WorldCamera::RenderingEnabled());
    EventsController::TriggerEvent(InputControllerEventType::ButtonEscape);
    EXPECT_FALSE(d->IsVisible());
    EXPECT_TRUE(WorldCamera::RenderingEnabled());
}

TEST_F(ViewManagerTest, AHidingViewTakesNoInputAndShowingItAgainCancelsTheHide) {
    BaseView* b = View("PanelB");
    auto* anim = b->GetComponent<ManualAnimation>();
    eng::Button* close = b->gameObject().FindChild("Close")->GetComponent<eng::Button>();
    int clicks = 0;
    // Counts and hides in one listener, so a single tap starts the hide and any tap that slips
    // through during it shows up in clicks.
    close->AddListener([&] {
        ++clicks;
        b->Hide();
    });
    b->Show();
    EXPECT_EQ(eng::UiInput::Tap(*close), eng::PointerBlock::None);
    EXPECT_EQ(clicks, 1);
    // Still drawn while its hide animation runs, but a second press does nothing.
    EXPECT_TRUE(b->IsVisible());
    // The reason is InputOff while the hide runs and becomes CanvasHidden only once it has ended,
    // as the last check shows.
    EXPECT_EQ(eng::UiInput::Tap(*close), eng::PointerBlock::InputOff);
    EXPECT_EQ(eng::UiInput::FindByPath(world, "PanelB/Close"), &close->gameObject());
    EXPECT_EQ(clicks, 1);

    b->Show();  // before the animation ends
    // Runs the callback of the hide begun by the first tap. The Show in between has cancelled that
    // hide, so the late callback must not close the view.
    anim->Finish();
    EXPECT_TRUE(b->IsVisible());
    EXPECT_EQ(eng::UiInput::Tap(*close), eng::PointerBlock::None);
    EXPECT_EQ(clicks, 2);
    // The second tap began a new hide, and with no Show after it this callback does close the
    // view.
    anim->Finish();
    EXPECT_FALSE(b->IsVisible());
    EXPECT_EQ(eng::UiInput::Tap(*close), eng::PointerBlock::CanvasHidden);
}

}  // namespace

namespace {

class WorldTapTest : public ::testing::Test {
protected:
    WorldTapTest() {
        eng::Time::Reset();
        EventsController::RegisterListener(RaycastInputControllerEvent::OtherClickableObjectiveClicked, this,
                                           &WorldTapTest::OnClicked);
    }
    ~WorldTapTest() override {
        EventsController::UnregisterListener(RaycastInputControllerEvent::OtherClickableObjectiveClicked, this,
                                             &WorldTapTest::OnClicked);
    }
    void OnClicked(const Payload& p) {
        // The payload carries a pointer, so TryGet gives a pointer to that pointer, or null for
        // another type. A null is recorded in that case, so the tap still counts and the
        // comparison fails visibly.
        const auto* o = p.TryGet<ClickableObjective*>();
        tapped.push_back(o ? *o : nullptr);
    }
    eng::World world;
    std::vector<const ClickableObjective*> tapped;
};

TEST_F(WorldTapTest, TheFirstActiveObjectOfTheNameInHierarchyOrderTakesTheTap) {
    // Made in another order than the hierarchy's: a later root first, then the deeper object
    // under the first root, then another later root; an inactive one before all of them.
    auto& a = world.CreateObject("A");
    auto& inactive = a.CreateChild("Kiosk");
    inactive.AddComponent<ClickableObjective>();
    inactive.SetActive(false);
    auto& later = world.CreateObject("Kiosk").AddComponent<ClickableObjective>();
    // Made after the root above but reached before it, because the whole branch under the first
    // root is walked before the next root. The lower-case name matches as well.
    auto& first = a.CreateChild("Sub").CreateChild("kiosk").AddComponent<ClickableObjective>();
    auto& last = world.CreateObject("Kiosk").AddComponent<ClickableObjective>();
    auto& office = world.CreateObject("Desk").AddComponent<ClickableObjective>();
    office.type = ClickableObjective::ObjectiveType::Office;

    ASSERT_EQ(TapWorldObject(world, "KIOSK"), WorldTapResult::Raised);
    // Nothing here is named office: the tap finds Desk by its objective type, and the next one
    // finds it by its name.
    ASSERT_EQ(TapWorldObject(world, "office"), WorldTapResult::Raised);
    ASSERT_EQ(TapWorldObject(world, "Desk"), WorldTapResult::Raised);
    EXPECT_EQ(tapped, (std::vector<const ClickableObjective*>{&first, &office, &office}));

    first.gameObject().SetActive(false);
    ASSERT_EQ(TapWorldObject(world, "Kiosk"), WorldTapResult::Raised);
    EXPECT_EQ(tapped.back(), &later);
    later.gameObject().SetActive(false);
    ASSERT_EQ(TapWorldObject(world, "Kiosk"), WorldTapResult::Raised);
    EXPECT_EQ(tapped.back(), &last) << "the only active one left";
    last.gameObject().SetActive(false);
    // Four objects still bear the name, but inactive ones do not count.
    EXPECT_EQ(TapWorldObject(world, "Kiosk"), WorldTapResult::NotFound);
}

}  // namespace
