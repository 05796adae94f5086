/*
 * Supplies the world that the vehicle tests run in: templates for cars, buses and clients, and a
 * fixture that empties and rebuilds everything on demand. Reset gives an empty world and default
 * data; a test then adjusts the data or the templates, calls Build for the roads and controllers,
 * and steps the world. Components only point to the data and templates, which belong to the
 * fixture, so the world has to go before they are replaced.
 */
#pragma once
// A small road network built in code: a spawner, a junction, a row of parking places and a
// destroy point, with the parking, clients, cars and spawn controllers the vehicles use.
//
//   spawner (0,0,0) ──> junction (10,0,0) ──> destroy point (40,0,0)
//                              │                 ^
//                              └──> place i (10 + 2i, 0, 5) ──┘
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/economy/ParkingController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/BusAgent.h"
#include "game/simulation/BusController.h"
#include "game/simulation/BusStationWaypoint.h"
#include "game/simulation/CarAgent.h"
#include "game/simulation/CarCollisionDetector.h"
#include "game/simulation/CarSpawner.h"
#include "game/simulation/CarsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/VehicleSpawnController.h"

namespace vehicles_test {

using namespace slopeside;

// A car: a body box tagged as a vehicle, a door locator at its side and a detector in front.
inline std::unique_ptr<eng::Template> CarTemplate(const std::string& name) {
    // The function runs for each instance made, so each car gets its own door and detector and
    // points only to its own children.
    return std::make_unique<eng::FunctionTemplate>(name, [](eng::SceneObject& root) {
        root.SetTag(CarSpawner::VehicleTag);
        root.AddComponent<eng::BoxCollider>().SetSize({0.5f, 0.5f, 1.0f});
        auto& door = root.CreateChild("ClientLocator");
        door.transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
        auto& front = root.CreateChild("Detector");
        // The body is 1 long and ends at z = 0.5, so the detector sits 0.1 ahead of it, outside
        // the car's own box.
        front.transform().SetLocalPosition({0.0f, 0.0f, 0.6f});
        auto& detector = front.AddComponent<CarCollisionDetector>();
        // Added after the children, so both pointers can be filled in right away.
        auto& car = root.AddComponent<CarAgent>();
        car.clientLocator = &door;
        car.carCollisionDetector = &detector;
    });
}

inline std::unique_ptr<eng::Template> BusTemplate() {
    return std::make_unique<eng::FunctionTemplate>("Bus", [](eng::SceneObject& root) {
        root.SetTag(CarSpawner::VehicleTag);
        root.AddComponent<eng::BoxCollider>().SetSize({0.5f, 0.5f, 1.0f});
        auto& door = root.CreateChild("ClientLocator");
        // Half a unit further out than a car's door. A bus gets no collision detector here.
        door.transform().SetLocalPosition({1.5f, 0.0f, 0.0f});
        root.AddComponent<BusAgent>().clientLocator = &door;
    });
}

inline std::unique_ptr<eng::Template> ClientTemplate() {
    return std::make_unique<eng::FunctionTemplate>("Client", [](eng::SceneObject& root) {
        // The same radius as the agent radius in BuildFloor, so the clients fit the mesh made
        // there.
        root.AddComponent<eng::NavAgent>().radius = 0.4f;
        root.AddComponent<ClientAgent>();
    });
}

// The road is not built by SetUp, so each test can choose the number of places and change data
// first. Until Build has run, the pointers to waypoints and controllers are null.
class VehiclesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        worldOwner.reset();
        EventsController::ClearForTesting();
    }

    // A fresh world with nothing in it (each case of a table starts here).
    void Reset() {
        // First of all, since the old objects point to the data and templates that are replaced
        // further down. In the first call there is no world yet and this does nothing.
        worldOwner.reset();
        // After the world, so that listeners left by the old objects do not hear events of the new
        // ones.
        EventsController::ClearForTesting();
        eng::Time::Reset();
        eng::Random::Seed(7);
        worldOwner = std::make_unique<eng::World>();
        world = worldOwner.get();
        eng::Physics::Install(*world);
        parkingData = ParkingData{};
        clientsData = ClientsData{};
        // One template by default. Tests that want more add them before Build, which takes over
        // the list as it is then.
        cars.clear();
        cars.push_back(CarTemplate("CarA"));
        // At 20 units a second a car reaches the junction in 0.5 s, a place 5 further on in 0.75
        // s, and the destroy point straight ahead in 2 s. The waiting times in the tests follow
        // from this.
        parkingData.carsSpeed = 20.0f;
        clientTemplate = ClientTemplate();
        clientsData.clientTemplates = {clientTemplate.get()};
        clientsData.clientSpeed = 6.0f;
    }

    eng::SceneObject& Object(const std::string& name, eng::Vec3 at, eng::SceneObject* parent = nullptr) {
        auto& o = world->CreateObject(name, parent);
        // Sets the world position after parenting, so `at` means the same with or without a
        // parent.
        o.transform().SetPosition(at);
        return o;
    }
    CarWaypoint& Waypoint(const std::string& name, eng::Vec3 at) {
        return Object(name, at).AddComponent<CarWaypoint>();
    }

    // The road with `places` parking places (`routedPlaces` of them reachable), the parking
    // and the controllers. Nothing runs before the first frame.
    void Build(int places, int routedPlaces = -1) {
        // A negative count means all places are reachable, while 0 is a real value that cuts every
        // one of them off.
        if (routedPlaces < 0) routedPlaces = places;
        auto& spawnArea = Object("Spawner", {0, 0, 0});
        auto& box = spawnArea.AddComponent<eng::BoxCollider>();
        box.SetSize({0.4f, 1.0f, 0.4f});
        box.SetTrigger(true);
        spawner = &spawnArea.AddComponent<CarSpawner>();
        spawner->boxCollider = &box;
        junction = &Waypoint("Junction", {10, 0, 0});
        destroyPoint = &Waypoint("DestroyPoint", {40, 0, 0});
        // Links run one way only: nothing leads back to the spawner or out of the destroy point.
        spawner->nextWaypoints = {junction};
        junction->nextWaypoints = {destroyPoint};

        // Built outside the world and adopted whole, so the parking enters with its levels,
        // places, data and underground already connected.
        auto tree = std::make_unique<eng::SceneObject>("Parking");
        auto& level = tree->CreateChild("Level_1");
        auto& model = level.CreateChild("Model");
        auto& slots = level.CreateChild("Slots");
        for (int i = 0; i < places; ++i) {
            auto& s = slots.CreateChild("Place_" + std::to_string(i));
            s.transform().SetLocalPosition({10.0f + 2.0f * static_cast<float>(i), 0.0f, 5.0f});
            // Turns the place to face +x. Cars come in along z, so a parked car standing straight
            // has turned after arriving.
            s.transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
            auto& slot = s.AddComponent<ParkingSlot>();
            slot.nextWaypoints = {destroyPoint};
            // A place past the routed count belongs to the parking and can be reserved, but no
            // road leads into it.
            if (i < routedPlaces) junction->nextWaypoints.emplace_back(&slot);
        }
        auto& pl = level.AddComponent<ParkingLevel>();
        pl.renderersContainer = &model;
        pl.parkingSlotsContainer = {&slots};
        auto& under = tree->CreateChild("Underground");
        under.transform().SetLocalPosition({10.0f, -3.0f, 0.0f});
        underground = &under.AddComponent<ParkingUndergroundSlot>();
        underground->nextWaypoints = {destroyPoint};
        // Kept as the junction's last link; a test closes the ramp by removing the last entry.
        junction->nextWaypoints.emplace_back(underground);
        parkingData.carTemplates.clear();
        // Takes the pointers as they are now, so a template added to `cars` later stays unused
        // until the next Build.
        for (const auto& t : cars) parkingData.carTemplates.push_back(t.get());
        parking = &tree->AddComponent<Parking>();
        parking->data = &parkingData;
        parking->undergroundSlot = underground;
        world->Adopt(std::move(tree), nullptr);

        auto& controllers = Object("Controllers", {});
        parkingController = &controllers.AddComponent<ParkingController>();
        parkingController->parking = parking;
        clients = &controllers.AddComponent<ClientsController>();
        clients->data = &clientsData;
        carsController = &controllers.AddComponent<CarsController>();
        carsController->destroyPoint = destroyPoint;
        spawns = &controllers.AddComponent<VehicleSpawnController>();
        spawns->spawner = spawner;
    }
    // Needs Build to have run and an index below the number of places; neither is checked. Tests
    // count on place i being the i-th one created.
    ParkingSlot& Place(int i) const { return *parking->ParkingSlots()[static_cast<size_t>(i)].Get(); }

    // A walkable floor under the whole road, for clients walking back to their cars.
    void BuildFloor() {
        eng::NavGeometry g;
        // Covers the road from the spawner at x = 0 to the destroy point at 40, and the places at
        // z = 5, with room to spare.
        g.AddFloorRect(0.0f, {-5.0f, -10.0f}, {50.0f, 20.0f});
        eng::NavBuildSettings s;
        s.cellSize = 0.2f;
        s.agentRadius = 0.4f;
        ASSERT_TRUE(mesh.Build(g, s));
        mesh.MakeActive();
    }

    // A vehicle standing in the spawn area, seen by the spawner before the timer runs.
    eng::SceneObject& StandInSpawnArea() {
        // Its body spans x from -0.15 to 0.35 and so overlaps the spawner's trigger, which spans
        // -0.2 to 0.2.
        auto& blocker = Object("StandingCar", {0.1f, 0.0f, 0.0f});
        blocker.SetTag(CarSpawner::VehicleTag);
        blocker.AddComponent<eng::BoxCollider>().SetSize({0.5f, 0.5f, 1.0f});
        // With the controller off, the spawner has 0.1 s to notice the vehicle. Otherwise the
        // first car, due at once, could come before the area counts as taken.
        spawns->SetEnabled(false);
        Run(0.1);
        spawns->SetEnabled(true);
        return blocker;
    }

    // Finds every CarAgent in the world, including standing cars a test has placed itself.
    std::vector<CarAgent*> Cars() const { return world->FindAll<CarAgent>(); }
    void Run(double seconds) { world->RunFor(seconds); }
    // Runs until `done` holds, at most `seconds`; whether it held.
    template <class F> bool RunUntil(F done, double seconds) {
        // Tested before each frame and once after the last, so a state that already holds costs no
        // frame.
        for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
            if (done()) return true;
            world->Step(1.0f / 60.0f);
        }
        return done();
    }

    std::unique_ptr<eng::World> worldOwner;
    eng::World* world = nullptr;
    // Not cleared by Reset; a test that needs a floor after a reset calls BuildFloor again.
    eng::NavMesh mesh;
    std::vector<std::unique_ptr<eng::Template>> cars;
    std::unique_ptr<eng::Template> clientTemplate;
    ParkingData parkingData;
    ClientsData clientsData;
    // This and the pointers below refer to objects the world owns. Reset leaves them stale, so
    // they may be used again only after the next Build.
    CarSpawner* spawner = nullptr;
    CarWaypoint* junction = nullptr;
    CarWaypoint* destroyPoint = nullptr;
    ParkingUndergroundSlot* underground = nullptr;
    Parking* parking = nullptr;
    ParkingController* parkingController = nullptr;
    ClientsController* clients = nullptr;
    CarsController* carsController = nullptr;
    VehicleSpawnController* spawns = nullptr;
};

}  // namespace vehicles_test
