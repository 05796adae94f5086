#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider.h"
#include "game/simulation/CarWaypoint.h"

namespace slopeside {

// The start of every vehicle's road. While a vehicle (tag "Vehicle") stands in its box the
// spawner is locked and no new vehicle is created on top of it.
class CarSpawner : public CarWaypoint {
public:
    static constexpr const char* VehicleTag = "Vehicle";

    eng::Ref<eng::BoxCollider> boxCollider;
    template <class V> void Reflect(V& v) {
        CarWaypoint::Reflect(v);
        v("boxCollider", boxCollider);
    }

    bool IsLocked() const { return !inside_.empty(); }

    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

private:
    // Colliders of the vehicles in the box: one leaving does not unlock while another stays.
    std::vector<eng::ObjectId> inside_;
};

}  // namespace slopeside
