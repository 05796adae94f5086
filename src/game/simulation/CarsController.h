#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/math/RoadGraph.h"
#include "game/foundation/MonoSingleton.h"
#include "game/simulation/CarWaypoint.h"

namespace slopeside {

class CarAgent;
class CarSpawner;

// The road network and the cars on it: builds the road graph from the scene's waypoints,
// finds routes, creates cars towards a free parking place (or straight through when the
// parking is full) and sends cars home to the destroy point.
class CarsController : public MonoSingleton<CarsController> {
public:
    eng::Ref<CarWaypoint> destroyPoint;
    template <class V> void Reflect(V& v) { v("destroyPoint", destroyPoint); }

    // Car templates drawn since the list was last emptied: each is used once before any repeats.
    std::vector<const eng::Template*> lastSpawnedList;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Adds every waypoint of the loaded scenes as a node and every authored next waypoint as
    // a road of cost 1.
    void BuildGraph();
    bool IsGraphInitialized() const { return graphInitialized_; }
    const eng::RoadGraph& Graph() const { return graph_; }

    // The shortest route from `from` to `to`, both ends included. False when there is none,
    // when a waypoint is not part of the graph, or when the graph is not built yet.
    bool TryGetConnection(const CarWaypoint* from, const CarWaypoint* to, std::vector<CarWaypoint*>& result) const;

    // A new car at the spawner, on its way to a free place it has reserved, to the
    // underground, or through to the destroy point. A car without a route releases its place
    // and is removed: nullptr then.
    CarAgent* SpawnCar(CarSpawner& spawner);
    // Routes the car from `from` to the destroy point (where it is removed). A car that
    // cannot get there is removed at once.
    void SetDestinationToDestroyPoint(CarAgent& car, const CarWaypoint* from);
    // Seconds between two arrivals; never for a rate of zero or less.
    static float GetCarSpawnTime(float carsPerMinute);

    // Totals for reports.
    long spawnedCars = 0;
    long droveThrough = 0;
    long unroutableCars = 0;

private:
    const eng::Template* DrawCarTemplate();
    float CarsSpeed() const;

    eng::RoadGraph graph_;
    std::vector<eng::Ref<CarWaypoint>> nodes_;
    // Scratch lists kept between cars, so a car's spawn and route search allocate nothing.
    std::vector<const eng::Template*> candidates_;
    std::vector<CarWaypoint*> route_;
    mutable std::vector<eng::RoadGraph::NodeId> routeNodes_;
    // Up to this many waypoints every route is searched when the graph is built (n * n node
    // ids kept); a larger network searches each start on its first car.
    static constexpr size_t kKeepAllRoutesUpTo = 2048;
    bool graphInitialized_ = false;
};

}  // namespace slopeside
