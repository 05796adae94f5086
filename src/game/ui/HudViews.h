#pragma once
#include "engine/core/Ref.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/MonoSingleton.h"
#include "game/ui/FlowActions.h"
#include "game/ui/HudBar.h"

namespace slopeside {

// The row of buttons under the top bar: resorts, statistics, quests (each opens its view
// through the panel switcher, authored on the buttons).
class TopView : public HudBar {
public:
    eng::Ref<FlowActionsSequencer> questCompletedToast;
    eng::Ref<FlowActionsSequencer> newQuestToast;
    eng::Ref<eng::SceneObject> questButtonExMark;
    bool isReadyToShowCompletedToast = false;
    template <class V> void Reflect(V& v) {
        v("questCompletedToast", questCompletedToast);
        v("newQuestToast", newQuestToast);
        v("questButtonExMark", questButtonExMark);
    }
    void Awake() override;
    // A completed quest's notice waits until no blocking view is open.
    void FixedUpdate() override;
    void ShowNewQuestToast();
};

// The bottom row: campaign, epic upgrades, settings, technologies and the rating button (hidden
// until the rating may be asked for).
class BottomView : public HudBar {
public:
    eng::Ref<eng::Button> rateGameBtn;
    eng::Ref<eng::Button> technologiesBtn;
    eng::Ref<eng::CanvasGroup> adCampaignCanvasGroup;
    eng::Ref<eng::Text> adCampaignTime;
    bool rateGameShowed = false;
    template <class V> void Reflect(V& v) {
        v("rateGameBtn", rateGameBtn);
        v("technologiesBtn", technologiesBtn);
        v("adCampaignCanvasGroup", adCampaignCanvasGroup);
        v("adCampaignTime", adCampaignTime);
    }
    void Awake() override;
    // The campaign timer: shown while a campaign runs, as hh:mm:ss (rewritten each new second).
    void Update() override;
    eng::Button* TechnologiesBtn() const { return technologiesBtn.Get(); }

private:
    long shownSeconds_ = -1;
};

// The column of running special-bonus timers (each shown only while its bonus runs).
class LeftView : public HudBar {
public:
    eng::Ref<eng::SceneObject> fastProgressItem;
    eng::Ref<eng::SceneObject> instantEntryItem;
    eng::Ref<eng::Text> fastProgressTime;
    eng::Ref<eng::Text> instantEntryTime;
    template <class V> void Reflect(V& v) {
        v("fastProgressItem", fastProgressItem);
        v("instantEntryItem", instantEntryItem);
        v("fastProgressTime", fastProgressTime);
        v("instantEntryTime", instantEntryTime);
    }
    void Awake() override;
    void Update() override;

private:
    long shown_[2] = {-1, -1};
};

// The column of special-bonus offers: buttons only.
class RightView : public HudBar {};

}  // namespace slopeside
