/*
 * Brings vehicles in by two paths. Update adds up frame time and, once the interval for the
 * parking's entry rate has passed, starts the bus sequence or spawns a car. After the post-loaded
 * event a routine spawns the last session's cars without touching that timer. Both paths wait on
 * the same tutorial check.
 */
#include "game/simulation/VehicleSpawnController.h"

#include "engine/time/Time.h"
#include "game/economy/ParkingController.h"
#include "game/foundation/Events.h"
#include "game/simulation/BusController.h"
#include "game/simulation/CarAgent.h"
#include "game/simulation/CarsController.h"
#include "game/simulation/ClientsController.h"
#include "game/tutorial/TutorialController.h"

namespace slopeside {

void VehicleSpawnController::OnEnable() {
    EventsController::RegisterListener(SceneEvent::PostEverythingLoaded, this, &VehicleSpawnController::OnPostEverythingLoaded);
}

void VehicleSpawnController::OnDisable() {
    EventsController::UnregisterListener(SceneEvent::PostEverythingLoaded, this, &VehicleSpawnController::OnPostEverythingLoaded);
}

bool VehicleSpawnController::IsArrivalUnlocked() {
    const TutorialController* tutorial = TutorialController::Instance();
    return !tutorial || tutorial->IsStepCompleted(TutorialStepType::ParkEntranceUpgrade);
}

void VehicleSpawnController::Update() {
    const CarsController* cars = CarsController::Instance();
    CarSpawner* s = spawner.Get();
    if (!cars || !cars->IsGraphInitialized() || !s) return;
    if (!IsArrivalUnlocked() || s->IsLocked()) return;
    // Reached only when nothing above blocks arrivals, so a blocked spawner pauses the timer and
    // keeps its value.
    spawnTimeProcess += eng::Time::deltaTime();
    const ParkingController* parking = ParkingController::Instance();
    const float interval = CarsController::GetCarSpawnTime(parking ? parking->GetCarsEntryPerMinute() : 0.0f);
    // With an interval of 15 a total of 15.0 still waits and 15.1 spawns. In this negated form a
    // NaN interval spawns nothing.
    if (!(spawnTimeProcess > interval)) return;
    BusController* bus = BusController::Instance();
    if (bus && bus->IsBusReadyToSpawn)
        bus->StartBusFlowSequence();
    else
        SpawnCar();
    // Set to zero, not reduced by the interval: a long frame brings one vehicle, and a spawn that
    // returned null waits a full interval again.
    spawnTimeProcess = 0.0f;
}

CarAgent* VehicleSpawnController::SpawnCar() {
    CarsController* cars = CarsController::Instance();
    CarSpawner* s = spawner.Get();
    return cars && s ? cars->SpawnCar(*s) : nullptr;
}

CarAgent* VehicleSpawnController::ForceTutorialSpawnCar() { return SpawnCar(); }

void VehicleSpawnController::OnPostEverythingLoaded(const Payload&) { StartRoutine(ForceSpawnPreviousSessionCars()); }

eng::Routine VehicleSpawnController::ForceSpawnPreviousSessionCars() {
    co_await eng::WaitForSeconds(RestoreDelay);
    // Asked after the delay, so the tutorial's state at that moment decides.
    if (!IsArrivalUnlocked()) co_return;
    const ClientsController* clients = ClientsController::Instance();
    const int count = clients ? clients->PreviousSessionAgentsCount : 0;
    // A spawn that returns null is skipped without another try, so fewer cars than `count` may
    // come back.
    for (int i = 0; i < count; ++i)
        if (CarAgent* car = SpawnCar()) car->ForceFinishPath();
}

}  // namespace slopeside
