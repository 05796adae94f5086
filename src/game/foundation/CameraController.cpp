/*
 * Moves the camera rig and sets the zoom from gestures, arrow keys, a followed target or a
 * one-time tween. Pan and pinch listeners change the position and size directly and leave state
 * behind: panVelocity, isPanning and isZooming. LateUpdate then follows the target, springs the
 * zoom back, applies the keys and adds the glide, in that order. While no drag is in progress, its
 * last step also clamps the result into the range box, whichever step moved the rig.
 */
#include "game/foundation/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "game/foundation/InputController.h"
#include "game/foundation/RaycastUtil.h"

namespace slopeside {

using eng::Vec3;

namespace {

// Critically damped smoothing towards `to` (no speed limit); `velocity` carries its state.
Vec3 SmoothDamp(const Vec3& from, const Vec3& to, Vec3& velocity, float smoothTime, float dt) {
    // The floor keeps the division below finite when smoothTime is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x). With smoothTime 0.3 and dt 0.02, x is about 0.133 and decay about
    // 0.875, so from rest a gap of 1 shrinks to about 0.992 in the first step.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 change = from - to;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    Vec3 out = to + (change + temp) * decay;
    // No overshoot past the target.
    if (glm::dot(to - from, out - to) > 0.0f) {
        out = to;
        // As out now equals to, this sets the velocity to zero; the floor on dt avoids dividing 0
        // by 0.
        velocity = (out - to) / std::max(dt, 1e-6f);
    }
    return out;
}

}  // namespace

void CameraController::Awake() {
    cameraMain_ = gameObject().GetComponentInChildren<eng::Camera>(true);
    if (!cameraMain_) cameraMain_ = eng::Camera::Main();
}

void CameraController::OnEnable() {
    eng::InputSystem& input = eng::Input::Install(world());
    // The ids are kept for OnDestroy, and the test against 0 stops a second enable from
    // registering twice. Listeners stay registered while the component is disabled;
    // GesturesBlocked ignores their input then.
    if (panListener_ == 0) panListener_ = input.AddPanListener([this](const eng::PanGesture& g) { OnPan(g); });
    if (pinchListener_ == 0) pinchListener_ = input.AddPinchListener([this](const eng::PinchGesture& g) { OnPinch(g); });
}

void CameraController::OnDestroy() {
    // The callbacks capture this, so they must be removed before the object goes away.
    if (eng::InputSystem* input = eng::InputSystem::Find(world())) {
        input->RemoveListener(panListener_);
        input->RemoveListener(pinchListener_);
    }
    panListener_ = pinchListener_ = 0;
    moveTween_.Kill();
}

bool CameraController::GesturesBlocked() const {
    return LockGestures || !isActiveAndEnabled() || IsBlockingViewOpen();
}

Vec3 CameraController::Clamp(const Vec3& p, TriggeredLimit& limit) const {
    limit = TriggeredLimit::None;
    const eng::BoxCollider* box = cameraRange.Get();
    if (!box) return p;
    const Vec3 pos = box->transform().position();
    const Vec3 scale = box->transform().lossyScale();
    Vec3 out = p;
    bool touched[3] = {false, false, false};
    for (int a = 0; a < 3; ++a) {
        const float low = pos[a] + box->center()[a] - box->size()[a] * scale[a] * 0.5f;
        const float high = pos[a] + box->center()[a] + box->size()[a] * scale[a] * 0.5f;
        // Lying exactly on a face counts as touching it, so a rig resting at the edge still
        // reports its limit.
        touched[a] = p[a] <= low || p[a] >= high;
        // std::clamp needs its bounds in order, and a negative scale would swap low and high.
        out[a] = std::clamp(p[a], std::min(low, high), std::max(low, high));
    }
    // Only one axis is reported, the first touched in the order x, y, z.
    if (touched[0]) limit = TriggeredLimit::X;
    else if (touched[1]) limit = TriggeredLimit::Y;
    else if (touched[2]) limit = TriggeredLimit::Z;
    return out;
}

Vec3 CameraController::RigPositionCentring(const Vec3& world) const {
    const eng::Camera* cam = cameraMain_.Get();
    // Without a camera the rig's own position is returned, so callers leave it where it is.
    if (!cam) return transform().position();
    // The camera may sit off the rig's origin: move the rig so that the camera lands on the
    // point of the top plane that looks at `world`.
    const Vec3 offset = cam->transform().position() - transform().position();
    return RaycastUtil::GetTopPlaneRaycastPoint(*cam, world) - offset;
}

void CameraController::DoMoveCameraOneTime(eng::Transform* t, float duration) {
    if (!t) return;
    moveTween_.Kill();
    // The destination is worked out once, so later movement of t is not followed. The earlier
    // tween is killed first so that two do not drive the rig together.
    moveTween_ = eng::Tweens::Move(gameObject(), RigPositionCentring(t->position()), duration);
}

void CameraController::OnPan(const eng::PanGesture& g) {
    eng::Camera* cam = cameraMain_.Get();
    if (!cam) return;
    // Handled before the blocked test, so a drag that ends after a view has opened still clears
    // isPanning and lets the glide resume.
    if (g.state == eng::GestureState::Ended) {
        isPanning = false;
        return;
    }
    if (GesturesBlocked()) return;
    if (g.state == eng::GestureState::Began) {
        panBeganPoint = RaycastUtil::GetWorldInputPosition(*cam, g.focus);
        return;
    }
    isPanning = true;
    // Moves the rig so that the point first grabbed comes back under the finger: grabbed at x 5
    // and now over x 7, d.x is -2. That is why panBeganPoint stays fixed during the drag.
    Vec3 d = panBeganPoint - RaycastUtil::GetWorldInputPosition(*cam, g.focus);
    d.y = 0.0f;
    TriggeredLimit limit;
    transform().SetPosition(Clamp(transform().position() + d, limit));
    const float dt = eng::Time::unscaledDeltaTime();
    // With the negative default panSpeed, the subtraction builds up glide in the same direction as
    // d.
    panVelocity.x -= d.x * panSpeed * panVelocityMultiplier * dt;
    panVelocity.z -= d.z * panSpeed * panVelocityMultiplier * dt;
    // Caps the glide per frame at twice the latest drag step, but never below 1: a step of 3
    // allows 6, a step of 0.2 allows 1.
    const float maxLength = std::max(1.0f, 2.0f * glm::length(d));
    const float len = glm::length(panVelocity);
    if (len > maxLength) panVelocity *= maxLength / len;
}

void CameraController::OnPinch(const eng::PinchGesture& g) {
    eng::Camera* cam = cameraMain_.Get();
    if (!cam) return;
    if (g.state == eng::GestureState::Ended) {
        isZooming = false;
        return;
    }
    if (g.state != eng::GestureState::Executing || GesturesBlocked()) return;
    isZooming = true;
    const float m = g.movement;
    if (g.scaleFactor > 1.0f) cam->orthographicSize -= m * zoomSpeed;
    else if (g.scaleFactor < 1.0f) cam->orthographicSize += m * zoomSpeed;
    // With the default values a pinch can reach 6 to 18, beyond the resting range of 8 to 16;
    // LateUpdate brings the size back after release.
    cam->orthographicSize = std::clamp(cam->orthographicSize, ortoZoomMin - zoomOffset, ortoZoomMax + zoomOffset);
}

void CameraController::LateUpdate() {
    eng::Camera* cam = cameraMain_.Get();
    if (target) {
        const Vec3 goal = RigPositionCentring(target->transform().position());
        transform().SetPosition(SmoothDamp(transform().position(), goal, followVelocity, 0.3f, eng::Time::deltaTime()));
    }
    const float dt = eng::Time::unscaledDeltaTime();
    if (cam && !isZooming) {
        // Closes a share of the excess each frame: at dt 0.02 the share is 0.2, so size 18 goes to
        // 17.6 when the maximum is 16. The cap at 1 stops a long frame from overshooting.
        const float k = std::clamp(dt * 10.0f, 0.0f, 1.0f);
        if (cam->orthographicSize < ortoZoomMin) cam->orthographicSize += (ortoZoomMin - cam->orthographicSize) * k;
        else if (cam->orthographicSize > ortoZoomMax) cam->orthographicSize += (ortoZoomMax - cam->orthographicSize) * k;
    }
    // Arrow keys held pan across the ground, a screen height every two seconds.
    if (!GesturesBlocked() && cam) {
        Vec3 dir(0.0f);
        if (eng::Input::GetKey(eng::Key::Left)) dir.x -= 1.0f;
        if (eng::Input::GetKey(eng::Key::Right)) dir.x += 1.0f;
        if (eng::Input::GetKey(eng::Key::Up)) dir.z += 1.0f;
        if (eng::Input::GetKey(eng::Key::Down)) dir.z -= 1.0f;
        if (dir != Vec3(0.0f)) {
            TriggeredLimit limit;
            transform().SetPosition(Clamp(transform().position() + dir * (cam->orthographicSize * dt), limit));
        }
    }
    // Applied once per frame, during a drag too. At 0.92, a velocity of 1 falls to about 0.66
    // after five frames.
    panVelocity *= panDampening;
    if (!isPanning) {
        TriggeredLimit limit;
        const Vec3 p = Clamp(transform().position() + panVelocity, limit);
        transform().SetPosition(p);
        // Drops the glide into the touched face, so it does not keep pushing against the edge.
        // OnPan gives panVelocity no y part, so Y needs no case.
        if (limit == TriggeredLimit::X) panVelocity.x = 0.0f;
        if (limit == TriggeredLimit::Z) panVelocity.z = 0.0f;
    }
}

}  // namespace slopeside
