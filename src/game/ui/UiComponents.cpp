/*
 * Per-frame behaviour of small interface components that read game, screen or camera state and
 * write it to a canvas, rectangle or transform. Handles are resolved at each use, so a missing
 * target makes the step do nothing. The bar's canvas, the billboard and the pinned height compare
 * first and write only on a difference.
 */
#include "game/ui/UiComponents.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/SceneObject.h"
#include "engine/time/Time.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/ui/BaseView.h"

namespace slopeside {

void UIProgressBar::Awake() {
    canvas_ = gameObject().GetComponentInParent<eng::Canvas>(true);
    progressable_ = gameObject().GetComponentInParent<ProgressableObjective>(true);
}

void UIProgressBar::Start() { SetShown(false); }

void UIProgressBar::SetShown(bool shown) {
    if (eng::Canvas* c = canvas_.Get(); c && c->enabled() != shown) c->SetEnabled(shown);
}

void UIProgressBar::Update() {
    const ProgressableObjective* p = progressable_.Get();
    // The flag first: most stands are idle, and the client's handle need not be resolved then.
    const bool serving = p && p->IsProgressing() && p->IsBusy();
    SetShown(serving);
    if (!serving) return;
    if (eng::Image* fill = progressFill.Get()) fill->fillAmount = eng::ProgressBar::Normalized(p->ProgressValue, 0.0f, p->ProgressMaxValue);
}

void SafeArea::Awake() { Apply(); }

void SafeArea::FixedUpdate() {
    // This tests the frame number, not a count of steps: a matching frame with several fixed steps
    // refits in each, and one with none leaves the refit to a later multiple of 30.
    if (eng::Time::frameCount() % 30 == 0) Apply();
}

void SafeArea::Apply() {
    eng::UiRect* r = safeArea.Get();
    if (!r) return;
    const eng::Vec4 a = eng::Screen::SafeArea();  // x, y, width, height
    // A size of 0 is replaced by 1 to keep the divisions below defined.
    const float w = eng::Screen::Width() > 0.0f ? eng::Screen::Width() : 1.0f;
    const float h = eng::Screen::Height() > 0.0f ? eng::Screen::Height() : 1.0f;
    // Anchors are fractions of the screen: x 50 and safe width 900 on a width of 1000 give 0.05
    // and 0.95.
    r->anchorMin = eng::Vec2(a.x / w, 0.0f);
    r->anchorMax = eng::Vec2((a.x + a.z) / w, (a.y + a.w) / h);
}

void UIBillboard::LateUpdate() {
    if (appliedVersion_ == WorldCamera::PoseVersion()) return;
    appliedVersion_ = WorldCamera::PoseVersion();
    const eng::Vec3 forward = revert ? -WorldCamera::Forward() : WorldCamera::Forward();
    transform().SetRotation(glm::quatLookAtLH(glm::normalize(forward), WorldCamera::Up()));
}

void UILocalPositionY::LateUpdate() {
    eng::Vec3 p = transform().localPosition();
    if (p.y == localPositionY) return;
    p.y = localPositionY;
    transform().SetLocalPosition(p);
}

void SetTransformOnStart::Start() {
    if (const eng::SceneObject* t = target.Get())
        transform().SetPositionAndRotation(t->transform().position(), t->transform().rotation());
}

}  // namespace slopeside
