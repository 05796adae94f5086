/*
 * Keeps the ids of bus colliders inside the stop, each once; IsLocked reads whether that list is
 * empty.
 */
#include "game/simulation/BusStationWaypoint.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "game/simulation/BusAgent.h"

namespace slopeside {

void BusStationWaypoint::OnTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().GetComponentInParent<BusAgent>(true)) return;
    if (std::find(inside_.begin(), inside_.end(), other.Id()) == inside_.end()) inside_.push_back(other.Id());
}

// For a collider that was not recorded, this changes nothing.
void BusStationWaypoint::OnTriggerExit(eng::Collider& other) { std::erase(inside_, other.Id()); }

}  // namespace slopeside
