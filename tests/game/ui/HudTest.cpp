/*
 * Drives small hand-built worlds in fixed frame steps and checks what the player would see on the
 * HUD. The fixture wires a wallet, an object pool, world texts, a top bar and two coin flights.
 * Its tests pay money in and then compare the wallet, which changes at once, with the texts and
 * counters that catch up over later frames. The remaining tests build their own worlds for the
 * action sequencer and for a panel that slides in and out. Time is reset before each world is
 * stepped, and assertions placed before the first step check what a call does immediately.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/Template.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/GameController.h"
#include "game/foundation/PoolController.h"
#include "engine/ui/UiInput.h"
#include "game/ui/CanvasController.h"
#include "game/ui/FlowActions.h"
#include "game/ui/ViewAnimations.h"
#include "game/ui/FlyingCurrency.h"
#include "game/ui/TopBarView.h"
#include "game/ui/UIWorldTexts.h"

using namespace slopeside;

namespace {

// The step passed to each world update here, so timings count frames of simulated time and do not
// depend on the speed of the machine.
constexpr float kFrame = 1.0f / 60.0f;

// Wallet, pool, world texts, the top bar and the flying currency, built by code.
class HudTest : public ::testing::Test {
protected:
    // Both templates are recipes run once per new instance. The steps in the body follow the
    // references: the controllers come first, then the bar's texts and the flight's transforms,
    // and last the two views that point at them.
    HudTest()
        : textTemplate("WorldText",
                       [](eng::SceneObject& root) {
                           root.AddComponent<eng::Canvas>().placement = eng::Placement::World;
                           auto& label = root.CreateChild("Label").AddComponent<eng::Text>();
                           root.AddComponent<UIWorldText>().label = &label;
                       }),
          coinTemplate("Coin", [](eng::SceneObject& root) { root.AddComponent<eng::Image>(); }) {
        eng::Time::Reset();
        wallet = &world.CreateObject("Wallet").AddComponent<GameController>();
        world.CreateObject("Pool").AddComponent<PoolController>();
        texts = &world.CreateObject("WorldTexts").AddComponent<UIWorldTextsController>();
        texts->worldTextTemplate = &textTemplate;

        eng::SceneObject& bar = world.CreateObject("TopBarView");
        bar.AddComponent<eng::Canvas>();
        cash = &bar.CreateChild("Cash").AddComponent<eng::Text>();
        diamonds = &bar.CreateChild("Diamonds").AddComponent<eng::Text>();
        eng::SceneObject& fly = world.CreateObject("FlyingCurrency");
        auto& spawn = fly.CreateChild("Spawn");
        auto& curve = fly.CreateChild("Curve");
        auto& target = fly.CreateChild("Target");
        // Spawn and Curve keep their default position, so moving the target is what gives the
        // coins a distance to cover.
        target.transform().SetPosition({100, 1800, 0});
        // Builds one tween on its own child object. Both currencies share the coin template, spawn
        // point, curve point and target, and differ in the component that counts their sprites.
        const auto flight = [&](const char* name) {
            auto& t = fly.CreateChild(name).AddComponent<CubicBezierTween>();
            t.spriteTemplate = &coinTemplate;
            t.destinationTransform = &target;
            t.curveTransform = &curve;
            t.defaultSpawnPoint = &spawn;
            return &t;
        };
        auto* money = flight("Money");
        auto* gems = flight("Diamonds");
        // Components added after the bar's texts exist, so that their references are set
        // before Awake (as content loading does).
        auto top = std::make_unique<TopBarView>();
        top->cash = cash;
        top->diamonds = diamonds;
        bar.AddComponentPtr(std::move(top), eng::detail::CallbacksOf<TopBarView>(), 0);
        auto view = std::make_unique<FlyingCurrencyView>();
        view->moneyBezierTween = money;
        view->diamondBezierTween = gems;
        // The raw pointer has to be taken before the move below, which leaves the unique_ptr
        // empty.
        flyView = view.get();
        fly.AddComponentPtr(std::move(view), eng::detail::CallbacksOf<FlyingCurrencyView>(), 0);
        // One frame passes here, so each test body starts with components that have already been
        // stepped.
        world.Step(kFrame);
    }
    // Steps until the simulated clock has advanced by the given time. The small tolerance absorbs
    // rounding in the summed frame times: 0.75 s should be 45 frames, and without it a sum just
    // short of the end would cost a 46th.
    void Run(double seconds) {
        const double end = eng::Time::time() + seconds;
        while (eng::Time::time() < end - 1e-6) world.Step(kFrame);
    }

    // Declared before the templates, so it is built before them and destroyed after them. The raw
    // pointers below do not own the components they point to.
    eng::World world;
    eng::FunctionTemplate textTemplate;
    eng::FunctionTemplate coinTemplate;
    GameController* wallet = nullptr;
    UIWorldTextsController* texts = nullptr;
    FlyingCurrencyView* flyView = nullptr;
    eng::Text* cash = nullptr;
    eng::Text* diamonds = nullptr;
};

TEST_F(HudTest, WorldTextsArePooledAndCappedAtSixtyFour) {
    // The index goes into x so that a single text can be found again later; 200 payments of 5 make
    // the 1000 checked next.
    for (int i = 0; i < 200; ++i) wallet->AddMoneyWithCreateWorldCanvasText({float(i), 0, 0}, 5.0, 1.0f);
    EXPECT_DOUBLE_EQ(wallet->Money, 1000.0);
    EXPECT_EQ(texts->aliveCount(), UIWorldTextsController::MaxAlive);
    EXPECT_EQ(texts->created(), 64);
    // 200 requests less the 64 objects created leaves 136 that had to take over a text still in
    // use.
    EXPECT_EQ(texts->recycled(), 136);
    EXPECT_EQ(world.FindAll<UIWorldText>().size(), 64u);
    // The newest texts are the ones alive; each reads its amount as money.
    const UIWorldText* newest = nullptr;
    // Exact float comparison works because 199 is a whole number that a float holds exactly.
    for (UIWorldText* t : world.FindAll<UIWorldText>())
        if (t->transform().position().x == 199.0f) newest = t;
    ASSERT_NE(newest, nullptr);
    EXPECT_NE(newest->label->value().find('5'), std::string::npos) << newest->label->value();

    // Partway through a text's life: it has risen and begun to fade. After one more second, 1.75 s
    // in total, none may be left.
    Run(0.75);
    for (const UIWorldText* t : world.FindAll<UIWorldText>()) {
        EXPECT_GT(t->anchoredY, 50.0f);
        EXPECT_LT(t->color.w, 1.0f);
    }
    Run(1.0);
    EXPECT_EQ(texts->aliveCount(), 0u);
    EXPECT_EQ(PoolController::Instance()->pooledCount(), 64u);
    // Reused from the pool: no new objects.
    wallet->AddMoneyWithCreateWorldCanvasText({0, 0, 0}, 1.0, 1.0f);
    EXPECT_EQ(texts->created(), 64);
}

TEST_F(HudTest, FlyingCoinsCreditAtOnceAndOnlyTheShownCounterFollowsTheFlight) {
    // 1000 split over 10 coins gives 100 per landing.
    flyView->AddMoneyWithTween(1000.0, 10);
    EXPECT_DOUBLE_EQ(wallet->Money, 1000.0);
    EXPECT_DOUBLE_EQ(cash->number(), 0.0);
    std::vector<double> shown;
    for (int i = 0; i < 150; ++i) {
        world.Step(kFrame);
        // Stores a value only when it changes. The starting 0 and ten landings give 11 entries;
        // two coins landing in the same frame would merge into one entry and fail the count.
        if (shown.empty() || cash->number() != shown.back()) shown.push_back(cash->number());
    }
    ASSERT_EQ(shown.size(), 11u) << "ten landings of 100 each";
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_NEAR(shown[i] - shown[i - 1], 100.0, 1e-6);
    EXPECT_DOUBLE_EQ(cash->number(), 1000.0);

    // Five whole diamonds: five sprites of one each; a fraction alone flies nothing but is paid.
    flyView->AddDiamondWithTween(5.0, 10);
    EXPECT_EQ(flyView->diamondBezierTween->inFlight(), 5);
    // No frame has run since the first diamonds took off, so the wallet total of 5.5 is checked
    // while they are still in flight.
    flyView->AddDiamondWithTween(0.5, 10);
    EXPECT_DOUBLE_EQ(wallet->Diamonds, 5.5);
    Run(3.0);
    EXPECT_DOUBLE_EQ(diamonds->number(), 5.5);
    EXPECT_DOUBLE_EQ(FlyingCurrencyView::PendingDiamonds(), 0.0);
}

TEST(FlowActionsTest, SequencerRunsInOrderAndPlayingAgainRestartsFromAReset) {
    eng::Time::Reset();
    eng::World world;
    world.CreateObject("Flow").AddComponent<FlowActionsController>();
    eng::SceneObject& panel = world.CreateObject("Panel");
    auto& group = panel.AddComponent<eng::CanvasGroup>();
    eng::SceneObject& marker = world.CreateObject("Marker");
    marker.SetActive(false);
    eng::SceneObject& seqObj = world.CreateObject("Sequence");
    auto& show = seqObj.CreateChild("Show").AddComponent<DoObjectActive>();
    show.target = &marker;
    auto& wait = seqObj.CreateChild("Wait").AddComponent<DoWaitForSeconds>();
    wait.seconds = 0.5f;
    auto& fade = seqObj.CreateChild("Fade").AddComponent<DoFadeInCanvasGroup>();
    fade.target = &group;
    fade.duration = 0.3f;
    auto& seq = seqObj.AddComponent<FlowActionsSequencer>();
    // The null entry stands for an unset slot, which the run has to pass over to reach the wait
    // and the fade.
    seq.actions = {&show, nullptr, &wait, &fade};
    world.Step(kFrame);

    const auto run = [&](double s) {
        const double end = eng::Time::time() + s;
        while (eng::Time::time() < end - 1e-6) world.Step(kFrame);
    };
    seq.Play();
    // No step has run since Play, so the first action must take effect inside the call itself.
    EXPECT_TRUE(marker.activeSelf());
    run(0.3);
    EXPECT_FLOAT_EQ(group.alpha, 0.0f) << "reset when the run starts; the fade waits its turn";
    run(0.4);
    // 0.7 s in: the 0.5 s wait is over and the fade is about 0.2 s into its 0.3 s.
    EXPECT_GT(group.alpha, 0.0f);
    EXPECT_LT(group.alpha, 1.0f);
    // Again while running: every action reset, from the start.
    marker.SetActive(false);
    // The marker was switched off by hand just before, so finding it active again proves that the
    // restart ran the first action anew.
    seq.Play();
    EXPECT_TRUE(marker.activeSelf());
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    EXPECT_EQ(seq.runs(), 2);
    // Longer than the 0.8 s that wait and fade take together, so the second run can finish.
    run(1.0);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    EXPECT_FALSE(seq.IsPlaying());
}

}  // namespace

namespace {

// Adds a component whose references are set before its Awake, as content loading does.
template <class T, class F>
T& AddSet(eng::SceneObject& o, F set) {
    auto c = std::make_unique<T>();
    set(*c);
    // Taken before the move; the object stays at the same heap address when ownership passes on,
    // so the reference remains valid.
    T& ref = *c;
    o.AddComponentPtr(std::move(c), eng::detail::CallbacksOf<T>(), T::ExecutionOrder);
    return ref;
}

TEST(ShowHideViewTweenTest, PanelsSlideInAndTheHideEndsTheViewAfterItsSlide) {
    eng::Time::Reset();
    eng::World world;
    world.CreateObject("Flow").AddComponent<FlowActionsController>();
    world.CreateObject("Views").AddComponent<CanvasController>();
    eng::SceneObject& panel = world.CreateObject("Panel");
    panel.AddComponent<eng::Canvas>();
    auto& rect = panel.AddComponent<eng::UiRect>();
    eng::SceneObject& row = panel.CreateChild("Row");
    auto& rowRect = row.AddComponent<eng::UiRect>();
    auto& close = row.AddComponent<eng::Button>();
    // Built from the inside out: the row's slide is listed in the panel's show action, which the
    // tween in turn points to, so each must exist before the next is set up.
    auto& part = AddSet<DoShowPartialUI>(panel.CreateChild("ShowRow"), [&](DoShowPartialUI& p) { p.targetRect = &rowRect; });
    auto& show = AddSet<DoShowUI>(panel.CreateChild("Show"), [&](DoShowUI& s) {
        s.targetRect = &rect;
        s.actions = {&part};
    });
    auto& hide = AddSet<DoHideUI>(panel.CreateChild("Hide"), [&](DoHideUI& h) { h.targetRect = &rect; });
    AddSet<ShowHideViewTween>(panel, [&](ShowHideViewTween& t) {
        t.doShowUI = &show;
        t.doHideUI = &hide;
    });
    BaseView& view = panel.AddComponent<BaseView>();
    const auto run = [&](double s) {
        const double end = eng::Time::time() + s;
        while (eng::Time::time() < end - 1e-6) world.Step(kFrame);
    };
    run(0.05);
    ASSERT_FALSE(view.IsVisible());

    view.Show();
    EXPECT_FLOAT_EQ(rowRect.anchoredPosition.x, -eng::Screen::Width()) << "starts a screen width to the left";
    run(0.4);
    EXPECT_NEAR(rowRect.anchoredPosition.x, 0.0f, 1e-3);

    view.Hide();
    EXPECT_TRUE(view.IsVisible());
    // Input goes off as soon as Hide is called, so a button on the departing panel cannot be
    // pressed during the slide.
    EXPECT_EQ(eng::UiInput::Check(close), eng::PointerBlock::InputOff);
    run(0.1);
    EXPECT_TRUE(view.IsVisible()) << "still sliding out";
    run(0.15);
    // 0.25 s after Hide the slide has ended, and only then does the view stop being visible.
    EXPECT_FALSE(view.IsVisible());
    // The panel is left at its slid-out position, so the next Show has to put it back, which the
    // check after it expects without a step.
    EXPECT_NEAR(rect.anchoredPosition.x, -1200.0f, 1e-3);

    view.Show();
    EXPECT_FLOAT_EQ(rect.anchoredPosition.x, 0.0f) << "the panel is back at its place, its parts slide again";
    EXPECT_EQ(eng::UiInput::Check(close), eng::PointerBlock::None);
}

}  // namespace
