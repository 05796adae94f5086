#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace slopeside {

// A node of the road graph that cars drive along; its edges are the authored next waypoints.
// Route finding and driving come with the vehicles.
class CarWaypoint : public eng::Component {
public:
    std::vector<eng::Ref<CarWaypoint>> nextWaypoints;
    template <class V> void Reflect(V& v) { v("nextWaypoints", nextWaypoints); }

    // The waypoint of this object, where a car is sent.
    CarWaypoint* Waypoint() { return this; }
};

}  // namespace slopeside
