#pragma once
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "game/foundation/MonoSingleton.h"
#include "game/simulation/BusAgent.h"
#include "game/simulation/BusData.h"
#include "game/simulation/BusStationWaypoint.h"
#include "game/simulation/ClientsData.h"

namespace slopeside {

// The bus bonus: once the bonus is activated the bus takes the place of the next car. It is
// created at the vehicle spawner, drives to the bus station, lets its group out one client at
// a time (clients without car) and drives on to the destroy point, where it is removed.
class BusController : public MonoSingleton<BusController> {
public:
    const BusData* busData = nullptr;
    const ClientsData* clientsData = nullptr;
    eng::Ref<BusStationWaypoint> busStation;
    template <class V> void Reflect(V& v) {
        v("busData", busData);
        v("clientsData", clientsData);
        v("busStation", busStation);
    }

    bool IsBusReadyToSpawn = false;
    int CustomersCountToSpawn = 0;
    eng::Ref<BusAgent> CurrentBusAgent;

    const BusData& Data() const;
    // The bonus was activated: the next arrival is the bus.
    void ActivateBus() { IsBusReadyToSpawn = true; }
    // Draws the group size: uniform from half of the smaller of the parking's places and the
    // largest group up to one below it; 0 when that is below 2.
    int RandomCustomersCount();
    // Plays the visit when the bus is ready; false (nothing happens) otherwise.
    bool StartBusFlowSequence();
    bool IsVisitRunning() const { return IsRoutineRunning(visit_); }

    // Totals for reports.
    long busVisits = 0;
    long busClients = 0;

private:
    eng::Routine BusVisit();
    bool Route(BusAgent& bus, const CarWaypoint* from, const CarWaypoint* to) const;

    eng::RoutineHandle visit_;
};

}  // namespace slopeside
