/*
 * Shows and hides a view through its canvas or, without one, through its object's active flag, and
 * reports the changes as events. Awake caches the canvas, the animation and the full-screen mark
 * that Show and Hide rely on. An animated hide has two stages: Hide marks it as running, and the
 * animation's callback finishes it through StartHide. Show may cancel it in between.
 */
#include "game/ui/BaseView.h"

#include <typeinfo>

#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"

namespace slopeside {

void BaseView::Awake() {
    canvas_ = gameObject().GetComponent<eng::Canvas>();
    // The interface is not a component type, hence the cast on each component; the first one that
    // implements it is used.
    for (const auto& c : gameObject().components())
        if (auto* a = dynamic_cast<IShowHideAnimation*>(c.get())) {
            showHide_ = a;
            break;
        }
    fullScreen_ = gameObject().GetComponent<DisableCameraRendering>() != nullptr;
}

void BaseView::Start() {
    EventsController::TriggerEvent(BaseViewEvent::ViewCreated, this);
    // Hidden in its first frame: without the animation, which would leave it visible (and
    // counted as open) for the length of the hide.
    if (autoHideOnStart) Hide(false);
}

void BaseView::OnDestroy() { EventsController::TriggerEvent(BaseViewEvent::ViewDestroyed, this); }

std::string BaseView::ViewName() const {
    if (typeid(*this) == typeid(BaseView)) return gameObject().name();
    return TypeName();
}

bool BaseView::IsVisible() const {
    if (eng::Canvas* c = canvas_.Get()) return c->enabled();
    return gameObject().activeInHierarchy();
}

void BaseView::Show() {
    // Runs on every call, even when the view turns out to be visible already.
    OnBeforeShowing();
    if (hiding_) {
        // Shown again before its hide animation ended: the hide is cancelled.
        hiding_ = false;
        // Makes the cancelled hide's callback stale even if a new hide has started: Hide gives 1,
        // Show 2, Hide 3, and a late callback holding 1 is ignored.
        ++hideGeneration_;
        if (eng::Canvas* c = canvas_.Get()) c->inputEnabled = true;
        if (fullScreen_) WorldCamera::SetRenderingEnabled(false);
        if (showHide_) showHide_->StartShowTween();
        // No ViewHideStarted was sent for the cancelled hide, so ViewShowStarted and OnShow are
        // not repeated.
        return;
    }
    if (eng::Canvas* c = canvas_.Get()) {
        if (c->enabled()) return;
        c->SetEnabled(true);
        c->inputEnabled = true;
    } else {
        if (gameObject().activeSelf()) return;
        gameObject().SetActive(true);
    }
    if (fullScreen_) WorldCamera::SetRenderingEnabled(false);
    if (showHide_) showHide_->StartShowTween();
    EventsController::TriggerEvent(BaseViewEvent::ViewShowStarted, this);
    OnShow();
}

void BaseView::Hide(bool useTween) {
    if (!IsVisible() || hiding_) return;
    // Switched on as the hide starts, so the world is drawn behind the closing view.
    if (fullScreen_) WorldCamera::SetRenderingEnabled(true);
    if (useTween && showHide_) {
        // Set before the animation starts, so a callback that comes at once still passes its test.
        hiding_ = true;
        if (eng::Canvas* c = canvas_.Get()) c->inputEnabled = false;
        const uint32_t generation = ++hideGeneration_;
        eng::Ref<BaseView> self(this);
        showHide_->StartHideTween([self, generation] {
            BaseView* v = self.Get();
            if (v && v->hiding_ && v->hideGeneration_ == generation) v->StartHide();
        });
    } else {
        StartHide();
    }
}

// Sends its event after the view is switched off, so listeners find IsVisible false. Camera
// rendering is not restored here; Hide has done that before.
void BaseView::StartHide() {
    hiding_ = false;
    if (eng::Canvas* c = canvas_.Get()) {
        if (!c->enabled()) return;
        c->SetEnabled(false);
        c->inputEnabled = false;
    } else {
        if (!gameObject().activeSelf()) return;
        gameObject().SetActive(false);
    }
    EventsController::TriggerEvent(BaseViewEvent::ViewHideStarted, this);
    OnHide();
}

}  // namespace slopeside
