#pragma once
#include "engine/core/Component.h"
#include "game/economy/SectionType.h"

namespace slopeside {

enum class NonUsableObjectiveType {
    None = 0,
    ExitFromPark = 1,
    SkiRentalReturnBeforeExitFromPark = 2,
    VipExit = 3,
    SkiRentalReturnBeforeGoToSkiRental = 4,
};

// A place a client uses without queueing or paying (the park exits, the ski-return counters),
// found by its type. What a client does there comes with the client simulation.
class NonSectionUsableObjective : public eng::Component {
public:
    NonUsableObjectiveType type = NonUsableObjectiveType::None;
    slopeside::FloorType floorType = slopeside::FloorType::Zero;

    template <class V> void Reflect(V& v) {
        v("type", type);
        v("floorType", floorType);
    }
    NonUsableObjectiveType Type() const { return type; }
    slopeside::FloorType FloorType() const { return floorType; }
};

}  // namespace slopeside
