#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/LegacyAnimation.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/MonoSingleton.h"


namespace slopeside {

// Hosts the routines of every flow action played on its own (actions inside a sequence run in
// their sequencer's routine).
class FlowActionsController : public MonoSingleton<FlowActionsController> {};

// A small presentational step that designers chain into sequences. Play() runs it on its own
// (hosted by the flow-actions controller; nothing happens without one); a sequencer instead
// runs its GetActionEnumerator() as a nested routine. Immediate actions do their work when
// asked for their routine and return none (one frame inside a sequence).
class BaseFlowAction : public eng::Component {
public:
    void Start() override { OnFlowStart(); }

    virtual void OnFlowStart() {}
    virtual eng::Routine GetActionEnumerator();
    virtual bool CompleteCondition() { return true; }
    // Stops the routine of the last Play; subclasses also restore their start values.
    virtual void ResetAction();
    void Play();
    bool IsPlaying() const;

protected:
    eng::RoutineHandle routine_;
};

// An action that, when asked, waits until its completion condition holds, then one frame.
class BaseWaitFlowAction : public BaseFlowAction {
public:
    eng::Routine GetActionEnumerator() override;

protected:
    eng::Routine WaitForCompletion();
    bool waitForComplete = true;
};

// Runs its actions one after another, each to its end; empty entries are skipped. Playing it
// again cancels the running play and resets every action first. Looping starts over at once.
class FlowActionsSequencer : public BaseWaitFlowAction {
public:
    std::vector<eng::Ref<BaseFlowAction>> actions;
    bool loop = false;
    template <class V> void Reflect(V& v) {
        v("actions", actions);
        v("loop", loop);
        v("waitForComplete", waitForComplete);
    }
    eng::Routine GetActionEnumerator() override;
    void ResetAction() override;
    int runs() const { return runs_; }

private:
    eng::Routine Run();
    int runs_ = 0;
};

// Sets a canvas group shown (alpha 1, interactable, blocking) or hidden when it starts.
class CanvasGroupInitializer : public eng::Component {
public:
    eng::Ref<eng::CanvasGroup> target;
    bool hideOnStart = false;
    template <class V> void Reflect(V& v) {
        v("target", target);
        v("hideOnStart", hideOnStart);
    }
    void Start() override;
};

class DoWaitForSeconds : public BaseFlowAction {
public:
    float seconds = 0.0f;
    template <class V> void Reflect(V& v) { v("seconds", seconds); }
    eng::Routine GetActionEnumerator() override;
};

class DoObjectActive : public BaseFlowAction {
public:
    eng::Ref<eng::SceneObject> target;
    bool state = true;
    template <class V> void Reflect(V& v) {
        v("target", target);
        v("state", state);
    }
    eng::Routine GetActionEnumerator() override;
};

class DoCanvasGroupInteractable : public BaseFlowAction {
public:
    eng::Ref<eng::CanvasGroup> target;
    bool interactable = true;
    template <class V> void Reflect(V& v) {
        v("target", target);
        v("interactable", interactable);
    }
    eng::Routine GetActionEnumerator() override;
};

// Shows or hides a view by its type name (hiding with its animation).
class DoShowView : public BaseFlowAction {
public:
    std::string view;
    bool show = true;
    template <class V> void Reflect(V& v) {
        v.Required("view", view);
        v("show", show);
    }
    eng::Routine GetActionEnumerator() override;
};

// Fades a canvas group in (to 1) or out (to 0), starting from the other end when resetAlpha.
class DoFadeCanvasGroup : public BaseWaitFlowAction {
public:
    eng::Ref<eng::CanvasGroup> target;
    float duration = 0.3f;
    float delay = 0.0f;
    bool resetAlpha = true;
    eng::Ease ease = eng::Ease::OutQuad;
    template <class V> void Reflect(V& v) {
        v("target", target);
        v("duration", duration);
        v("delay", delay);
        v("resetAlpha", resetAlpha);
        v("ease", ease);
        v("waitForComplete", waitForComplete);
    }
    eng::Routine GetActionEnumerator() override;
    bool CompleteCondition() override;
    void ResetAction() override;

protected:
    explicit DoFadeCanvasGroup(float to) : to_(to) {}
    float to_;
    eng::Tween tween_;
};
class DoFadeInCanvasGroup : public DoFadeCanvasGroup {
public:
    DoFadeInCanvasGroup() : DoFadeCanvasGroup(1.0f) {}
};
class DoFadeOutCanvasGroup : public DoFadeCanvasGroup {
public:
    DoFadeOutCanvasGroup() : DoFadeCanvasGroup(0.0f) {}
};

class DoPlayLegacyAnimation : public BaseFlowAction {
public:
    eng::Ref<eng::LegacyAnimation> animationComponent;
    std::string clip;
    bool waitForComplete = true;
    template <class V> void Reflect(V& v) {
        v("animationComponent", animationComponent);
        v("clip", clip);
        v("waitForComplete", waitForComplete);
    }
    eng::Routine GetActionEnumerator() override;
};

class DoPlayParticles : public BaseFlowAction {
public:
    eng::Ref<eng::ParticleSystem> particles;
    bool withChildren = true;
    float timeDelay = 0.0f;
    template <class V> void Reflect(V& v) {
        v("particles", particles);
        v("withChildren", withChildren);
        v("timeDelay", timeDelay);
    }
    eng::Routine GetActionEnumerator() override;
};

// One part of a panel sliding in from the left: it starts a screen width to the left of its
// authored place and slides there; the next part starts `waitForNextTime` later.
class DoShowPartialUI : public BaseFlowAction {
public:
    eng::Ref<eng::UiRect> targetRect;
    float waitForNextTime = 0.05f;
    float duration = 0.3f;
    eng::Ease ease = eng::Ease::OutQuart;
    template <class V> void Reflect(V& v) {
        v("targetRect", targetRect);
        v("waitForNextTime", waitForNextTime);
        v("duration", duration);
        v("ease", ease);
    }
    void Awake() override;
    eng::Routine GetActionEnumerator() override;
    void ResetAction() override;
    eng::Vec2 fromValue{0, 0};
    eng::Vec2 toValue{0, 0};

private:
    eng::Tween tween_;
};

// A panel's show: its parts slide in one after another, then `onCompleted` runs.
class DoShowUI : public BaseWaitFlowAction {
public:
    std::vector<eng::Ref<DoShowPartialUI>> actions;
    eng::Ref<eng::UiRect> targetRect;
    eng::ActionList onCompleted;
    template <class V> void Reflect(V& v) {
        v("actions", actions);
        v("targetRect", targetRect);
        v("onCompleted", onCompleted);
    }
    void Awake() override;
    eng::Routine GetActionEnumerator() override;
    void ResetAction() override;
    eng::Vec2 baseAnchoredPosition{0, 0};

private:
    eng::Routine Run();
};

// A panel's hide: it slides 1200 units to the left; `onCompleted` (and the code callback, the
// view's end of hide) runs when the slide ends.
class DoHideUI : public BaseFlowAction {
public:
    eng::Ref<eng::UiRect> targetRect;
    eng::Ref<eng::Image> backgroundImage;
    float waitForNextTime = 0.05f;
    float duration = 0.15f;
    eng::Ease ease = eng::Ease::Linear;
    eng::ActionList onCompleted;
    std::function<void()> onCompletedCallback;
    template <class V> void Reflect(V& v) {
        v("targetRect", targetRect);
        v("backgroundImage", backgroundImage);
        v("waitForNextTime", waitForNextTime);
        v("duration", duration);
        v("ease", ease);
        v("onCompleted", onCompleted);
    }
    void Awake() override;
    eng::Routine GetActionEnumerator() override;
    void ResetAction() override;
    eng::Vec2 fromValue{0, 0};
    eng::Vec2 toValue{0, 0};

private:
    eng::Tween tween_;
};

// Tween helpers on interface state (anchored position, canvas group alpha).
struct UiTweens {
    static eng::Tween AnchorPos(eng::UiRect& rect, const eng::Vec2& to, float duration);
    static eng::Tween AnchorPosX(eng::UiRect& rect, float to, float duration);
    static eng::Tween Fade(eng::CanvasGroup& group, float to, float duration);
    static eng::Tween Fade(eng::Image& image, float to, float duration);
};

}  // namespace slopeside
