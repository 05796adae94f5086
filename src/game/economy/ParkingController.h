#pragma once
#include <nlohmann/json.hpp>

#include "game/economy/Parking.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// Owns the scene's parking: keeps its two levels in the save document, sells the spaces and
// advertising upgrades (the caller pays, and only when the upgrade happened) and answers the
// car spawner: how often cars come, which places are free, whether the underground takes
// another car.
class ParkingController : public MonoSingleton<ParkingController> {
public:
    eng::Ref<slopeside::Parking> parking;

    struct ParkingControllerSaveData {
        int Level = 1;
        int AdvertisingLevel = 1;
        void CreateMemento(const slopeside::Parking& p);
        void RestoreMemento(slopeside::Parking& p) const;
    };
    static constexpr const char* SaveKey = "parkingControllerData";

    template <class V> void Reflect(V& v) { v("parking", parking); }

    void OnEnable() override;
    void OnDisable() override;

    slopeside::Parking* Parking() const { return parking.Get(); }
    bool UpgradeLevel();
    bool UpgradeAdvertisingLevel();
    // Both levels back to 1, before the player moves on to the next resort.
    void ResetParking();

    double GetSpaceUpgradeCost() const;
    double GetAdvertisingUpgradeCost() const;
    float GetCarsEntryPerMinute() const;
    int GetUndergroundParkingSlots() const;
    int GetTotalParkingSlots() const;
    // Places a newly spawned car could still take: underground places left plus surface places
    // in use that have no car or whose car is still on its way.
    int GetFreeParkingSlots() const;
    // Share of the places taken; 0 for a parking without places.
    float GetCarsOccupancyRateValue() const;
    ParkingSlot* GetRandomFreeParkingSlot() const;
    ParkingUndergroundSlot* GetUndergroundSlotWhenActive() const;

private:
    mutable std::vector<ParkingSlot*> freeSlots_;  // reused by GetRandomFreeParkingSlot
    void OnEverythingLoaded(const Payload&);
    void OnPrepareSaveData(const Payload&);
};

void to_json(nlohmann::ordered_json& j, const ParkingController::ParkingControllerSaveData& d);
void from_json(const nlohmann::ordered_json& j, ParkingController::ParkingControllerSaveData& d);

}  // namespace slopeside
