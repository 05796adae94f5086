#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace slopeside {

// A node of the road graph that cars drive along; its edges are the authored next waypoints
// (directed roads leaving this node). `NodeId` is handed out when the cars controller builds
// the graph.
class CarWaypoint : public eng::Component {
public:
    std::vector<eng::Ref<CarWaypoint>> nextWaypoints;
    template <class V> void Reflect(V& v) { v("nextWaypoints", nextWaypoints); }

    unsigned int NodeId = 0;
    const std::vector<eng::Ref<CarWaypoint>>& NextWaypoints() const { return nextWaypoints; }

    // The waypoint of this object, where a car is sent.
    CarWaypoint* Waypoint() { return this; }
};

}  // namespace slopeside
