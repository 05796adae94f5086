/*
 * Drives a car along its waypoints and holds the stepping maths that BusAgent shares. Set starts a
 * route; Update then turns the car, drops reached waypoints, takes a braking factor from the
 * collision detector and moves. A route ends in CompletePath on arrival or in ForceFinishPath at
 * once, and both raise PathCompleted. Either can hide the car underground, which the next Set
 * undoes.
 */
#include "game/simulation/CarAgent.h"

#include "engine/anim/Renderer.h"
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "game/economy/Parking.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"

namespace slopeside {

eng::Vec3 VehicleDriving::MoveTowards(const eng::Vec3& from, const eng::Vec3& to, float step) {
    const eng::Vec3 d = to - from;
    const float len = glm::length(d);
    // Returning the goal itself prevents overshoot: from 0 to 10 in steps of 4 gives 4, 8, 10.
    if (len <= step || len == 0.0f) return to;
    return from + d * (step / len);
}

bool VehicleDriving::IsNear(const eng::Vec3& a, const eng::Vec3& b) {
    const eng::Vec3 d = a - b;
    // Squared lengths are compared to spare the root, so the limit here is 0.01.
    return glm::dot(d, d) <= ArrivalDistance * ArrivalDistance;
}

void CarAgent::Awake() { rendererScaleAnimation_ = GetComponentInChildren<eng::LegacyAnimation>(true); }

void CarAgent::Set(const std::vector<CarWaypoint*>& route, float newSpeed) {
    speed = newSpeed;
    path.clear();
    for (CarWaypoint* w : route) path.emplace_back(w);
    TargetWaypoint = route.empty() ? nullptr : route.back();
    IsPathCompleted = false;
    SetUnderground(false);
    if (eng::LegacyAnimation* a = rendererScaleAnimation_.Get()) a->Play();
}

void CarAgent::SetUnderground(bool below) {
    // Cars parked underground share one entrance point: out of sight, they must not stand in
    // the way of the next car driving down (its look-ahead would stop it there for ever).
    if (below == underground_) return;
    underground_ = below;
    for (eng::Collider* c : gameObject().GetComponentsInChildren<eng::Collider>(true)) c->SetEnabled(!below);
    for (eng::Renderer* r : gameObject().GetComponentsInChildren<eng::Renderer>(true)) r->SetEnabled(!below);
}

bool CarAgent::IsTargetAParkingSlot() const {
    const CarWaypoint* t = TargetWaypoint.Get();
    return t && dynamic_cast<const ParkingSlot*>(t);
}

bool CarAgent::IsTargetAUndergroundParkingSlot() const {
    const CarWaypoint* t = TargetWaypoint.Get();
    return t && dynamic_cast<const ParkingUndergroundSlot*>(t);
}

void CarAgent::Update() {
    // A waypoint destroyed under the car (its scene unloaded) is skipped.
    while (!path.empty() && !path.front()) path.pop_front();
    if (path.empty()) return;
    const float dt = eng::Time::deltaTime();
    eng::Transform& t = transform();
    const eng::Vec3 w = path.front()->transform().position();
    const eng::Vec3 here = t.position();

    // Turn towards the waypoint, upright.
    eng::Vec3 flat = w - here;
    flat.y = 0.0f;
    // Directly above or below the waypoint there is no heading to turn to, so the rotation is
    // kept.
    if (glm::dot(flat, flat) > 1e-12f) {
        const eng::Quat look = glm::quatLookAtLH(glm::normalize(w - here), eng::kVec3Up);
        // Closes a share of the remaining angle: 20% at a dt of 0.02. The clamp prevents turning
        // past the goal in frames longer than 0.1 seconds.
        t.SetRotation(glm::slerp(t.rotation(), look, std::clamp(dt * 10.0f, 0.0f, 1.0f)));
    }

    if (VehicleDriving::IsNear(here, w)) {
        if (path.size() > 1) {
            path.pop_front();
            return;
        }
        const CarWaypoint* target = TargetWaypoint.Get();
        if (!IsPathCompleted && (!target || VehicleDriving::IsNear(here, target->transform().position()))) {
            CompletePath();
            return;
        }
    }

    // Comes before the move, so this frame's step already uses the new factor.
    UpdateBraking(dt);
    t.SetPosition(VehicleDriving::MoveTowards(here, w, dt * speed * SpeedUpMultiplier * breakMultiplier));
}

void CarAgent::UpdateBraking(float dt) {
    const CarCollisionDetector* detector = carCollisionDetector.Get();
    if (!detector || !detector->IsActive) {
        // With no active detector the car returns to full speed at once, without the easing below.
        breakMultiplier = 1.0f;
        return;
    }
    if (detector->HasCollision()) {
        // An obstacle at distance 1.0 gives half speed; at 0.5 or less the car stands, and from
        // 1.5 on it is not slowed.
        breakMultiplier = std::clamp(detector->Obstacle().distance - 0.5f, 0.0f, 1.0f);
        return;
    }
    // Once the way is clear the brake eases off: from 0 at a dt of 0.02 the factor goes 0.1, then
    // 0.19.
    breakMultiplier += (1.0f - breakMultiplier) * std::clamp(dt * 5.0f, 0.0f, 1.0f);
}

void CarAgent::CompletePath() {
    if (const CarWaypoint* target = TargetWaypoint.Get(); target && IsTargetAParkingSlot())
        eng::Tweens::Rotate(gameObject(), target->transform().rotation(), 0.1f);
    // Arrived before the event: the listeners (the clients getting out, the parking panel's
    // occupancy) count this car as parked.
    IsPathCompleted = true;
    // With the path empty, Update returns early and cannot complete the same route twice.
    path.clear();
    if (IsTargetAUndergroundParkingSlot()) SetUnderground(true);
    if (eng::LegacyAnimation* a = rendererScaleAnimation_.Get()) a->Stop();
    EventsController::TriggerEvent(CarAgentEvent::PathCompleted, this);
}

void CarAgent::ForceFinishPath() {
    ForcedSpawnOnNewSession = true;
    // Only a parking target moves the car; with another target it ends its route where it stands.
    if (const CarWaypoint* target = TargetWaypoint.Get(); target && IsAtParkingSlot())
        transform().SetPositionAndRotation(target->transform().position(), target->transform().rotation());
    IsPathCompleted = true;
    if (IsTargetAUndergroundParkingSlot()) SetUnderground(true);
    // Set does not switch the detector on again; a CarCollisionDetectorSwitcher with a true state
    // does.
    if (CarCollisionDetector* d = carCollisionDetector.Get()) d->IsActive = false;
    path.clear();
    if (eng::LegacyAnimation* a = rendererScaleAnimation_.Get()) a->Stop();
    EventsController::TriggerEvent(CarAgentEvent::PathCompleted, this);
}

}  // namespace slopeside
