#pragma once
#include "game/foundation/IClickable.h"
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Widgets.h"
#include "game/economy/ParkingData.h"
#include "game/economy/SectionType.h"
#include "game/simulation/CarWaypoint.h"

namespace slopeside {

class CarAgent;

// A parking place a car drives to; the car that reserved it, none when free.
class ParkingSlot : public CarWaypoint {
public:
    eng::Ref<CarAgent> CurrentCarAgent;
};

// The one underground destination: cars sent down are listed here.
class ParkingUndergroundSlot : public CarWaypoint {
public:
    std::vector<eng::Ref<CarAgent>> CurrentAgents;
    // Cars of the list that have arrived.
    int GetBusySlotsCount() const;
};

// One spaces level of the parking: its model, its places and the counter over it that shows
// how many places a car could still take (the counter sits in the model, so only the current
// level's shows).
class ParkingLevel : public eng::Component {
public:
    eng::Ref<eng::SceneObject> renderersContainer;
    std::vector<eng::Ref<eng::SceneObject>> parkingSlotsContainer;
    eng::Ref<eng::Text> counterText;

    template <class V> void Reflect(V& v) {
        v("renderersContainer", renderersContainer);
        v("parkingSlotsContainer", parkingSlotsContainer);
        v("counterText", counterText);
    }

    void FixedUpdate() override;
    void SetRenderersActive(bool on);
    void SetSlotsContainerActive(bool on);
};

// The resort's parking: its spaces level (parking levels and places in use, the underground
// from level 9) and its advertising level (cars per minute).
class Parking : public eng::Component, public IClickable {
public:
    slopeside::FloorType floorType = slopeside::FloorType::Zero;
    const ParkingData* data = nullptr;
    eng::Ref<ParkingUndergroundSlot> undergroundSlot;
    int Level = 1;
    int AdvertisingLevel = 1;

    template <class V> void Reflect(V& v) {
        v("floorType", floorType);
        v("data", data);
        v("undergroundSlot", undergroundSlot);
    }

    void Awake() override;

    const ParkingData* Data() const { return data; }
    // The parking levels and every place in the parking's children, inactive ones included.
    const std::vector<eng::Ref<ParkingLevel>>& Levels() const { return levels_; }
    const std::vector<eng::Ref<ParkingSlot>>& ParkingSlots() const { return slots_; }

    bool HasMaxLevel() const { return !data || data->SpaceUpgradesCount() <= static_cast<float>(Level); }
    bool HasMaxAdvertisingLevel() const { return AdvertisingLevel > ParkingData::MaxAdvertisingLevel - 1; }
    bool IsUndergroundActive() const { return Level > 8; }

    // True when the level rose.
    bool UpgradeLevel();
    bool UpgradeAdvertisingLevel();
    // Shows the current level's model and the places of every level up to it.
    void RefreshParking();

private:
    std::vector<eng::Ref<ParkingLevel>> levels_;
    std::vector<eng::Ref<ParkingSlot>> slots_;
};

}  // namespace slopeside
