/*
 * Keeps the HUD rows in step with the game by polling controllers instead of listening for events.
 * The Awake methods hide what has no reason to show yet, and the Update methods reveal it and
 * rewrite timer texts. Each timer remembers the whole second it last wrote, with -1 for nothing
 * written, so a text changes once a second and not every frame. Widget references are checked
 * before use, so a scene may leave them unset.
 */
#include "game/ui/HudViews.h"

#include "engine/core/SceneObject.h"

#include <fmt/format.h>

#include <cmath>

#include "game/foundation/EverythingLoadedEventTrigger.h"
#include "game/foundation/format/TimeUtil.h"
#include "game/progression/AdCampaignController.h"
#include "game/progression/TimedBonusController.h"
#include "game/ui/CanvasController.h"

namespace slopeside {

void TopView::Awake() {
    // No quest can be claimed before the quests exist.
    if (eng::SceneObject* mark = questButtonExMark.Get()) mark->SetActive(false);
}

// The flag stays set while a view is open, so the notice is delayed and not lost. It is cleared
// even when no toast is assigned.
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

// With 3725.8 seconds left, s is 3725 and the text reads 01:02:05.
void BottomView::Update() {
    if (!EverythingLoadedEventTrigger::IsEverythingLoaded()) return;
    const AdCampaignController* campaign = AdCampaignController::Instance();
    const float left = campaign ? campaign->CurrentBonusTimeLeft : 0.0f;
    eng::CanvasGroup* group = adCampaignCanvasGroup.Get();
    if (left <= 0.0f) {
        if (group) group->alpha = 0.0f;
        // Forgetting the second makes the next campaign write its text even if it starts on the
        // same value.
        shownSeconds_ = -1;
        return;
    }
    if (group) group->alpha = 1.0f;
    const long s = static_cast<long>(std::floor(left));
    if (s == shownSeconds_) return;
    shownSeconds_ = s;
    if (eng::Text* t = adCampaignTime.Get()) t->SetLiteral(fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60));
}

void LeftView::Update() {
    const SpecialBonusController* bonus = SpecialBonusController::Instance();
    const struct {
        eng::SceneObject* item;
        eng::Text* text;
        bool active;
        float seconds;
    } items[2] = {
        {fastProgressItem.Get(), fastProgressTime.Get(), bonus && bonus->IsFastProgressActive(), bonus ? bonus->FastProgressTime : 0.0f},
        {instantEntryItem.Get(), instantEntryTime.Get(), bonus && bonus->IsInstantEntryActive(), bonus ? bonus->InstantEntryTime : 0.0f},
    };
    // The index also picks the slot in shown_, so the order of the rows above must stay fixed.
    for (int i = 0; i < 2; ++i) {
        if (!items[i].item) continue;
        if (items[i].item->activeSelf() != items[i].active) items[i].item->SetActive(items[i].active);
        if (!items[i].active) {
            shown_[i] = -1;
            continue;
        }
        const long s = static_cast<long>(std::floor(items[i].seconds));
        // Without a text the second isn't stored, so a text assigned later is filled at once.
        if (s == shown_[i] || !items[i].text) continue;
        shown_[i] = s;
        items[i].text->SetLiteral(TimeUtil::GetMinutesAndSecondsFormat(static_cast<double>(items[i].seconds)));
    }
}

}  // namespace slopeside
