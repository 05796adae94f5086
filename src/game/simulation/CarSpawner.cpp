/*
 * Tracks colliders tagged as vehicles in the spawn box, each id once, so IsLocked holds until the
 * last one leaves.
 */
#include "game/simulation/CarSpawner.h"

#include <algorithm>

namespace slopeside {

void CarSpawner::OnTriggerEnter(eng::Collider& other) {
    if (!other.CompareTag(VehicleTag)) return;
    if (std::find(inside_.begin(), inside_.end(), other.Id()) == inside_.end()) inside_.push_back(other.Id());
}

void CarSpawner::OnTriggerExit(eng::Collider& other) { std::erase(inside_, other.Id()); }

}  // namespace slopeside
