/*
 * Keeps the parking's levels, places and free-place counter in step with its upgrades. Awake
 * collects the levels and places, the upgrade methods raise a level within its limit, and
 * RefreshParking turns the spaces level into visible models and usable places. Each ParkingLevel
 * hooks its counter to the ParkingController's free-place figure.
 */
#include "game/economy/Parking.h"

#include <algorithm>

#include "game/economy/ParkingController.h"
#include "game/simulation/CarAgent.h"

namespace slopeside {

int ParkingUndergroundSlot::GetBusySlotsCount() const {
    int n = 0;
    // A car is listed before it arrives, so only those whose path is completed count as parked.
    for (const auto& car : CurrentAgents)
        if (const CarAgent* c = car.Get(); c && c->IsPathCompleted) ++n;
    return n;
}

namespace {
// The free places a parking level's counter shows; a counter that is not shown keeps its figure.
double FreePlaces(const eng::Component& owner, double last) {
    // The cast holds because FixedUpdate passes the ParkingLevel itself as the owner.
    const eng::Text* text = static_cast<const ParkingLevel&>(owner).counterText.Get();
    if (!text || !text->gameObject().activeInHierarchy()) return last;
    const ParkingController* pc = ParkingController::Instance();
    return pc ? pc->GetFreeParkingSlots() : last;
}
}  // namespace

void ParkingLevel::FixedUpdate() {
    // The places are counted when the counter is read (drawn or printed), not every step.
    eng::Text* text = counterText.Get();
    // Tried at every step until the counter is shown and the controller exists; once the source is
    // set, hasNumberSource ends the work.
    if (!text || text->hasNumberSource() || !text->gameObject().activeInHierarchy() || !ParkingController::Instance()) return;
    text->SetNumberSource(*this, &FreePlaces, [](double v, float) { return std::to_string(static_cast<long long>(v)); });
}

void ParkingLevel::SetRenderersActive(bool on) {
    if (eng::SceneObject* o = renderersContainer.Get()) o->SetActive(on);
}

void ParkingLevel::SetSlotsContainerActive(bool on) {
    for (const auto& ref : parkingSlotsContainer)
        if (eng::SceneObject* o = ref.Get()) o->SetActive(on);
}

void Parking::Awake() {
    levels_.clear();
    // Inactive children are included because RefreshParking hides levels that must still be found.
    for (ParkingLevel* l : GetComponentsInChildren<ParkingLevel>(true)) levels_.emplace_back(l);
    slots_.clear();
    for (ParkingSlot* s : GetComponentsInChildren<ParkingSlot>(true)) slots_.emplace_back(s);
}

bool Parking::UpgradeLevel() {
    // Without parking data HasMaxLevel is true, so the upgrade is refused and Level stays put.
    if (HasMaxLevel()) return false;
    ++Level;
    RefreshParking();
    return true;
}

bool Parking::UpgradeAdvertisingLevel() {
    if (HasMaxAdvertisingLevel()) return false;
    ++AdvertisingLevel;
    return true;
}

void Parking::RefreshParking() {
    if (levels_.empty()) return;
    const int n = static_cast<int>(levels_.size());
    // Levels count from 1 and the list from 0. With 8 entries, Level 3 gives index 2, while Level
    // 10 is held at index 7, so the last model stays in view.
    const int current = std::clamp(Level - 1, 0, n - 1);
    for (int i = 0; i < n; ++i) {
        ParkingLevel* l = levels_[static_cast<size_t>(i)].Get();
        if (!l) continue;
        l->SetRenderersActive(i == current);
        // Places add up while models replace each other: at index 2 the places of entries 0, 1 and
        // 2 are on, but only entry 2's model.
        l->SetSlotsContainerActive(i <= current);
    }
}

}  // namespace slopeside
