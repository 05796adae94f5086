/*
 * Launches pooled sprites along a curve and lets a currency counter catch up as they land. A
 * reward is first added to the pending amount, then credited to the wallet, then split evenly over
 * the sprites, and each landing takes its share off the pending amount and refreshes the top bar.
 * The sprite count in inFlight_ links the two classes: when it reaches zero, LateUpdate clears
 * whatever is still pending, so a flight that never started cannot hold a counter back for good.
 */
#include "game/ui/FlyingCurrency.h"

#include <cmath>
#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"
#include "game/foundation/PoolController.h"
#include "game/ui/FlowActions.h"
#include "game/ui/HudBar.h"
#include "game/ui/TopBarView.h"
#include "game/ui/ViewAnimations.h"

namespace slopeside {

void CubicBezierTween::Play(double count, int spritesCount, std::function<void(double)> onEveryOneCompleted) {
    const eng::SceneObject* start = defaultSpawnPoint.Get();
    Play(count, spritesCount, start ? start->transform().position() : transform().position(), std::move(onEveryOneCompleted));
}

void CubicBezierTween::Play(double count, int spritesCount, const eng::Vec3& startPoint,
                            std::function<void(double)> onEveryOneCompleted) {
    for (const auto& p : startParticles)
        if (eng::ParticleSystem* ps = p.Get()) ps->Play(true);
    if (spritesCount <= 0) return;
    PoolController* pool = PoolController::Instance();
    const eng::SceneObject* dest = destinationTransform.Get();
    const eng::SceneObject* curve = curveTransform.Get();
    // Leaving here means the landing callback never runs. The caller's pending amount is then
    // cleared by LateUpdate, because inFlight_ was not raised.
    if (!pool || !spriteTemplate || !dest || !curve) return;
    const double share = count / spritesCount;
    auto landed = std::make_shared<std::function<void(double)>>(std::move(onEveryOneCompleted));
    const eng::Vec3 c = curve->transform().position();
    // The curve object's position serves twice, and the destination comes last. Both are read
    // once, so a flight does not follow a counter that moves later.
    const eng::Vec3 points[] = {c, c, dest->transform().position()};
    eng::Ref<CubicBezierTween> self(this);
    for (int i = 0; i < spritesCount; ++i) {
        eng::SceneObject& sprite = pool->CreateObject(*spriteTemplate, startPoint + UiRandom::InsideUnitSphere() * randomRangeRadius,
                                                      eng::Quat(1, 0, 0, 0), &gameObject());
        sprite.transform().SetLocalScale(eng::Vec3(0.0f));
        // A pooled sprite can come back with the zero alpha of its last fade, so its colour is
        // restored before it flies again.
        if (eng::Image* img = sprite.GetComponent<eng::Image>()) img->color = eng::Vec4(1, 1, 1, 1);
        ++inFlight_;
        eng::Tweens::Scale(sprite, 1.0f, 0.6f).SetEase(eng::Ease::OutElastic).SetDelay(UiRandom::Range(0.0f, 0.3f));
        eng::Tweens::ShakeRotation(sprite, 2.0f, shakeRotation, 4, 90.0f, true);
        eng::Ref<eng::SceneObject> spriteRef(&sprite);
        // The 0.45 seconds give the sprite time to pop in, and the index staggers the departures.
        // With the defaults the fifth sprite (i = 4) leaves at 0.4 + 0.45 = 0.85 seconds and lands
        // at 1.85.
        eng::Tweens::Path(sprite, points, duration, eng::PathType::CubicBezier)
            .SetEase(eng::Ease::InCubic)
            .SetDelay(spawnFrequency * static_cast<float>(i) + 0.45f)
            .OnComplete([self, spriteRef, landed, share] {
                if (*landed) (*landed)(share);
                eng::SceneObject* s = spriteRef.Get();
                CubicBezierTween* t = self.Get();
                const auto done = [self, spriteRef] {
                    CubicBezierTween* tw = self.Get();
                    eng::SceneObject* sp = spriteRef.Get();
                    // Counted down after the fade, later than the landing callback, so LateUpdate
                    // cannot clear the pending amount before the last share is reported. It
                    // happens even if the sprite is already gone.
                    if (tw) --tw->inFlight_;
                    if (!sp) return;
                    if (tw)
                        for (const auto& p : tw->destroyParticles)
                            if (eng::ParticleSystem* ps = p.Get()) {
                                ps->transform().SetPosition(sp->transform().position());
                                ps->Play(true);
                            }
                    // The shake lasts 2 seconds, but by default the first sprite is done at about
                    // 1.55. Left running, it would go on turning an object that is back in the
                    // pool or already reused.
                    eng::Tweens::Kill(*sp);
                    if (PoolController* pl = PoolController::Instance()) pl->DestroyObject(*sp);
                };
                eng::Image* img = s ? s->GetComponent<eng::Image>() : nullptr;
                if (t && img) UiTweens::Fade(*img, 0.0f, 0.1f).OnComplete(done);
                else done();
            });
    }
}

namespace {
TopBarView* TopBar() { return HudBar::Find<TopBarView>(); }
}  // namespace

double FlyingCurrencyView::PendingMoney() {
    const FlyingCurrencyView* v = Instance();
    return v ? v->pendingMoney_ : 0.0;
}

double FlyingCurrencyView::PendingDiamonds() {
    const FlyingCurrencyView* v = Instance();
    return v ? v->pendingDiamonds_ : 0.0;
}

void FlyingCurrencyView::AddMoneyWithTween(double moneyCount, int spriteCount) {
    GameController* wallet = GameController::Instance();
    if (!wallet || !std::isfinite(moneyCount) || moneyCount <= 0.0) return;
    CubicBezierTween* tween = moneyBezierTween.Get();
    const bool flies = tween && spriteCount > 0;
    // Raised before the wallet is credited, so a counter refreshed during the credit already holds
    // the amount back. With 500 in the wallet and 100 flying on 4 sprites, it shows 500, then 525,
    // 550, 575 and 600.
    if (flies) pendingMoney_ += moneyCount;
    wallet->AddMoney(moneyCount, false);
    if (flies) {
        eng::Ref<FlyingCurrencyView> self(this);
        tween->Play(moneyCount, spriteCount, [self](double share) {
            if (FlyingCurrencyView* v = self.Get()) v->pendingMoney_ = std::max(0.0, v->pendingMoney_ - share);
            if (TopBarView* top = TopBar()) top->ShowCounters(true, false);
            EventsController::TriggerEvent(VibrationsEvent::CompleteFlyVisualCurrency);
        });
    }
    EventsController::TriggerEvent(VibrationsEvent::CurrencyExplosion);
}

void FlyingCurrencyView::AddDiamondWithTween(double diamondCount, int spriteCount) {
    GameController* wallet = GameController::Instance();
    if (!wallet || !std::isfinite(diamondCount) || diamondCount <= 0.0) return;
    // Each sprite carries at least one diamond.
    const int sprites = static_cast<int>(std::min<double>(spriteCount, std::floor(diamondCount)));
    // The minimum is taken in double before the cast, so a huge reward cannot overflow the int.
    // Three diamonds with 10 sprites asked for give 3 sprites of 1 each, 25 give 10 of 2.5, and
    // half a diamond gives none and is credited without a flight.
    CubicBezierTween* tween = diamondBezierTween.Get();
    const bool flies = tween && sprites > 0;
    if (flies) pendingDiamonds_ += diamondCount;
    wallet->AddDiamonds(diamondCount, false);
    if (flies) {
        eng::Ref<FlyingCurrencyView> self(this);
        tween->Play(diamondCount, sprites, [self](double share) {
            if (FlyingCurrencyView* v = self.Get()) v->pendingDiamonds_ = std::max(0.0, v->pendingDiamonds_ - share);
            if (TopBarView* top = TopBar()) top->ShowCounters(false, true);
            EventsController::TriggerEvent(VibrationsEvent::CompleteFlyVisualCurrency);
        });
    }
    EventsController::TriggerEvent(VibrationsEvent::CurrencyExplosion);
}

void FlyingCurrencyView::LateUpdate() {
    // Once nothing flies the shown counters are the wallet's (sums of shares may leave a trace).
    const CubicBezierTween* m = moneyBezierTween.Get();
    // Overlapping rewards share one count, so the clearing waits until the sprites of all of them
    // are gone.
    if (pendingMoney_ != 0.0 && (!m || m->inFlight() == 0)) {
        pendingMoney_ = 0.0;
        if (TopBarView* top = TopBar()) top->ShowCounters(false, false);
    }
    const CubicBezierTween* d = diamondBezierTween.Get();
    if (pendingDiamonds_ != 0.0 && (!d || d->inFlight() == 0)) {
        pendingDiamonds_ = 0.0;
        if (TopBarView* top = TopBar()) top->ShowCounters(false, false);
    }
}

}  // namespace slopeside
