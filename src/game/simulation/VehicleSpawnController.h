#pragma once
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/MonoSingleton.h"
#include "game/simulation/CarSpawner.h"

namespace slopeside {

class CarAgent;

// The arrival timer: one vehicle every 60 / cars-per-minute seconds at the spawner, the bus
// in place of a car when its bonus is ready. The timer waits for the park entrance tutorial
// step and while a vehicle stands in the spawn area. At start-up it also puts back the
// parked cars of the last session.
class VehicleSpawnController : public MonoSingleton<VehicleSpawnController> {
public:
    // Seconds the recreated cars of the last session wait after the post-loaded event.
    static constexpr double RestoreDelay = 0.5;

    eng::Ref<CarSpawner> spawner;
    template <class V> void Reflect(V& v) { v("spawner", spawner); }

    // Large, so that the first vehicle comes at once.
    float spawnTimeProcess = 9999.0f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    CarSpawner* Spawner() const { return spawner.Get(); }
    // A car at once, whatever the timer (the tutorial's first car).
    CarAgent* ForceTutorialSpawnCar();
    // Whether arrivals run: the park entrance tutorial step is done (or there is no tutorial).
    static bool IsArrivalUnlocked();

private:
    void OnPostEverythingLoaded(const Payload&);
    eng::Routine ForceSpawnPreviousSessionCars();
    CarAgent* SpawnCar();
};

}  // namespace slopeside
