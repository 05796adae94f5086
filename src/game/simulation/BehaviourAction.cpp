#include "game/simulation/BehaviourAction.h"

#include "game/simulation/ClientAgent.h"

namespace slopeside {

eng::Routine BehaviourAction::GetActionEnumerator(ClientAgent&) { co_await eng::NextFrame(); }

void BehaviourAction::StartAll(const std::vector<eng::Ref<BehaviourAction>>& actions, ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    for (const auto& a : actions) {
        if (!client) return;
        if (BehaviourAction* step = a.Get()) client->StartRoutine(step->GetActionEnumerator(*client));
    }
}

eng::Routine ActionSequencer::GetActionEnumerator(ClientAgent& agent) {
    // Each step's routine is made only when its turn comes, for the same client. The sequencer
    // may be destroyed meanwhile (its level object replaced): the run then ends.
    const eng::Ref<ActionSequencer> self(this);
    for (size_t i = 0; self && i < self->sequence.size(); ++i)
        if (BehaviourAction* step = self->sequence[i].Get()) co_await step->GetActionEnumerator(agent);
    co_await eng::NextFrame();
}

}  // namespace slopeside
