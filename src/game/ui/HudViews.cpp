#include "game/ui/HudViews.h"

#include "engine/core/SceneObject.h"
#include "game/ui/CanvasController.h"

namespace slopeside {

void TopView::Awake() {
    // No quest can be claimed before the quests exist.
    if (eng::SceneObject* mark = questButtonExMark.Get()) mark->SetActive(false);
}

void TopView::FixedUpdate() {
    if (!isReadyToShowCompletedToast) return;
    const CanvasController* cc = CanvasController::Instance();
    if (cc && cc->IsAnyViewActive()) return;
    if (FlowActionsSequencer* toast = questCompletedToast.Get()) toast->Play();
    isReadyToShowCompletedToast = false;
}

void TopView::ShowNewQuestToast() {
    if (FlowActionsSequencer* toast = newQuestToast.Get()) toast->Play();
}

void BottomView::Awake() {
    if (eng::Button* b = rateGameBtn.Get()) b->gameObject().SetActive(false);
    if (eng::CanvasGroup* g = adCampaignCanvasGroup.Get()) g->alpha = 0.0f;  // no campaign running
}

void LeftView::Awake() {
    // Timers show only while their bonus runs.
    if (eng::SceneObject* o = fastProgressItem.Get()) o->SetActive(false);
    if (eng::SceneObject* o = instantEntryItem.Get()) o->SetActive(false);
}

}  // namespace slopeside
