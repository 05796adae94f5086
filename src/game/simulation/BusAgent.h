#pragma once
#include <deque>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/simulation/CarWaypoint.h"

namespace slopeside {

// The bus of the bus bonus: drives its routes like a car, without turning, braking or
// animation, and raises BusAgentEvent::PathCompleted at the end of each.
class BusAgent : public eng::Component {
public:
    eng::Ref<eng::SceneObject> clientLocator;
    template <class V> void Reflect(V& v) { v("clientLocator", clientLocator); }

    float speed = 0.0f;
    std::deque<eng::Ref<CarWaypoint>> path;
    eng::Ref<CarWaypoint> TargetWaypoint;
    bool IsPathCompleted = false;

    void Update() override;
    void Set(const std::vector<CarWaypoint*>& route, float speed);
};

}  // namespace slopeside
