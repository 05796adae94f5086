#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/economy/SectionType.h"

namespace slopeside {

class BehaviourAction;
class ClientAgent;

enum class NonUsableObjectiveType {
    None = 0,
    ExitFromPark = 1,
    SkiRentalReturnBeforeExitFromPark = 2,
    VipExit = 3,
    SkiRentalReturnBeforeGoToSkiRental = 4,
};

// A place a client uses without queueing or paying (the park exits, the ski-return counters),
// found by its type. Using it runs its steps for the client one after another.
class NonSectionUsableObjective : public eng::Component {
public:
    NonUsableObjectiveType type = NonUsableObjectiveType::None;
    slopeside::FloorType floorType = slopeside::FloorType::Zero;
    std::vector<eng::Ref<BehaviourAction>> useActions;

    // Authored as "objectiveType": "type" names the component in content.
    template <class V> void Reflect(V& v) {
        v("objectiveType", type);
        v("floorType", floorType);
        v("useActions", useActions);
    }
    NonUsableObjectiveType Type() const { return type; }
    slopeside::FloorType FloorType() const { return floorType; }

    // Runs every use step for the client, each to its end (a routine on this place), then
    // calls `onCompleted` when given.
    void Use(ClientAgent& agent, std::function<void()> onCompleted);

private:
    eng::Routine UseRoutine(eng::Ref<ClientAgent> agent, std::function<void()> onCompleted);
};

}  // namespace slopeside
