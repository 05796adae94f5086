/*
 * Walks a client to its car, removes it there and, once everyone is in, sends the car off. Client
 * and car are held by handle across the walk, so the step ends quietly if either goes meanwhile.
 * Each client runs this routine itself; the car leaves only from a run whose check after its own
 * client's removal succeeds.
 */
#include "game/simulation/GoToCarAndDriveAction.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/economy/Parking.h"
#include "game/simulation/CarAgent.h"
#include "game/simulation/CarsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/NavMeshUtil.h"

namespace slopeside {

namespace {
// The car leaves its place: a surface place is free again, the underground has one car less.
void ReleaseParkingPlace(CarAgent& car) {
    CarWaypoint* target = car.TargetWaypoint.Get();
    // Cleared only while the slot still names this car, so another car's claim stays.
    if (auto* slot = dynamic_cast<ParkingSlot*>(target); slot && slot->CurrentCarAgent == &car)
        slot->CurrentCarAgent = nullptr;
    // Handles whose car is already gone are dropped in the same pass.
    if (auto* underground = dynamic_cast<ParkingUndergroundSlot*>(target))
        std::erase_if(underground->CurrentAgents, [&car](const auto& c) { return !c || c.Get() == &car; });
}
}  // namespace

eng::Routine GoToCarAndDriveAction::GetActionEnumerator(ClientAgent& agent) {
    eng::Ref<ClientAgent> client(&agent);
    eng::Ref<CarAgent> car = agent.Car;
    if (!car) co_return;
    const eng::SceneObject* locator = car->clientLocator.Get();
    const eng::Vec3 door = locator ? locator->transform().position() : car->transform().position();
    co_await NavMeshUtil::WaitForCompletePath(eng::Ref<eng::NavAgent>(agent.Agent()), door);
    if (!client || !car) co_return;

    ClientsController* clients = ClientsController::Instance();
    if (!clients) co_return;
    clients->DestroyClient(client.Get());
    if (!clients->IsAllCustomersInsideCar(car.Get())) co_return;
    // Released first, because the place is found through TargetWaypoint, which the next call may
    // change.
    ReleaseParkingPlace(*car);
    if (CarsController* cars = CarsController::Instance())
        cars->SetDestinationToDestroyPoint(*car, car->TargetWaypoint.Get());
}

}  // namespace slopeside
