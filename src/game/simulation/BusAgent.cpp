/*
 * Steps a bus along its route without turning or braking. Set replaces the route and clears
 * IsPathCompleted; Update then moves towards the front waypoint, drops it when near, and at the
 * last one sets the flag, empties the path and raises the event. The visit in BusController waits
 * on that flag.
 */
#include "game/simulation/BusAgent.h"

#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/CarAgent.h"

namespace slopeside {

void BusAgent::Set(const std::vector<CarWaypoint*>& route, float newSpeed) {
    speed = newSpeed;
    path.clear();
    for (CarWaypoint* w : route) path.emplace_back(w);
    TargetWaypoint = route.empty() ? nullptr : route.back();
    IsPathCompleted = false;
}

void BusAgent::Update() {
    while (!path.empty() && !path.front()) path.pop_front();
    if (path.empty()) return;
    eng::Transform& t = transform();
    const eng::Vec3 w = path.front()->transform().position();
    const eng::Vec3 here = t.position();
    if (VehicleDriving::IsNear(here, w)) {
        // Dropping an intermediate waypoint uses up this frame; the bus moves on in the next
        // Update.
        if (path.size() > 1) {
            path.pop_front();
            return;
        }
        const CarWaypoint* target = TargetWaypoint.Get();
        if (!IsPathCompleted && (!target || VehicleDriving::IsNear(here, target->transform().position()))) {
            IsPathCompleted = true;
            path.clear();
            EventsController::TriggerEvent(BusAgentEvent::PathCompleted);
            return;
        }
    }
    t.SetPosition(VehicleDriving::MoveTowards(here, w, eng::Time::deltaTime() * speed));
}

}  // namespace slopeside
