/*
 * Keeps track of the views from the events they send and switches between them. ViewCreated puts a
 * view in `views`, ViewShowStarted adds it to `visibleViews` unless it is exempt, ViewHideStarted
 * takes it out of the latter and ViewDestroyed out of both. `visibleViews` stays in opening order,
 * which lets the back key close the newest. ChangeViewTo replaces the one current view, and the
 * click components at the end give buttons the same actions.
 */
#include "game/ui/CanvasController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"

namespace slopeside {

// A view announces itself once, in its Start, so this controller must be listening by then for the
// view to be found by name.
void CanvasController::OnEnable() {
    EventsController::RegisterListener(BaseViewEvent::ViewCreated, this, &CanvasController::OnViewCreated);
    EventsController::RegisterListener(BaseViewEvent::ViewDestroyed, this, &CanvasController::OnViewDestroyed);
    EventsController::RegisterListener(BaseViewEvent::ViewShowStarted, this, &CanvasController::OnViewShowStarted);
    EventsController::RegisterListener(BaseViewEvent::ViewHideStarted, this, &CanvasController::OnViewHideStarted);
    EventsController::RegisterListener(InputControllerEventType::ButtonEscape, this, &CanvasController::OnButtonEscape);
}

void CanvasController::OnDisable() {
    EventsController::UnregisterListener(BaseViewEvent::ViewCreated, this, &CanvasController::OnViewCreated);
    EventsController::UnregisterListener(BaseViewEvent::ViewDestroyed, this, &CanvasController::OnViewDestroyed);
    EventsController::UnregisterListener(BaseViewEvent::ViewShowStarted, this, &CanvasController::OnViewShowStarted);
    EventsController::UnregisterListener(BaseViewEvent::ViewHideStarted, this, &CanvasController::OnViewHideStarted);
    EventsController::UnregisterListener(InputControllerEventType::ButtonEscape, this, &CanvasController::OnButtonEscape);
}

BaseView* CanvasController::GetView(const std::string& name) const {
    // Compares names in order of creation; of two views with the same name the older is returned.
    for (const auto& r : views)
        if (BaseView* v = r.Get(); v && v->ViewName() == name) return v;
    return nullptr;
}

void CanvasController::ChangeViewTo(const std::string& name) {
    BaseView* v = GetView(name);
    if (!v) eng::Log::Dev("ChangeViewTo: no view '{}' in the game", name);
    // An unknown name is passed on as null: the current view is hidden and no other takes its
    // place.
    ChangeViewTo(v);
}

void CanvasController::ChangeViewTo(BaseView* view) {
    if (BaseView* current = currentView.Get()) {
        previousView = current;
        current->Hide(true);
    }
    // Set after the hide, because a hide without animation sends ViewHideStarted at once, and its
    // handler may clear `currentView`. Set earlier, asking for the view that is already open could
    // lose it.
    currentView = view;
    // If this is the view just told to hide and its animation is running, Show cancels the hide
    // and it stays open.
    if (view) view->Show();
}

void CanvasController::HideLastVisibleView() {
    // Entries of destroyed views are dropped on the way.
    while (!visibleViews.empty()) {
        BaseView* last = visibleViews.back().Get();
        if (!last) {
            visibleViews.pop_back();
            continue;
        }
        // The entry is not removed here. ViewHideStarted does that when the hide completes, which
        // may be an animation later.
        last->Hide(true);
        last->OnHideWithEscape();
        return;
    }
}

bool CanvasController::IsExempt(const BaseView& view) const {
    // Asked for every view on every blocking check: the answer is kept on the view.
    if (view.exempt_ < 0) {
        const std::string name = view.ViewName();
        view.exempt_ = std::find(exceptVisibleViewsToHide.begin(), exceptVisibleViewsToHide.end(), name) !=
                               exceptVisibleViewsToHide.end()
                           ? 1
                           : 0;
    }
    return view.exempt_ == 1;
}

bool CanvasController::IsAnyViewActive() const {
    // A view in its hide animation still counts, as its canvas or object stays on until the end.
    // Exempt views do not count.
    for (const auto& r : views)
        if (const BaseView* v = r.Get(); v && v->IsVisible() && !IsExempt(*v)) return true;
    return false;
}

void CanvasController::OnViewCreated(const Payload& p) {
    if (const auto* v = p.TryGet<BaseView*>()) views.emplace_back(*v);
}

void CanvasController::OnViewDestroyed(const Payload& p) {
    if (const auto* v = p.TryGet<BaseView*>()) {
        // Also sweeps out references whose view is already gone.
        std::erase_if(views, [&](const eng::Ref<BaseView>& r) { return r == *v || !r; });
        std::erase_if(visibleViews, [&](const eng::Ref<BaseView>& r) { return r == *v || !r; });
    }
}

void CanvasController::OnViewShowStarted(const Payload& p) {
    const auto* v = p.TryGet<BaseView*>();
    // Exempt views never enter the list, so the back key cannot choose them.
    if (!v || IsExempt(**v)) return;
    // A view is listed once and keeps its place: with A and B listed, another event for A leaves
    // A, B.
    for (const auto& r : visibleViews)
        if (r == *v) return;
    visibleViews.emplace_back(*v);
}

void CanvasController::OnViewHideStarted(const Payload& p) {
    const auto* v = p.TryGet<BaseView*>();
    if (!v) return;
    // The comparison matters when a hide animation ends late: after a change from A to B, A's
    // event arrives while B is current and must not clear it.
    if (currentView == *v) currentView = nullptr;
    std::erase_if(visibleViews, [&](const eng::Ref<BaseView>& r) { return r == *v || !r; });
}

void CanvasController::OnButtonEscape(const Payload&) {
    // The back key closes the last opened view; with none open it does nothing here (the exit
    // dialog belongs to the settings).
    // A game with the exit dialog leaves the back key to it (it closes views itself).
    if (GetView("ExitGameView")) return;
    if (IsAnyViewActive()) HideLastVisibleView();
}

// --- buttons that open and close views ---

void ChangeViewOnClick::Awake() {
    if (auto* b = gameObject().GetComponent<eng::Button>()) {
        // The handler holds a Ref and not `this`, so a click that comes after this component is
        // gone does nothing.
        eng::Ref<ChangeViewOnClick> self(this);
        listener_ = b->AddListener([self] {
            // Both the controller and the target view are read at the click, so neither has to
            // exist or be set when the button wakes.
            if (ChangeViewOnClick* c = self.Get())
                if (CanvasController* cc = CanvasController::Instance()) cc->ChangeViewTo(c->view);
        });
    } else {
        eng::Log::Dev("ChangeViewOnClick on '{}': no button", name());
    }
}

void ChangeViewOnClick::OnDestroy() {
    // The button is looked up again, as Awake keeps only the listener's id; without a button there
    // is nothing to remove.
    if (auto* b = gameObject().GetComponent<eng::Button>()) b->RemoveListener(listener_);
}

void HideViewOnClick::Awake() {
    if (auto* b = gameObject().GetComponent<eng::Button>()) {
        eng::Ref<HideViewOnClick> self(this);
        listener_ = b->AddListener([self] {
            // The enclosing view is searched for at the click, so the button needs no name set and
            // closes whichever view it sits under.
            if (HideViewOnClick* c = self.Get())
                if (BaseView* v = c->gameObject().GetComponentInParent<BaseView>(true)) v->Hide(true);
        });
    }
}

void HideViewOnClick::OnDestroy() {
    if (auto* b = gameObject().GetComponent<eng::Button>()) b->RemoveListener(listener_);
}

}  // namespace slopeside
