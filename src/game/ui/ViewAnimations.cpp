/*
 * Starts the interface's tweens and supplies their random values. The two looping tweens run
 * without end from Start until OnDestroy kills them, while a view's hide ends by calling back.
 */
#include "game/ui/ViewAnimations.h"

#include <random>

#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"

namespace slopeside {
namespace {
std::minstd_rand& Generator() {
    // One generator with a fixed seed serves every draw, so each run repeats the same sequence and
    // an added draw shifts all later ones.
    static std::minstd_rand g(20261225u);
    return g;
}
}  // namespace

float UiRandom::Range(float min, float max) {
    std::uniform_real_distribution<float> d(min, max);
    return d(Generator());
}

eng::Vec3 UiRandom::InsideUnitSphere() {
    for (;;) {
        const eng::Vec3 p(Range(-1, 1), Range(-1, 1), Range(-1, 1));
        // Points in the cube but outside the sphere are drawn again, which keeps the spread even;
        // about half pass, so the number of draws varies.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

void ShowHideViewTween::StartShowTween() {
    if (DoShowUI* show = doShowUI.Get()) show->Play();
}

void ShowHideViewTween::StartHideTween(std::function<void()> onCompleted) {
    DoHideUI* hide = doHideUI.Get();
    if (!hide || !FlowActionsController::Instance()) {
        if (onCompleted) onCompleted();
        return;
    }
    hide->onCompletedCallback = std::move(onCompleted);
    hide->Play();
}

void ScaleTween::Start() {
    if (duration <= 0.0f) return;
    tween = eng::Tweens::PunchScale(gameObject(), punch, duration, 1, 1.0f)
                .SetEase(ease)
                .SetLoops(-1, eng::LoopType::Restart)
                .SetDelay(UiRandom::Range(0.1f, 0.5f))
                .SetAutoKill(false);
}

void RightViewTween::Start() {
    eng::UiRect* rect = gameObject().GetComponent<eng::UiRect>();
    if (!rect) rect = &gameObject().AddComponent<eng::UiRect>();
    // Yoyo plays every second loop backwards, so a duration of 1 gives a full swing in 2 seconds.
    tween = UiTweens::AnchorPosX(*rect, endValue, duration).SetEase(ease).SetLoops(-1, eng::LoopType::Yoyo).SetAutoKill(false);
}

}  // namespace slopeside
