#include "game/economy/Parking.h"

#include <algorithm>

#include "game/economy/ParkingController.h"
#include "game/simulation/CarAgent.h"

namespace slopeside {

int ParkingUndergroundSlot::GetBusySlotsCount() const {
    int n = 0;
    for (const auto& car : CurrentAgents)
        if (const CarAgent* c = car.Get(); c && c->IsPathCompleted) ++n;
    return n;
}

void ParkingLevel::FixedUpdate() {
    eng::Text* text = counterText.Get();
    if (!text || !text->gameObject().activeInHierarchy()) return;
    const ParkingController* pc = ParkingController::Instance();
    if (!pc) return;
    // Kept as a number: the text is formatted only when it is drawn or printed.
    text->SetNumber(pc->GetFreeParkingSlots(), [](double v, float) { return std::to_string(static_cast<long long>(v)); });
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
    for (ParkingLevel* l : GetComponentsInChildren<ParkingLevel>(true)) levels_.emplace_back(l);
    slots_.clear();
    for (ParkingSlot* s : GetComponentsInChildren<ParkingSlot>(true)) slots_.emplace_back(s);
}

bool Parking::UpgradeLevel() {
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
    const int current = std::clamp(Level - 1, 0, n - 1);
    for (int i = 0; i < n; ++i) {
        ParkingLevel* l = levels_[static_cast<size_t>(i)].Get();
        if (!l) continue;
        l->SetRenderersActive(i == current);
        l->SetSlotsContainerActive(i <= current);
    }
}

}  // namespace slopeside
