#pragma once
#include <memory>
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

// Told how one use of a place ends. The run holds the listener until it ends, so a listener
// from a pooled block costs the run no heap allocation (a callback with a shared state in it
// would take one).
class UseListener {
public:
    virtual ~UseListener() = default;
    // Every step ran and the client is still there.
    virtual void UseCompleted() = 0;
    // The run ended: after UseCompleted, or without it when the client or the place went first.
    virtual void UseEnded() = 0;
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

    // Runs every use step for the client, each to its end (a routine on this place), and tells
    // `listener` when given.
    void Use(ClientAgent& agent, std::shared_ptr<UseListener> listener);

private:
    // Holds the listener for the run and tells it the run ended when the run's frame goes.
    struct HeldListener {
        std::shared_ptr<UseListener> listener;
        explicit HeldListener(std::shared_ptr<UseListener> l) : listener(std::move(l)) {}
        HeldListener(HeldListener&&) = default;
        HeldListener(const HeldListener&) = delete;
        ~HeldListener() {
            if (listener) listener->UseEnded();
        }
    };
    eng::Routine UseRoutine(eng::Ref<ClientAgent> agent, HeldListener listener);
};

}  // namespace slopeside
