#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider.h"
#include "game/simulation/CarWaypoint.h"

namespace slopeside {

// The stop of the bus. Its box is locked while a bus stands in it; cars then take the box
// for an obstacle and queue behind it.
class BusStationWaypoint : public CarWaypoint {
public:
    eng::Ref<eng::BoxCollider> boxCollider;
    template <class V> void Reflect(V& v) {
        CarWaypoint::Reflect(v);
        v("boxCollider", boxCollider);
    }

    bool IsLocked() const { return !inside_.empty(); }

    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

private:
    // Colliders of buses in the box; a car leaving the box does not unlock it.
    std::vector<eng::ObjectId> inside_;
};

}  // namespace slopeside
