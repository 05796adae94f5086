/*
 * Connects the scene's parking to the save system and works out the numbers that depend on its
 * levels. Once everything has loaded, the saved levels are read back, bounded and written into the
 * parking, and then the parking is refreshed. When a save is prepared, the same two levels are
 * copied out again. Upgrades go through the parking itself and raise an event only on success. The
 * place counts are worked out afresh on each call from the surface slots, the cars on them and the
 * underground slot, and the occupancy rate builds on those counts.
 */
#include "game/economy/ParkingController.h"

#include <algorithm>
#include <limits>

#include "game/foundation/Events.h"
#include "game/foundation/RandomUtil.h"
#include "game/persistence/SaveController.h"
#include "game/persistence/SavedValues.h"
#include "game/simulation/CarAgent.h"

namespace slopeside {

void ParkingController::OnEnable() {
    EventsController::RegisterListener(SceneEvent::EverythingLoaded, this, &ParkingController::OnEverythingLoaded);
    EventsController::RegisterListener(SaveControllerEvent::PrepareSaveData, this, &ParkingController::OnPrepareSaveData);
}

// Each registration in OnEnable needs its matching line here, with the same event and method.
void ParkingController::OnDisable() {
    EventsController::UnregisterListener(SceneEvent::EverythingLoaded, this, &ParkingController::OnEverythingLoaded);
    EventsController::UnregisterListener(SaveControllerEvent::PrepareSaveData, this, &ParkingController::OnPrepareSaveData);
}

void ParkingController::OnEverythingLoaded(const Payload&) {
    slopeside::Parking* p = parking.Get();
    if (!p) return;
    if (SaveController* save = SaveController::Instance()) {
        // An exception while reading or applying the record is reported and goes no further, so a
        // bad record does not stop the rest of this handler.
        try {
            ParkingControllerSaveData record;
            if (save->TryGetData(SaveKey, record)) record.RestoreMemento(*p);
        } catch (const std::exception& e) {
            save->ReportRestoreFailure(SaveKey, e.what());
        }
    }
    // Runs with or without a restored record, and after the restore, so that it sees the final
    // levels.
    p->RefreshParking();
}

void ParkingController::OnPrepareSaveData(const Payload&) {
    const slopeside::Parking* p = parking.Get();
    SaveController* save = SaveController::Instance();
    if (!p || !save) return;
    ParkingControllerSaveData record;
    record.CreateMemento(*p);
    save->SetData(SaveKey, record);
}

bool ParkingController::UpgradeLevel() {
    slopeside::Parking* p = parking.Get();
    // The event below goes out only when the parking accepted the upgrade, so a refusal returns
    // false and listeners hear nothing.
    if (!p || !p->UpgradeLevel()) return false;
    EventsController::TriggerEvent(ParkingControllerEvent::ParkingSpacesUpgraded, p);
    return true;
}

bool ParkingController::UpgradeAdvertisingLevel() {
    slopeside::Parking* p = parking.Get();
    if (!p || !p->UpgradeAdvertisingLevel()) return false;
    EventsController::TriggerEvent(ParkingControllerEvent::ParkingAdvertisingUpgraded, p);
    return true;
}

// Writes the levels directly: neither the upgrade events nor RefreshParking run from here.
void ParkingController::ResetParking() {
    if (slopeside::Parking* p = parking.Get()) {
        p->Level = 1;
        p->AdvertisingLevel = 1;
    }
}

// A negative result means there is no price, so callers must test for it before charging. With the
// default table, level 3 reads entry 2 and costs 10000.
double ParkingController::GetSpaceUpgradeCost() const {
    const slopeside::Parking* p = parking.Get();
    return p && p->data ? p->data->GetSpaceUpgradeCost(p->Level) : -1.0;
}

// Same −1 convention as the spaces price. With the default data, level 4 costs 2 · 2 · 2 · 2 = 16.
double ParkingController::GetAdvertisingUpgradeCost() const {
    const slopeside::Parking* p = parking.Get();
    return p && p->data ? p->data->GetAdvertisingUpgradeCost(p->AdvertisingLevel) : -1.0;
}

// Without a parking or its data the rate is 0, not −1. With the default data, level 3 gives 8 + 2
// · 0.8 = 9.6 cars per minute.
float ParkingController::GetCarsEntryPerMinute() const {
    const slopeside::Parking* p = parking.Get();
    return p && p->data ? p->data->GetCarsEntryPerMinute(p->AdvertisingLevel) : 0.0f;
}

int ParkingController::GetUndergroundParkingSlots() const {
    const slopeside::Parking* p = parking.Get();
    // Level 8 passes this test but still yields 6 · 8 − 48 = 0; level 9 gives 6 places and level
    // 10 gives 12.
    if (!p || p->Level <= 7) return 0;
    // 6 places from level 9 on, 6 more per level; capped so that a saved level cannot overflow.
    const long long places = 6LL * p->Level - 48;
    // The cap lies well below the int maximum, which leaves room for callers to add the surface
    // slots.
    return static_cast<int>(std::min<long long>(places, 1'000'000'000LL));
}

// Surface slots count only while their object is active in the hierarchy. GetFreeParkingSlots
// applies the same test, and the two must agree for the occupancy rate to make sense.
int ParkingController::GetTotalParkingSlots() const {
    const slopeside::Parking* p = parking.Get();
    if (!p) return 0;
    int active = 0;
    for (const auto& ref : p->ParkingSlots())
        if (const ParkingSlot* s = ref.Get(); s && s->gameObject().activeInHierarchy()) ++active;
    return active + GetUndergroundParkingSlots();
}

int ParkingController::GetFreeParkingSlots() const {
    const slopeside::Parking* p = parking.Get();
    if (!p) return 0;
    int free = GetUndergroundParkingSlots();
    for (const auto& ref : p->ParkingSlots()) {
        const ParkingSlot* s = ref.Get();
        if (!s || !s->gameObject().activeInHierarchy()) continue;
        const CarAgent* car = s->CurrentCarAgent.Get();
        // A car still driving to its slot leaves the place counted as free; the place is taken
        // only once the car's path is completed.
        if (!car || !car->IsPathCompleted) ++free;
    }
    // The underground places were all added as free at the start, so the busy ones come off here.
    if (const ParkingUndergroundSlot* u = p->undergroundSlot.Get()) free -= u->GetBusySlotsCount();
    return free;
}

float ParkingController::GetCarsOccupancyRateValue() const {
    const int total = GetTotalParkingSlots();
    if (total <= 0) return 0.0f;
    // With 10 active surface slots, 3 of them holding arrived cars, and level 9 with 2 of its 6
    // underground places busy, total is 16 and free is 6 + 7 − 2 = 11, so the rate is 5 / 16 =
    // 0.3125.
    return static_cast<float>(total - GetFreeParkingSlots()) / static_cast<float>(total);
}

// Stricter than GetFreeParkingSlots: a slot with a car on its way is left out, so two cars are not
// sent to one place. The free count can therefore be above zero while no slot qualifies here.
ParkingSlot* ParkingController::GetRandomFreeParkingSlot() const {
    const slopeside::Parking* p = parking.Get();
    if (!p) return nullptr;
    // Refers to the member list so its capacity is kept between calls; each call overwrites the
    // previous contents.
    std::vector<ParkingSlot*>& free = freeSlots_;
    free.clear();
    for (const auto& ref : p->ParkingSlots()) {
        ParkingSlot* s = ref.Get();
        if (s && s->gameObject().activeInHierarchy() && !s->CurrentCarAgent) free.push_back(s);
    }
    return RandomUtil::GetRandom(free);
}

ParkingUndergroundSlot* ParkingController::GetUndergroundSlotWhenActive() const {
    const slopeside::Parking* p = parking.Get();
    if (!p || !p->IsUndergroundActive()) return nullptr;
    ParkingUndergroundSlot* u = p->undergroundSlot.Get();
    if (!u) return nullptr;
    // Counts the cars listed for the underground rather than its busy places. At level 9, 5 listed
    // cars leave one place and the slot is returned; with 6 it is nullptr.
    int sent = 0;
    for (const auto& car : u->CurrentAgents)
        if (car) ++sent;
    return GetUndergroundParkingSlots() - sent >= 1 ? u : nullptr;
}

void ParkingController::ParkingControllerSaveData::CreateMemento(const slopeside::Parking& p) {
    Level = p.Level;
    AdvertisingLevel = p.AdvertisingLevel;
}

void ParkingController::ParkingControllerSaveData::RestoreMemento(slopeside::Parking& p) const {
    // Levels within the data: the spaces up to the last price, advertising up to its maximum.
    const int maxLevel = p.data ? std::max(1, static_cast<int>(p.data->spaceUpgradesPrices.size())) : std::numeric_limits<int>::max();
    p.Level = saved::Clamp(Level, 1, maxLevel, "parking Level");
    p.AdvertisingLevel = saved::Clamp(AdvertisingLevel, 1, ParkingData::MaxAdvertisingLevel, "parking AdvertisingLevel");
}

void to_json(nlohmann::ordered_json& j, const ParkingController::ParkingControllerSaveData& d) {
    saved::RecordWriter{j}("Level", d.Level)("AdvertisingLevel", d.AdvertisingLevel);
}

void from_json(const nlohmann::ordered_json& j, ParkingController::ParkingControllerSaveData& d) {
    // Filled separately and assigned at the end, so an exception midway leaves the target record
    // unchanged.
    ParkingController::ParkingControllerSaveData out;
    out.Level = saved::Int(j, "Level", out.Level, false);
    out.AdvertisingLevel = saved::Int(j, "AdvertisingLevel", out.AdvertisingLevel, false);
    d = out;
}

}  // namespace slopeside
