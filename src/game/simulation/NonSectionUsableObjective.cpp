/*
 * Runs a place's use steps in order, waiting for each, with place and client held by handle
 * because either may go during a step.
 */
#include "game/simulation/NonSectionUsableObjective.h"

#include "game/simulation/BehaviourAction.h"
#include "game/simulation/ClientAgent.h"

namespace slopeside {

void NonSectionUsableObjective::Use(ClientAgent& agent, std::shared_ptr<UseListener> listener) {
    // Moving a HeldListener empties its source, so UseEnded is told once, by the last holder.
    StartRoutine(UseRoutine(eng::Ref<ClientAgent>(&agent), HeldListener(std::move(listener))));
}

eng::Routine NonSectionUsableObjective::UseRoutine(eng::Ref<ClientAgent> agent, HeldListener listener) {
    const eng::Ref<NonSectionUsableObjective> self(this);
    for (size_t i = 0; self && i < self->useActions.size(); ++i) {
        if (!agent) co_return;  // the client left (or was removed) meanwhile
        if (BehaviourAction* step = self->useActions[i].Get()) co_await step->Run(*agent);
    }
    if (agent && listener.listener) listener.listener->UseCompleted();
}

}  // namespace slopeside
