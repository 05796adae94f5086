#include "game/simulation/CarCollisionDetector.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "game/simulation/BusAgent.h"
#include "game/simulation/BusStationWaypoint.h"
#include "game/simulation/CarAgent.h"

namespace slopeside {

namespace {
// The vehicle an object belongs to: the object of its car or bus, or none.
const eng::SceneObject* VehicleOf(const eng::SceneObject& o) {
    if (const CarAgent* car = o.GetComponentInParent<CarAgent>(true)) return &car->gameObject();
    if (const BusAgent* bus = o.GetComponentInParent<BusAgent>(true)) return &bus->gameObject();
    return nullptr;
}
}  // namespace

void CarCollisionDetector::Update() {
    if (!IsActive) {
        hits.clear();
        return;
    }
    if (eng::Time::frameCount() % CastEveryFrames == 0) Detect();
}

void CarCollisionDetector::Detect() {
    const eng::Transform& t = transform();
    // Every hit, before the obstacles are picked out: one list for all detectors, kept.
    thread_local std::vector<eng::RaycastHit> all;
    eng::Physics::RaycastAll(eng::Ray{t.position(), t.forward()}, detectorLength, layerMask, all);
    // Only other vehicles (and the bus station while a bus stands in it) are kept. The ray starts
    // inside the car's own box and crosses the trigger zones of the road (the spawner's area, the
    // detector switches, the door zone) and the ground: with every hit kept, each car brakes to a
    // stop on its first cast and never reaches a parking slot (measured: no client in ten
    // minutes of an open resort, also with only the car's own colliders left out).
    hits.clear();
    if (all.empty()) return;
    const eng::SceneObject* own = VehicleOf(gameObject());
    for (const eng::RaycastHit& h : all)
        if (IsObstacle(h, own)) hits.push_back(h);
}

bool CarCollisionDetector::IsObstacle(const eng::RaycastHit& hit, const eng::SceneObject* ownVehicle) const {
    const eng::SceneObject* o = hit.gameObject();
    if (!o) return false;
    if (const BusStationWaypoint* station = o->GetComponent<BusStationWaypoint>()) return station->IsLocked();
    const eng::SceneObject* vehicle = VehicleOf(*o);
    return vehicle && vehicle != ownVehicle;
}

void CarCollisionDetectorSwitcher::OnTriggerEnter(eng::Collider& other) {
    CarCollisionDetector* detector = other.gameObject().GetComponent<CarCollisionDetector>();
    if (!detector)
        if (const CarAgent* car = other.gameObject().GetComponentInParent<CarAgent>(true))
            detector = car->carCollisionDetector.Get();
    if (detector) detector->IsActive = state;
}

}  // namespace slopeside
