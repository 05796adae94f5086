#pragma once
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/physics/LayerMask.h"
#include "game/foundation/ClickableObjective.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// Turns taps on the world into click events: the camera ray through the tap finds the first
// clickable object on the hit object or its parents, and the event of its kind is raised.
class RaycastInputController : public MonoSingleton<RaycastInputController> {
public:
    eng::LayerMask LayerMask = eng::LayerMask::Everything();
    bool LockGestures = false;
    // While set and the tutorial is not completed, only this object reacts to taps.
    IClickable* CurrentActiveRaycastTutorialTarget = nullptr;

    template <class V> void Reflect(V& v) { v("LayerMask", LayerMask); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // What a tap at a screen point would hit (nullptr for nothing clickable).
    IClickable* ClickableAt(const eng::Vec2& screenPoint) const;
    void OnTap(const eng::TapGesture& g);

private:
    int tapListener_ = 0;
};

}  // namespace slopeside
