#include "game/simulation/CarsController.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/economy/ParkingController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/RandomUtil.h"
#include "game/simulation/CarAgent.h"
#include "game/simulation/CarSpawner.h"

namespace slopeside {

void CarsController::Start() { BuildGraph(); }

void CarsController::OnEnable() {
    // Enabled again after a disable: the network may have changed meanwhile.
    if (started()) BuildGraph();
}

void CarsController::OnDisable() { graphInitialized_ = false; }

void CarsController::BuildGraph() {
    graph_.Clear();
    nodes_.clear();
    const std::vector<CarWaypoint*> all = world().FindAll<CarWaypoint>(true);
    for (CarWaypoint* w : all) {
        w->NodeId = graph_.AddNode(static_cast<int>(nodes_.size()));
        nodes_.emplace_back(w);
    }
    for (const CarWaypoint* w : all)
        for (const auto& next : w->NextWaypoints())
            if (const CarWaypoint* n = next.Get()) graph_.Connect(w->NodeId, n->NodeId, 1.0f, "default");
    // Every start's routes searched now, and room for the longest, so that no car's spawn
    // searches or allocates (a road network of a few hundred waypoints keeps well under 1 MB).
    if (nodes_.size() <= kKeepAllRoutesUpTo) graph_.KeepAllRoutes();
    routeNodes_.reserve(nodes_.size());
    route_.reserve(nodes_.size());
    graphInitialized_ = true;
}

bool CarsController::TryGetConnection(const CarWaypoint* from, const CarWaypoint* to,
                                      std::vector<CarWaypoint*>& result) const {
    result.clear();
    if (!graphInitialized_) {
        eng::Log::Warn("Graph not initialized.");
        return false;
    }
    // A waypoint created after the graph was built has no node of its own.
    const auto inGraph = [this](const CarWaypoint* w) {
        return w && w->NodeId < nodes_.size() && nodes_[w->NodeId].Get() == w;
    };
    if (!inGraph(from) || !inGraph(to)) return false;
    if (!graph_.Route(from->NodeId, to->NodeId, routeNodes_)) return false;
    for (const eng::RoadGraph::NodeId id : routeNodes_) {
        CarWaypoint* w = nodes_[static_cast<size_t>(graph_.Payload(id))].Get();
        if (!w) {
            result.clear();
            return false;
        }
        result.push_back(w);
    }
    return true;
}

float CarsController::GetCarSpawnTime(float carsPerMinute) {
    if (!(carsPerMinute > 0.0f)) return std::numeric_limits<float>::infinity();
    return 60.0f / carsPerMinute;
}

float CarsController::CarsSpeed() const {
    const ParkingController* pc = ParkingController::Instance();
    const Parking* p = pc ? pc->Parking() : nullptr;
    return p && p->Data() ? p->Data()->carsSpeed : ParkingData{}.carsSpeed;
}

const eng::Template* CarsController::DrawCarTemplate() {
    const ParkingController* pc = ParkingController::Instance();
    const Parking* p = pc ? pc->Parking() : nullptr;
    if (!p || !p->Data()) return nullptr;
    const auto& templates = p->Data()->carTemplates;
    std::vector<const eng::Template*>& candidates = candidates_;
    const auto unused = [&] {
        candidates.clear();
        for (const eng::Template* t : templates)
            if (t && std::find(lastSpawnedList.begin(), lastSpawnedList.end(), t) == lastSpawnedList.end())
                candidates.push_back(t);
    };
    unused();
    if (candidates.empty()) {
        lastSpawnedList.clear();
        unused();
    }
    const eng::Template* t = RandomUtil::GetRandom(candidates);
    if (t) lastSpawnedList.push_back(t);
    return t;
}

CarAgent* CarsController::SpawnCar(CarSpawner& spawner) {
    const eng::Template* t = DrawCarTemplate();
    if (!t) {
        eng::Log::Error("CarsController: the parking has no car templates");
        return nullptr;
    }
    eng::SceneObject& obj = world().Instantiate(*t, spawner.transform().position(), spawner.transform().rotation());
    CarAgent* car = obj.GetComponent<CarAgent>();
    if (!car) {
        eng::Log::Error("car template '{}' has no CarAgent", t->name());
        world().Destroy(obj);
        return nullptr;
    }
    ++spawnedCars;

    // The place is the car's from now on, also while it is still on its way.
    ParkingController* parking = ParkingController::Instance();
    CarWaypoint* target = nullptr;
    ParkingSlot* slot = parking ? parking->GetRandomFreeParkingSlot() : nullptr;
    ParkingUndergroundSlot* underground = nullptr;
    if (slot) {
        slot->CurrentCarAgent = car;
        target = slot;
    } else if ((underground = parking ? parking->GetUndergroundSlotWhenActive() : nullptr)) {
        underground->CurrentAgents.emplace_back(car);
        target = underground;
    } else {
        ++droveThrough;
        SetDestinationToDestroyPoint(*car, &spawner);
        return obj.destroyRequested() ? nullptr : car;
    }

    std::vector<CarWaypoint*>& route = route_;
    if (TryGetConnection(&spawner, target, route)) {
        car->Set(route, CarsSpeed());
        return car;
    }
    // No road to the place: give it back rather than leave a car standing on the spawner,
    // which would lock it for good.
    eng::Log::Warn("CarsController: no route from '{}' to '{}'", spawner.gameObject().name(), target->gameObject().name());
    if (slot) slot->CurrentCarAgent = nullptr;
    if (underground) std::erase_if(underground->CurrentAgents, [car](const auto& c) { return !c || c.Get() == car; });
    ++unroutableCars;
    world().Destroy(obj);
    return nullptr;
}

void CarsController::SetDestinationToDestroyPoint(CarAgent& car, const CarWaypoint* from) {
    std::vector<CarWaypoint*>& route = route_;
    if (TryGetConnection(from, destroyPoint.Get(), route)) {
        car.Set(route, CarsSpeed());
    } else {
        // Nowhere to go: a car left standing would block the road (or the spawner) forever.
        eng::Log::Warn("CarsController: no route to the destroy point for '{}'", car.gameObject().name());
        ++unroutableCars;
        world().Destroy(car.gameObject());
    }
    EventsController::TriggerEvent(CarsControllerEvent::SetCarDestinationToDestroy);
}

}  // namespace slopeside
