/*
 * Runs a bus visit as one routine that creates the bus, sends it to the station, lets clients out
 * at intervals, sends it on to the destroy point and removes it. Route hands each leg to the
 * BusAgent, and the routine sleeps until the agent reports arrival. RandomCustomersCount has to
 * run before the clients get out, because the loop reads the count it stored.
 */
#include "game/simulation/BusController.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/economy/ParkingController.h"
#include "game/foundation/RandomUtil.h"
#include "game/simulation/CarsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/VehicleSpawnController.h"

namespace slopeside {

const BusData& BusController::Data() const {
    static const BusData defaults;
    return busData ? *busData : defaults;
}

int BusController::RandomCustomersCount() {
    const ParkingController* parking = ParkingController::Instance();
    const int places = parking ? parking->GetTotalParkingSlots() : 0;
    // With 20 places and a maximum of 65, m is 20 and the draw gives 10 to 19.
    const int m = std::min(places, Data().maxCustomersBonus);
    // Below two the range from m / 2 to m − 1 is empty.
    CustomersCountToSpawn = m < 2 ? 0 : RandomUtil::GetRandomValue(m / 2, m);
    return CustomersCountToSpawn;
}

bool BusController::StartBusFlowSequence() {
    // A bonus activated during a visit stays pending: the flag remains set, but the running visit
    // has to end first.
    if (!IsBusReadyToSpawn || IsVisitRunning()) return false;
    visit_ = StartRoutine(BusVisit());
    return true;
}

bool BusController::Route(BusAgent& bus, const CarWaypoint* from, const CarWaypoint* to) const {
    const CarsController* cars = CarsController::Instance();
    std::vector<CarWaypoint*> route;
    // On failure the bus keeps its former route and flag, so callers must not wait for an arrival.
    if (!cars || !cars->TryGetConnection(from, to, route)) return false;
    bus.Set(route, Data().busSpeed);
    return true;
}

eng::Routine BusController::BusVisit() {
    const VehicleSpawnController* spawns = VehicleSpawnController::Instance();
    const eng::Ref<CarSpawner> spawner = spawns ? spawns->Spawner() : nullptr;
    const eng::Template* t = Data().busAgentTemplate;
    if (!spawner || !t) {
        eng::Log::Error("BusController: no {} for the bus", spawner ? "bus template" : "vehicle spawner");
        // Cleared here too, so a missing spawner or template is reported once per activation
        // rather than on every later start.
        IsBusReadyToSpawn = false;
        co_return;
    }
    eng::SceneObject& obj = world().Instantiate(*t, spawner->transform().position(), spawner->transform().rotation());
    eng::Ref<BusAgent> bus = obj.GetComponent<BusAgent>();
    IsBusReadyToSpawn = false;
    if (!bus) {
        eng::Log::Error("bus template '{}' has no BusAgent", t->name());
        world().Destroy(obj);
        co_return;
    }
    CurrentBusAgent = bus;
    ++busVisits;
    // A destroyed bus counts as arrived, which ends the wait; that is why bus is tested again
    // after each one.
    const auto arrived = [bus] { return !bus || bus->IsPathCompleted; };

    // To the station.
    if (Route(*bus, spawner.Get(), busStation.Get())) {
        co_await eng::WaitUntil(std::cref(arrived));
        if (!bus) co_return;

        // The group gets out around the bus's door.
        for (int i = 0; i < CustomersCountToSpawn && bus; ++i) {
            ClientsController* clients = ClientsController::Instance();
            if (!clients) break;
            const ClientsData& cd = clientsData ? *clientsData : clients->Data();
            const eng::SceneObject* locator = bus->clientLocator.Get();
            const eng::Transform& at = locator ? locator->transform() : bus->transform();
            const eng::Vec3 shift = eng::Random::InsideUnitSphere();
            // The height offset is dropped, so clients appear level with the locator.
            const eng::Vec3 pos = at.position() + eng::Vec3(shift.x, 0.0f, shift.z);
            if (ClientAgent* agent = clients->SpawnClient(pos, at.rotation(), cd.clientTemplates)) {
                agent->Set(false);
                ++busClients;
            }
            co_await eng::WaitForSeconds(Data().clientsSpawnInterval);
        }
        if (!bus) co_return;
    } else {
        eng::Log::Warn("BusController: no route from the spawner to the bus station");
    }

    // On to the destroy point, where the bus is removed.
    const CarsController* cars = CarsController::Instance();
    // When the first leg found no route, TargetWaypoint is still null and the bus still stands at
    // the spawner.
    const CarWaypoint* from = bus->TargetWaypoint ? bus->TargetWaypoint.Get() : spawner.Get();
    if (cars && Route(*bus, from, cars->destroyPoint.Get())) co_await eng::WaitUntil(std::cref(arrived));
    if (bus) world().Destroy(bus->gameObject());
}

}  // namespace slopeside
