/*
 * Runs the vehicle simulation on the fixture's small road: routes, arrival timing, parking,
 * restored cars, obstacles, the bus, and the clients who come and go. Most tests stop the arrival
 * timer and spawn cars by hand, so counts depend on the test alone; the timer's own tests leave it
 * running. A spawned car reserves its target, drives the route between waypoints, lets a client
 * out on arrival and later leaves for the destroy point. The waiting times follow from the road's
 * lengths and the speed of 20, so changing the fixture's geometry shifts them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "VehicleFixture.h"
#include "game/simulation/GoToCarAndDriveAction.h"
#include "game/tutorial/TutorialController.h"

using namespace vehicles_test;

namespace {

// Stops the arrival timer, so that a test creates its cars itself.
void HoldArrivals(eng::World& world) { world.CreateObject("Tutorial").AddComponent<TutorialController>(); }

TEST_F(VehiclesTest, RoutesAreShortestWaypointListsWithBothEnds) {
    // Of the two places only place 0 gets a road, which gives one reachable and one unreachable
    // target.
    Build(2, 1);
    std::vector<CarWaypoint*> route;
    EXPECT_FALSE(carsController->TryGetConnection(spawner, destroyPoint, route));  // not built before the first frame
    Run(0.0);
    // Supplies the first frame, in which the controller builds its graph.
    world->Step(1.0f / 60.0f);
    ASSERT_TRUE(carsController->IsGraphInitialized());
    ASSERT_TRUE(carsController->TryGetConnection(spawner, &Place(0), route));
    EXPECT_EQ(route, (std::vector<CarWaypoint*>{spawner, junction, &Place(0)}));
    ASSERT_TRUE(carsController->TryGetConnection(&Place(0), destroyPoint, route));
    EXPECT_EQ(route, (std::vector<CarWaypoint*>{&Place(0), destroyPoint}));
    EXPECT_FALSE(carsController->TryGetConnection(spawner, &Place(1), route));  // no road into it
    // The vector still held the last route found, so this shows that a failed search empties it.
    EXPECT_TRUE(route.empty());
    EXPECT_FALSE(carsController->TryGetConnection(destroyPoint, spawner, route));  // roads are one-way
    carsController->SetEnabled(false);
    // The graph exists by now; a disabled controller still refuses to answer.
    EXPECT_FALSE(carsController->TryGetConnection(spawner, destroyPoint, route));
}

TEST_F(VehiclesTest, ArrivalRateFollowsTheParkingsCarsPerMinute) {
    // No places: every car drives through, and nothing but the timer decides the count.
    struct Case {
        int advertisingLevel;
        // 7.5 s between cars is 8 a minute and 3.75 s is 16, so ten more advertising levels double
        // the rate here.
        double interval;
    } cases[] = {{1, 7.5}, {11, 3.75}};
    for (const auto& k : cases) {
        Reset();
        Build(0);
        // Set before the first frame, so the higher rate applies from the first interval on.
        parking->AdvertisingLevel = k.advertisingLevel;
        EXPECT_FLOAT_EQ(CarsController::GetCarSpawnTime(parkingController->GetCarsEntryPerMinute()),
                        static_cast<float>(k.interval));
        Run(120.0);
        // The first car comes at once, then one per interval.
        const double expected = 1.0 + 120.0 / k.interval;
        EXPECT_NEAR(static_cast<double>(carsController->spawnedCars), expected, 1.0) << k.advertisingLevel;
        EXPECT_EQ(carsController->droveThrough, carsController->spawnedCars);
        // Driving through takes 2 s, less than the shorter interval, so two cars are never on the
        // road together.
        EXPECT_LE(Cars().size(), 1u);  // the ones through are gone
    }
}

TEST_F(VehiclesTest, TheTimerWaitsWhileAVehicleStandsInTheSpawnArea) {
    Build(0);
    eng::SceneObject& blocker = StandInSpawnArea();
    // Long enough for more than two intervals; none of them may be saved up for later.
    Run(20.0);
    EXPECT_TRUE(spawner->IsLocked());
    EXPECT_EQ(carsController->spawnedCars, 0);

    // Its interval passed long ago: the next car comes as soon as the area is clear.
    world->Destroy(blocker);
    EXPECT_TRUE(RunUntil([&] { return carsController->spawnedCars == 1; }, 0.1));
    // The following one a whole interval later, the time standing not counted.
    Run(7.0);
    EXPECT_EQ(carsController->spawnedCars, 1);
    Run(1.0);
    EXPECT_EQ(carsController->spawnedCars, 2);
}

TEST_F(VehiclesTest, ACarReservesAFreePlaceDrivesThereAndLetsItsClientOut) {
    Build(1);
    HoldArrivals(*world);
    Run(0.1);
    std::vector<CarAgent*> completed;
    // The list takes each car that reports, so it shows both which car arrived and how often.
    EventsController::RegisterListener(CarAgentEvent::PathCompleted, Listener(&completed, [&](const Payload& p) {
        completed.push_back(p.Get<CarAgent*>());
    }));

    // Spawned by hand; the reservation is made inside this call, before any frame runs.
    CarAgent* car = carsController->SpawnCar(*spawner);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(Place(0).CurrentCarAgent.Get(), car);  // taken at once for the next car
    EXPECT_EQ(parkingController->GetRandomFreeParkingSlot(), nullptr);
    EXPECT_EQ(parkingController->GetFreeParkingSlots(), 1);  // but free in the figures until it is there
    EXPECT_TRUE(car->IsTargetAParkingSlot());
    EXPECT_FLOAT_EQ(car->speed, parkingData.carsSpeed);

    const eng::Vec3 place = Place(0).transform().position();
    float closest = 1e9f;
    // 2 s at most, while the 15 units to the place take 0.75 s at full speed.
    for (int f = 0; f < 120; ++f) {
        world->Step(1.0f / 60.0f);
        if (!completed.empty()) break;
        // Straight on the roads: never off the segments spawner–junction–place.
        const eng::Vec3 p = car->transform().position();
        // On the first leg z stays 0, on the second x stays 10; cutting the corner would break
        // both conditions at once.
        EXPECT_TRUE(std::abs(p.z) < 1e-3f || std::abs(p.x - 10.0f) < 1e-3f) << p.x << "," << p.z;
        closest = std::min(closest, glm::length(p - place));
    }
    ASSERT_EQ(completed, std::vector<CarAgent*>{car});
    EXPECT_TRUE(car->IsPathCompleted);
    EXPECT_TRUE(car->path.empty());
    // A car counts as arrived within 0.1 of its waypoint, so it need not stand exactly on it. The
    // 1e-4 is for rounding.
    EXPECT_LE(glm::length(car->transform().position() - place), 0.1f + 1e-4f);
    EXPECT_EQ(parkingController->GetFreeParkingSlots(), 0);
    // Time for the car to turn in its place and for the client to get out, and for a repeated
    // event to show if there were one.
    Run(0.5);
    EXPECT_EQ(completed.size(), 1u);  // once per route
    EXPECT_NEAR(glm::dot(car->transform().forward(), Place(0).transform().forward()), 1.0f, 1e-3f);  // turned into the place
    ASSERT_EQ(clients->Agents().size(), 1u);
    EXPECT_EQ(clients->Agents()[0]->Car.Get(), car);
}

TEST_F(VehiclesTest, ACarWithoutARouteGivesItsPlaceBackAndIsRemoved) {
    struct Case {
        const char* name;
        int routedPlaces;
        int level;
    } cases[] = {{"surface", 0, 1}, {"underground", 0, 9}};
    for (const auto& k : cases) {
        Reset();
        // Has to come after Reset, which puts the data back to its defaults.
        parkingData.spaceUpgradesPrices = std::vector<double>(10, 1.0);
        // At level 9 there are no surface places, so the reservation has to go underground. At
        // level 1 the only place exists but has no road.
        Build(k.level == 9 ? 0 : 1, k.routedPlaces);
        parking->Level = k.level;
        // Build adds the ramp to the junction last, so the last entry is the ramp.
        junction->nextWaypoints.pop_back();  // the underground ramp is closed too
        HoldArrivals(*world);
        Run(0.1);
        // The car is created and takes its place before the route search fails, so a null result
        // also means that the reservation must be undone.
        EXPECT_EQ(carsController->SpawnCar(*spawner), nullptr) << k.name;
        if (k.level == 1) {
            // No frame has passed: the place is free again by the time SpawnCar returns.
            EXPECT_FALSE(Place(0).CurrentCarAgent) << k.name;
        } else {
            EXPECT_TRUE(underground->CurrentAgents.empty()) << k.name;
        }
        // The rejected car itself disappears only in a following frame, and the spawner then has
        // to notice that its area is clear.
        Run(0.1);
        EXPECT_TRUE(Cars().empty()) << k.name;
        EXPECT_FALSE(spawner->IsLocked()) << k.name;
        EXPECT_EQ(carsController->unroutableCars, 1) << k.name;
    }
}

TEST_F(VehiclesTest, WithTheParkingFullACarDrivesThroughAndBringsNobody) {
    Build(1);
    HoldArrivals(*world);
    Run(0.1);
    CarAgent* parked = carsController->SpawnCar(*spawner);
    // 0.75 s of driving and the rest for the client to get out.
    Run(1.5);
    ASSERT_TRUE(parked->IsPathCompleted);
    ASSERT_EQ(clients->Agents().size(), 1u);
    int destinations = 0;
    EventsController::RegisterListener(CarsControllerEvent::SetCarDestinationToDestroy,
                                       Listener(&destinations, [&](const Payload&) { ++destinations; }));

    // A reference, because this car is destroyed during the test and a plain pointer could not
    // tell.
    eng::Ref<CarAgent> through = carsController->SpawnCar(*spawner);
    ASSERT_TRUE(through);
    EXPECT_EQ(through->TargetWaypoint.Get(), destroyPoint);
    EXPECT_FALSE(through->IsAtParkingSlot());
    EXPECT_EQ(carsController->droveThrough, 1);
    EXPECT_EQ(destinations, 1);
    EXPECT_EQ(Place(0).CurrentCarAgent.Get(), parked);
    // The way to the destroy point takes 2 s at full speed.
    Run(3.0);
    EXPECT_FALSE(through);  // removed at the destroy point
    // Still the one client of the parked car.
    EXPECT_EQ(clients->Agents().size(), 1u);
}

TEST_F(VehiclesTest, TheUndergroundTakesCarsOnceTheSurfaceIsFull) {
    parkingData.spaceUpgradesPrices = std::vector<double>(10, 1.0);
    Build(1);
    parking->Level = 9;  // six underground places
    HoldArrivals(*world);
    Run(0.1);
    std::vector<CarAgent*> spawned;
    // Eight cars fill each kind of target: one surface place, six underground, and one that finds
    // nothing free and drives through.
    for (int i = 0; i < 8; ++i) {
        spawned.push_back(carsController->SpawnCar(*spawner));
        // Half a second takes a car 10 units on, well out of the spawn area before the next one
        // comes.
        Run(0.5);
    }
    EXPECT_TRUE(spawned[0]->IsTargetAParkingSlot());
    // Car 7 is left out: it drives through and may be destroyed, so its pointer is not used again.
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(spawned[static_cast<size_t>(i)]->IsTargetAUndergroundParkingSlot()) << i;
    EXPECT_EQ(underground->CurrentAgents.size(), 6u);
    EXPECT_EQ(carsController->droveThrough, 1);
    Run(3.0);
    EXPECT_EQ(underground->GetBusySlotsCount(), 6);
    // One from the surface and six from underground; the car driving through brings nobody.
    EXPECT_EQ(clients->Agents().size(), 7u);
}

TEST_F(VehiclesTest, CarTemplatesAreEachUsedOnceBeforeAnyRepeats) {
    // Before Build, which copies the list of templates for the parking.
    cars.push_back(CarTemplate("CarB"));
    cars.push_back(CarTemplate("CarC"));
    Build(0);
    HoldArrivals(*world);
    Run(0.1);
    // Several rounds, because the order is drawn anew and a repeat could otherwise hide where one
    // round meets the next.
    for (int round = 0; round < 4; ++round) {
        std::set<std::string> names;
        // Three spawns giving three different names means each template was used exactly once. A
        // repeat or a null result leaves the set too small.
        for (int i = 0; i < 3; ++i)
            if (CarAgent* c = carsController->SpawnCar(*spawner)) names.insert(c->gameObject().name());
        EXPECT_EQ(names, (std::set<std::string>{"CarA", "CarB", "CarC"})) << round;
    }
}

TEST_F(VehiclesTest, CarsOfTheLastSessionArePutBackParked) {
    struct Case {
        const char* name;
        bool tutorial;
        bool entranceStepDone;
        // During a tutorial whose entrance step is still open nothing is restored, although a
        // previous count is set.
        size_t restored;
    } cases[] = {{"no tutorial", false, false, 3}, {"step done", true, true, 3}, {"step not done", true, false, 0}};
    for (const auto& k : cases) {
        Reset();
        Build(4);
        if (k.tutorial) {
            auto& t = world->CreateObject("Tutorial").AddComponent<TutorialController>();
            if (k.entranceStepDone) t.completedSteps = {TutorialStepType::ParkEntranceUpgrade};
        }
        // Keep the timer's first car away: a vehicle stands in the spawn area.
        StandInSpawnArea();
        // Fewer than the four places, so a place for each of the three can be found.
        clients->PreviousSessionAgentsCount = 3;
        // Cars are put back some time after this event and not inside it: none after 0.4 s, all of
        // them by 0.6 s.
        EventsController::TriggerEvent(SceneEvent::PostEverythingLoaded);
        Run(0.4);
        EXPECT_TRUE(Cars().empty()) << k.name;
        Run(0.2);
        const auto restored = Cars();
        ASSERT_EQ(restored.size(), k.restored) << k.name;
        for (CarAgent* c : restored) {
            EXPECT_TRUE(c->ForcedSpawnOnNewSession) << k.name;
            EXPECT_TRUE(c->IsPathCompleted) << k.name;
            EXPECT_FALSE(c->carCollisionDetector->IsActive) << k.name;
            // The cast gives null for any other kind of waypoint, so this also checks that the
            // target is a surface place.
            const auto* slot = dynamic_cast<const ParkingSlot*>(c->TargetWaypoint.Get());
            ASSERT_NE(slot, nullptr) << k.name;
            // Place and car have to name each other. Two cars in one place would fail for one of
            // them.
            EXPECT_EQ(slot->CurrentCarAgent.Get(), c) << k.name;
            // Exactly equal, since a restored car is set down on its place and does not drive up
            // to within 0.1 of it.
            EXPECT_EQ(c->transform().position(), slot->transform().position()) << k.name;
        }
        Run(1.0);
        EXPECT_EQ(clients->Agents().size(), k.restored) << k.name;
        for (const auto& a : clients->Agents()) EXPECT_TRUE(a->ForcedSpawnOnNewSession) << k.name;
    }
}

TEST_F(VehiclesTest, ACarLeavesOnlyWhenItsLastClientIsBack) {
    Build(1);
    // Clients walk back to the car, which needs an active mesh under the places.
    BuildFloor();
    HoldArrivals(*world);
    Run(0.1);
    eng::Ref<CarAgent> car = carsController->SpawnCar(*spawner);
    Run(1.5);
    ASSERT_EQ(clients->Agents().size(), 1u);
    // A second passenger, as carpooling brings.
    const eng::Vec3 door = car->clientLocator->transform().position();
    ClientAgent* second = clients->SpawnClient(door + eng::Vec3(0, 0, 2), {}, clientsData.clientTemplates);
    // Ties the second client to the same car, so the car now has two to wait for.
    second->Set(car.Get());
    ClientAgent* first = clients->Agents()[0].Get();
    // Moved away from the door so that it has to walk back, as the second one does from 2 units
    // off.
    first->transform().SetPosition(door + eng::Vec3(0, 0, 4));
    Run(0.2);

    auto& step = world->CreateObject("Leave").AddComponent<GoToCarAndDriveAction>();
    // Boarding destroys the client, so the reference turning false is the sign that it is in.
    eng::Ref<ClientAgent> firstRef = first;
    first->StartRoutine(step.GetActionEnumerator(*first));
    ASSERT_TRUE(RunUntil([&] { return !firstRef; }, 5.0));
    Run(1.0);
    // A whole second after the first is back the car must not have moved, because the second is
    // still out.
    EXPECT_TRUE(car->IsPathCompleted);  // still waiting in its place
    EXPECT_EQ(Place(0).CurrentCarAgent.Get(), car.Get());

    eng::Ref<ClientAgent> secondRef = second;
    second->StartRoutine(step.GetActionEnumerator(*second));
    ASSERT_TRUE(RunUntil([&] { return !secondRef; }, 5.0));
    EXPECT_FALSE(Place(0).CurrentCarAgent);
    // The place is given up as the car sets off, while the car itself lives until it reaches the
    // destroy point some 30 units away.
    ASSERT_TRUE(car);
    EXPECT_EQ(car->TargetWaypoint.Get(), destroyPoint);
    Run(3.0);
    EXPECT_FALSE(car);
    EXPECT_EQ(clients->leftCount, 2);
}

TEST_F(VehiclesTest, ACarStopsShortOfAStandingBusAndDrivesOnWhenItHasLeft) {
    Build(0);
    HoldArrivals(*world);
    // A station on the straight road, with a bus standing in its box.
    auto& stationObject = Object("BusStation", {5, 0, 0});
    auto& box = stationObject.AddComponent<eng::BoxCollider>();
    // Spans x from 4.5 to 5.5, right across the road. The station is not linked to any waypoint,
    // so it acts on the car only as an obstacle.
    box.SetSize({1.0f, 1.0f, 1.0f});
    box.SetTrigger(true);
    auto& station = stationObject.AddComponent<BusStationWaypoint>();
    station.boxCollider = &box;
    auto& bus = Object("Bus", {5, 0, 0});
    bus.AddComponent<eng::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
    // Not made from the template and given no route, so this bus simply stands where it is put.
    bus.AddComponent<BusAgent>();
    // Gives the station a few frames to notice the bus in its box and lock.
    Run(0.1);
    ASSERT_TRUE(station.IsLocked());

    eng::Ref<CarAgent> car = carsController->SpawnCar(*spawner);
    Run(3.0);
    const float front = car->carCollisionDetector->transform().position().x;
    EXPECT_LT(front, 4.5f);  // short of the station's box
    // The car must come close before it stops: its front ends up between 3.0 and 4.5, at most 1.5
    // short of the box.
    EXPECT_GT(front, 3.0f);
    EXPECT_LT(car->breakMultiplier, 0.05f);
    const float stood = car->transform().position().x;
    // Another second shows that it really stands and is not just creeping forward.
    Run(1.0);
    EXPECT_NEAR(car->transform().position().x, stood, 0.05f);

    // Moved aside by hand, 20 units off the road; the station has to unlock on its own.
    bus.transform().SetPosition({5, 0, 20});
    Run(0.2);
    EXPECT_FALSE(station.IsLocked());
    // Some 36 units remain, a little under 2 s at full speed, which leaves time to pick up speed
    // again.
    Run(3.0);
    EXPECT_FALSE(car);  // through to the destroy point
}

TEST_F(VehiclesTest, SwitchBoxesTurnTheObstacleRayOffAndOnAgain) {
    Build(0);
    HoldArrivals(*world);
    // A standing car on the road past an "off" box; an "on" box further on.
    const auto switchBox = [&](const std::string& name, float x, bool state) {
        auto& o = Object(name, {x, 0, 0});
        auto& box = o.AddComponent<eng::BoxCollider>();
        box.SetSize({1.0f, 1.0f, 0.2f});
        box.SetTrigger(true);
        auto& s = o.AddComponent<CarCollisionDetectorSwitcher>();
        s.state = state;
        s.boxCollider = &box;
    };
    switchBox("DetectorOff", 2.0f, false);
    switchBox("DetectorOn", 20.0f, true);
    // Turned by 90 degrees to lie along the road, its body spans x from 4.5 to 5.5. The "off" box
    // ends at 2.5, well before it.
    auto& standing = world->Instantiate(*cars[0], {5, 0, 0}, eng::QuatFromEulerDegrees({0, 90, 0}));
    Run(0.1);
    eng::Ref<CarAgent> car = carsController->SpawnCar(*spawner);
    // Past 6 the car has left the standing one behind, which it could not have done with its
    // detector on.
    ASSERT_TRUE(RunUntil([&] { return car->transform().position().x > 6.0f; }, 3.0));  // drove through it
    EXPECT_FALSE(car->carCollisionDetector->IsActive);
    world->Destroy(standing);
    // The "on" box ends at 20.5, so at 21 the car's centre is through it and the road's end is
    // still far off.
    ASSERT_TRUE(RunUntil([&] { return car->transform().position().x > 21.0f; }, 3.0));
    EXPECT_TRUE(car->carCollisionDetector->IsActive);
}

TEST_F(VehiclesTest, BusGroupSizeDependsOnThePlacesAndTheBonusMaximum) {
    struct Case {
        int places;
        int maxCustomers;
        int low, high;  // both included
    } cases[] = {{0, 65, 0, 0}, {1, 65, 0, 0}, {2, 65, 1, 1}, {3, 65, 1, 2}, {40, 65, 20, 39}, {100, 65, 32, 64}};
    for (const auto& k : cases) {
        Reset();
        Build(k.places);
        BusData busData;
        busData.maxCustomersBonus = k.maxCustomers;
        auto& bus = world->CreateObject("Bus").AddComponent<BusController>();
        bus.busData = &busData;
        std::set<int> seen;
        // At most 33 different values are possible, so 400 draws are plenty to meet both ends of
        // the range. The set is sorted, which makes its first and last elements those ends.
        for (int i = 0; i < 400; ++i) seen.insert(bus.RandomCustomersCount());
        EXPECT_EQ(*seen.begin(), k.low) << k.places;
        EXPECT_EQ(*seen.rbegin(), k.high) << k.places;
        EXPECT_EQ(bus.CustomersCountToSpawn, *seen.find(bus.CustomersCountToSpawn));
    }
}

TEST_F(VehiclesTest, TheBusReplacesTheNextCarAndLetsItsGroupOutAtTheStation) {
    Build(3);
    auto busTemplate = BusTemplate();
    BusData busData;
    busData.busAgentTemplate = busTemplate.get();
    busData.busSpeed = 10.0f;
    busData.clientsSpawnInterval = 0.25f;
    auto& stationObject = Object("BusStation", {10, 0, -3});
    auto& station = stationObject.AddComponent<BusStationWaypoint>();
    // Both links have to be there before the first frame, in which the route graph is built; later
    // ones could not be part of it.
    junction->nextWaypoints.emplace_back(&station);
    station.nextWaypoints = {destroyPoint};
    auto& busController = world->CreateObject("Bus").AddComponent<BusController>();
    busController.busData = &busData;
    busController.busStation = &station;
    // A fixed group replaces the random size, so the client counts below are exact.
    busController.CustomersCountToSpawn = 4;
    // Makes the bus ready, so that the next arrival due is a bus and not a car.
    busController.ActivateBus();
    int busArrivals = 0;
    EventsController::RegisterListener(BusAgentEvent::PathCompleted, Listener(&busArrivals, [&](const Payload&) { ++busArrivals; }));

    world->Step(1.0f / 60.0f);
    EXPECT_EQ(carsController->spawnedCars, 0);  // the bus came instead of the first car
    EXPECT_FALSE(busController.IsBusReadyToSpawn);
    eng::Ref<BusAgent> bus = busController.CurrentBusAgent;
    ASSERT_TRUE(bus);
    // The way is 13 units, 10 to the junction and 3 to the station, or 1.3 s at the bus's speed.
    ASSERT_TRUE(RunUntil([&] { return busArrivals == 1; }, 5.0));
    EXPECT_LE(glm::length(bus->transform().position() - station.transform().position()), 0.1f + 1e-4f);
    const eng::Vec3 door = bus->clientLocator->transform().position();
    // Clients come at about 0, 0.25 and 0.5 s after the stop, so three are out by now and the
    // fourth is due at 0.75 s.
    Run(0.6);
    EXPECT_EQ(clients->Agents().size(), 3u);  // one every 0.25 s
    Run(0.3);
    EXPECT_EQ(busArrivals, 1);  // the bus waits for the last
    Run(0.6);
    ASSERT_EQ(clients->Agents().size(), 4u);
    for (const auto& a : clients->Agents()) {
        // Clients from a bus have no car to go back to.
        EXPECT_FALSE(a->Car);
        const eng::Vec3 d = a->transform().position() - door;
        // Measured on the ground plane, so a difference in height between door and floor does not
        // count.
        EXPECT_LE(std::hypot(d.x, d.z), 1.0f + 1e-4f);
    }
    ASSERT_TRUE(RunUntil([&] { return !bus; }, 10.0));
    // The same event reports the end of each route: first the station, then the destroy point.
    EXPECT_EQ(busArrivals, 2);
    EXPECT_EQ(busController.busClients, 4);
    // Longer than one interval of 7.5 s, so at least one car has to have come.
    Run(8.0);
    EXPECT_GE(carsController->spawnedCars, 1);  // cars come again, on the same timer
}

}  // namespace

namespace {
// Clients leave in any order, several created in the same frame: the others stay listed in the
// order they came, and every leaver is counted once it is gone.
TEST_F(VehiclesTest, ClientsLeavingInAnyOrderLeaveTheOthersInTheirOrder) {
    Build(1);
    BuildFloor();
    HoldArrivals(*world);
    Run(0.1);
    // Keeps the order of creation and does not shrink, so an index keeps meaning the same client
    // however many have left.
    std::vector<eng::Ref<ClientAgent>> made;
    // Three frames of four make clients 0 to 11, so some share their frame of creation and others
    // do not.
    for (int frame = 0; frame < 3; ++frame) {
        for (int i = 0; i < 4; ++i)
            made.emplace_back(clients->SpawnClient({static_cast<float>(i), 0.0f, 2.0f}, {}, clientsData.clientTemplates));
        Run(1.0 / 60.0);
    }
    std::vector<ClientAgent*> expected;
    for (const auto& c : made) expected.push_back(c.Get());
    auto listed = [&] {
        std::vector<ClientAgent*> v;
        for (const auto& a : clients->Agents()) v.push_back(a.Get());
        return v;
    };
    ASSERT_EQ(listed(), expected);
    // A middle one, the first, the last, and two more from what remains, so each position in the
    // list is tried.
    for (const size_t k : {5u, 0u, 11u, 6u, 3u}) {
        SCOPED_TRACE(k);
        ClientAgent* leaving = made[k].Get();
        clients->DestroyClient(leaving);
        std::erase(expected, leaving);
        // Read before any frame runs: a leaver must be off the list at once, even while its object
        // still exists.
        EXPECT_EQ(listed(), expected);
    }
    Run(0.1);
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(clients->leftCount, 5);
    for (const size_t k : {5u, 0u, 11u, 6u, 3u}) EXPECT_FALSE(made[k]);

    // Many leaving at once, without the list being read in between.
    made.clear();
    // Enough clients that removing them one by one and tidying the list in bulk could give
    // different results. They stand in ten spots, so many share a position.
    for (int i = 0; i < 150; ++i)
        made.emplace_back(clients->SpawnClient({static_cast<float>(i % 10), 0.0f, 4.0f}, {}, clientsData.clientTemplates));
    for (const auto& c : made) expected.push_back(c.Get());
    // Two of every three leave, 100 of 150, in runs of neighbours with single clients staying
    // between them.
    for (size_t k = 0; k < made.size(); ++k)
        if (k % 3 != 1) {
            clients->DestroyClient(made[k].Get());
            // The reference still gives the client after DestroyClient, because the object itself
            // goes only in a later frame.
            std::erase(expected, made[k].Get());
        }
    // Asked before the list is read, so the count must be right without that reading: 7 from the
    // first part and 50 from the second make 57.
    EXPECT_EQ(clients->Count(), expected.size());
    EXPECT_EQ(listed(), expected);
    // The 5 from before and the 100 of this round.
    EXPECT_EQ(clients->leftCount, 105);
}
}  // namespace
