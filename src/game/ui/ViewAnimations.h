#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/ui/BaseView.h"
#include "game/ui/FlowActions.h"

namespace slopeside {

// A view's show and hide as flow actions: the show plays its DoShowUI, the hide its DoHideUI,
// whose end hides the view. Without a flow-actions controller (nothing can play) or without a
// hide action the view hides at once rather than never.
class ShowHideViewTween : public eng::Component, public IShowHideAnimation {
public:
    eng::Ref<DoShowUI> doShowUI;
    eng::Ref<DoHideUI> doHideUI;
    template <class V> void Reflect(V& v) {
        v("doShowUI", doShowUI);
        v("doHideUI", doHideUI);
    }
    void StartHideTween(std::function<void()> onCompleted) override;
    void StartShowTween() override;
};

// An endless punch of the object's scale (one swing), each loop from the start; the first
// starts after a random 0.1 to 0.5 s.
class ScaleTween : public eng::Component {
public:
    eng::Vec3 punch{0.1f, 0.1f, 0.1f};
    float duration = 0.0f;
    eng::Ease ease = eng::Ease::Default;
    template <class V> void Reflect(V& v) {
        v("punch", punch);
        v("duration", duration);
        v("ease", ease);
    }
    void Start() override;
    void OnDestroy() override { tween.Kill(); }
    void Rewind() { tween.Rewind(); }
    void Restart() { tween.Restart(); }
    eng::Tween tween;
};

// An endless back-and-forth of the element's horizontal offset to `endValue`.
class RightViewTween : public eng::Component {
public:
    float endValue = 0.0f;
    float duration = 1.0f;
    eng::Ease ease = eng::Ease::Default;
    template <class V> void Reflect(V& v) {
        v("endValue", endValue);
        v("duration", duration);
        v("ease", ease);
    }
    void Start() override;
    void OnDestroy() override { tween.Kill(); }
    void Rewind() { tween.Rewind(); }
    void Restart() { tween.Restart(); }
    eng::Tween tween;
};

// Random draws of the interface's presentation (delays, scatter), apart from the game's
// generator so that what the interface shows never changes how the game plays.
struct UiRandom {
    static float Range(float min, float max);
    static eng::Vec3 InsideUnitSphere();
};

}  // namespace slopeside
