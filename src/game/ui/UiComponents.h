#pragma once
#include "engine/core/Ref.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

class ProgressableObjective;

// The bar over a service point while it serves: shown only while the point has a client and
// is processing, filled by its progress (full when its time is 0).
class UIProgressBar : public eng::Component {
public:
    eng::Ref<eng::Image> progressFill;
    template <class V> void Reflect(V& v) { v.Required("progressFill", progressFill); }
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void SetShown(bool shown);
    eng::Ref<eng::Canvas> canvas_;
    eng::Ref<ProgressableObjective> progressable_;
};

// Fits its rectangle to the screen's safe area (left, right and top edges; the bottom stays at
// the screen's bottom), when created and every 30th frame's fixed step.
class SafeArea : public eng::Component {
public:
    eng::Ref<eng::UiRect> safeArea;
    template <class V> void Reflect(V& v) { v("safeArea", safeArea); }
    void Awake() override;
    void FixedUpdate() override;
    void Apply();
};

// Turns a world canvas to face the way the camera looks (away from it when `revert`), after
// every other update of the frame.
class UIBillboard : public eng::Component {
public:
    static constexpr int ExecutionOrder = 1000;
    bool revert = false;
    template <class V> void Reflect(V& v) { v("revert", revert); }
    void OnEnable() override { appliedVersion_ = 0; }
    void LateUpdate() override;

private:
    // World canvases sit on objects that do not turn: the rotation is set again only when the
    // camera's pose changes.
    uint64_t appliedVersion_ = 0;
};

// Pins the object's local height, after every other update of the frame.
class UILocalPositionY : public eng::Component {
public:
    static constexpr int ExecutionOrder = 1000;
    float localPositionY = 3.0f;
    template <class V> void Reflect(V& v) { v("localPositionY", localPositionY); }
    void LateUpdate() override;
};

// Copies another object's world position and rotation when it starts.
class SetTransformOnStart : public eng::Component {
public:
    eng::Ref<eng::SceneObject> target;
    template <class V> void Reflect(V& v) { v("target", target); }
    void Start() override;
};

}  // namespace slopeside
