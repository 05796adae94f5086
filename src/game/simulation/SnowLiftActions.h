#pragma once
#include "engine/core/Ref.h"
#include "game/simulation/BehaviourAction.h"

namespace slopeside {

class SnowLift;

// Brings a served client to a free boarding place of a chair lift: clients take the places
// in their order of arrival and wait in the waiting area meanwhile. On a cabin lift the
// client is sent into the station with the configured step instead.
class UseAvailableSnowLiftFreeGoalAction : public BehaviourAction {
public:
    eng::Ref<SnowLift> snowLift;
    eng::Ref<BehaviourAction> gondolaRandomDestinationAction;

    template <class V> void Reflect(V& v) {
        v("snowLift", snowLift);
        v("gondolaRandomDestinationAction", gondolaRandomDestinationAction);
    }

    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Seats a client standing at its boarding place on the chair announced next, carries it up
// and sets it down at the top. Ends at once on a cabin lift, and as soon as the lift turns
// into one while the client is not seated yet.
class UseSnowLiftActionChairs : public BehaviourAction {
public:
    eng::Ref<SnowLift> snowLift;

    template <class V> void Reflect(V& v) { v("snowLift", snowLift); }

    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Seats a client in the next cabin with a free seat, carries it up and sets it down at the
// top. Ends at once on a chair lift.
class UseSnowLiftActionGondola : public BehaviourAction {
public:
    eng::Ref<SnowLift> snowLift;

    template <class V> void Reflect(V& v) { v("snowLift", snowLift); }

    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// At the top station: a client who rode up to reach something on the upper floor goes on
// there; any other rides down, through the slalom when it may, else down the slope.
class UseObjectiveAfterCompleteLiftPathAction : public BehaviourAction {
public:
    eng::Ref<ActionSequencer> skiSlalomSequencer;
    eng::Ref<ActionSequencer> skiSlopeSequencer;
    eng::Ref<Condition> canUseSlalomCondition;

    template <class V> void Reflect(V& v) {
        v("skiSlalomSequencer", skiSlalomSequencer);
        v("skiSlopeSequencer", skiSlopeSequencer);
        v("canUseSlalomCondition", canUseSlalomCondition);
    }

    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

}  // namespace slopeside
