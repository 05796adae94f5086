/*
 * Keeps the top bar's counters and earning rate current in two different ways. Wallet events push
 * new amounts into the counters through ShowCounters, whereas the rate is pulled: WriteRate
 * attaches CurrentRate to the text once, and the text calls it when read. Event listeners live
 * from OnEnable to OnDisable; the punches and the button listener live from Awake to OnDestroy.
 */
#include "game/ui/TopBarView.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Locale.h"
#include "game/economy/SectionType.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/EverythingLoadedEventTrigger.h"
#include "game/foundation/GameController.h"
#include "game/foundation/format/Extensions.h"
#include "game/ui/CanvasController.h"
#include "game/ui/FlyingCurrency.h"
#include "game/ui/HudViews.h"

#include <algorithm>

namespace slopeside {

// The three formatters share the shape that number texts expect, a value and a font size. They
// ignore the size, so small print for units is not scaled by it.
std::string TopBarView::FormatCash(double money, float) { return Extensions::ToMoneyString(money, 1.0f, true); }
std::string TopBarView::FormatDiamonds(double d, float) { return Extensions::ToDiamondString(d, 1.0f); }
std::string TopBarView::FormatRate(double perMinute, float) {
    const std::string args[] = {Extensions::ToGoodString(perMinute)};
    return eng::Locale::Format("TopBarCashPerMinute", args);
}

void TopBarView::Awake() {
    // Reusable punches: kept after playing and restarted on each counter change that asks.
    const auto punch = [](eng::Text* t) {
        if (!t) return eng::Tween{};
        // Without SetAutoKill(false) the tween would be gone after its first run and Restart would
        // have nothing to play.
        eng::Tween tw = eng::Tweens::PunchScale(t->gameObject(), eng::Vec3(0.3f), 0.2f, 1, 1.0f).SetAutoKill(false);
        // Finished at once, so the counter rests at its normal scale until the first Restart.
        tw.Complete();
        return tw;
    };
    cashTween_ = punch(cash.Get());
    diamondsTween_ = punch(diamonds.Get());
    if (eng::Button* b = diamondsButton.Get())
        diamondsListener_ = b->AddListener([] {
            CanvasController* cc = CanvasController::Instance();
            // Checked at the press: the button does nothing unless the top view is visible at that
            // moment.
            const HudBar* top = HudBar::Find<TopView>();
            if (cc && top && top->IsVisible()) cc->ChangeViewTo("EpicUpgradesView");
        });
}

void TopBarView::OnEnable() {
    EventsController::RegisterListener(SceneEvent::PostEverythingLoaded, this, &TopBarView::OnPostEverythingLoaded);
    EventsController::RegisterListener(GameControllerEvent::MoneyValueChanged, this, &TopBarView::OnMoneyValueChanged);
    EventsController::RegisterListener(GameControllerEvent::DiamondsValueChanged, this, &TopBarView::OnDiamondsValueChanged);
    // Events sent while the bar was off were missed, so the counters are written afresh.
    WriteCounters();
}

void TopBarView::OnDisable() {
    EventsController::UnregisterListener(SceneEvent::PostEverythingLoaded, this, &TopBarView::OnPostEverythingLoaded);
    EventsController::UnregisterListener(GameControllerEvent::MoneyValueChanged, this, &TopBarView::OnMoneyValueChanged);
    EventsController::UnregisterListener(GameControllerEvent::DiamondsValueChanged, this, &TopBarView::OnDiamondsValueChanged);
}

// The event listeners are already handled by OnDisable; what remains is what Awake made.
void TopBarView::OnDestroy() {
    cashTween_.Kill();
    diamondsTween_.Kill();
    if (eng::Button* b = diamondsButton.Get()) b->RemoveListener(diamondsListener_);
}

void TopBarView::ShowCounters(bool punchCash, bool punchDiamonds) {
    if (punchCash) cashTween_.Restart();
    if (punchDiamonds) diamondsTween_.Restart();
    const GameController* g = GameController::Instance();
    // Without a game controller the texts keep their last numbers, though a requested punch has
    // already started.
    if (!g) return;
    // Money still flying in is held back, so 500 with 120 on the way shows 380. If it was spent
    // meanwhile, 100 with 120 on the way shows 0 and not -20.
    if (eng::Text* t = cash.Get()) t->SetNumber(std::max(0.0, g->Money - FlyingCurrencyView::PendingMoney()), &FormatCash);
    if (eng::Text* t = diamonds.Get())
        t->SetNumber(std::max(0.0, g->Diamonds - FlyingCurrencyView::PendingDiamonds()), &FormatDiamonds);
}

void TopBarView::WriteCounters() {
    ShowCounters(false, false);
    WriteRate();
}

double TopBarView::CurrentRate(const eng::Component& owner, double last) {
    // While the bar is off the rate stays what it showed last.
    if (!owner.isActiveAndEnabled()) return last;
    const SectionsController* sc = SectionsController::Instance();
    // SectionType::None asks for the whole resort instead of one section.
    return sc ? sc->GetMoneyEarningsPerMinute(SectionType::None) : 0.0;
}

void TopBarView::WriteRate() {
    // The rate is summed over every section; it is worked out when the text is read (drawn or
    // reported), not every frame.
    if (!EverythingLoadedEventTrigger::IsEverythingLoaded()) return;
    // The source is attached once; later calls find it and change nothing.
    if (eng::Text* t = cashPerMinute.Get(); t && !t->hasNumberSource()) t->SetNumberSource(*this, &CurrentRate, &FormatRate);
}

void TopBarView::OnPostEverythingLoaded(const Payload&) { WriteCounters(); }

// Until everything is loaded the rate keeps the text it has.
void TopBarView::Update() {
    // Tries again each frame for a bar whose earlier calls came before loading was complete. Once
    // the source is attached, only this check remains.
    if (const eng::Text* t = cashPerMinute.Get(); t && !t->hasNumberSource()) WriteRate();
}

void TopBarView::OnMoneyValueChanged(const Payload& p) {
    // A payload without a bool counts as no punch; the amount is read from the game controller,
    // not from the payload.
    const bool* punch = p.TryGet<bool>();
    ShowCounters(punch && *punch, false);
}

void TopBarView::OnDiamondsValueChanged(const Payload& p) {
    const bool* punch = p.TryGet<bool>();
    ShowCounters(false, punch && *punch);
}

}  // namespace slopeside
