#pragma once
#include "engine/anim/Camera.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/tween/Tween.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// The camera rig: pans with a drag (gliding on after release, inside the range box), zooms with
// a pinch (overshooting the range a little, springing back after release), follows a target or
// moves to one once. Its camera is the first Camera under the rig.
class CameraController : public MonoSingleton<CameraController> {
public:
    enum class TriggeredLimit { None = 0, X = 1, Y = 2, Z = 3 };
    // After every other component's LateUpdate.
    static constexpr int ExecutionOrder = 10000;

    float panSpeed = -0.04f;
    float panDampening = 0.92f;
    float panVelocityMultiplier = 1.8f;
    float zoomSpeed = 0.1f;
    float ortoZoomMin = 8.0f;
    float ortoZoomMax = 16.0f;
    float zoomOffset = 2.0f;
    eng::LayerMask groundLayer;
    eng::Ref<eng::BoxCollider> cameraRange;
    bool LockGestures = false;

    eng::Vec3 panVelocity{0.0f};
    eng::Vec3 panBeganPoint{0.0f};
    bool isPanning = false;
    bool isZooming = false;
    eng::Ref<eng::SceneObject> target;
    eng::Vec3 followVelocity{0.0f};

    template <class V> void Reflect(V& v) {
        v("panSpeed", panSpeed);
        v("panDampening", panDampening);
        v("panVelocityMultiplier", panVelocityMultiplier);
        v("zoomSpeed", zoomSpeed);
        v("ortoZoomMin", ortoZoomMin);
        v("ortoZoomMax", ortoZoomMax);
        v("zoomOffset", zoomOffset);
        v("groundLayer", groundLayer);
        v.Required("cameraRange", cameraRange);
        if constexpr (requires { v.Fail(std::string(), std::string()); }) Check(v);
    }

    float MinOrtoSize() const { return ortoZoomMin; }
    float MaxOrtoSize() const { return ortoZoomMax; }
    eng::Camera* CameraMain() const { return cameraMain_.Get(); }
    void SetTargetToFollow(eng::SceneObject* t) { target = t; }
    // Animates the rig over `duration` seconds to where it has `t` in the centre of the screen.
    void DoMoveCameraOneTime(eng::Transform* t, float duration);

    // The point clamped into the range box, and which face it touched.
    eng::Vec3 Clamp(const eng::Vec3& p, TriggeredLimit& limit) const;
    // The rig position that has a world point in the centre of the screen.
    eng::Vec3 RigPositionCentring(const eng::Vec3& world) const;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void OnPan(const eng::PanGesture& g);
    void OnPinch(const eng::PinchGesture& g);

private:
    template <class V> void Check(V& v) {
        const float values[] = {panSpeed, panDampening, panVelocityMultiplier, zoomSpeed, ortoZoomMin, ortoZoomMax, zoomOffset};
        for (float f : values)
            if (!std::isfinite(f)) v.Fail(v.PointerOf("panSpeed"), "camera values must be finite numbers");
        if (ortoZoomMin - zoomOffset <= 0.0f)
            v.Fail(v.PointerOf("zoomOffset"), "the smallest zoom (ortoZoomMin - zoomOffset) must be above 0");
        if (ortoZoomMax < ortoZoomMin) v.Fail(v.PointerOf("ortoZoomMax"), "must not be below ortoZoomMin");
        if (zoomOffset < 0.0f) v.Fail(v.PointerOf("zoomOffset"), "must not be negative");
    }
    bool GesturesBlocked() const;

    eng::Ref<eng::Camera> cameraMain_;
    int panListener_ = 0, pinchListener_ = 0;
    eng::Tween moveTween_;
};

}  // namespace slopeside
