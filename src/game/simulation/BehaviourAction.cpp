#include "game/simulation/BehaviourAction.h"

#include <typeindex>
#include <unordered_map>

#include "game/simulation/ClientAgent.h"

namespace slopeside {

namespace {
struct Counts {
    std::unordered_map<std::type_index, size_t> index;  // into `kinds`
    std::vector<BehaviourAction::RunCount> kinds;
};
Counts& RunCountsOf() {
    static Counts counts;
    return counts;
}
}  // namespace

eng::Routine BehaviourAction::Run(ClientAgent& agent) {
    Counts& c = RunCountsOf();
    auto [it, added] = c.index.try_emplace(std::type_index(typeid(*this)), c.kinds.size());
    if (added) c.kinds.push_back(RunCount{TypeName(), 0});
    ++c.kinds[it->second].runs;
    return GetActionEnumerator(agent);
}

std::vector<BehaviourAction::RunCount> BehaviourAction::RunCounts() { return RunCountsOf().kinds; }

void BehaviourAction::ResetRunCounts() {
    RunCountsOf().index.clear();
    RunCountsOf().kinds.clear();
}

eng::Routine BehaviourAction::GetActionEnumerator(ClientAgent&) { co_await eng::NextFrame(); }

void BehaviourAction::StartAll(const std::vector<eng::Ref<BehaviourAction>>& actions, ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    for (const auto& a : actions) {
        if (!client) return;
        if (BehaviourAction* step = a.Get()) client->StartRoutine(step->Run(*client));
    }
}

eng::Routine ActionSequencer::GetActionEnumerator(ClientAgent& agent) {
    // Each step's routine is made only when its turn comes, for the same client. The sequencer
    // may be destroyed meanwhile (its level object replaced): the run then ends.
    const eng::Ref<ActionSequencer> self(this);
    for (size_t i = 0; self && i < self->sequence.size(); ++i)
        if (BehaviourAction* step = self->sequence[i].Get()) co_await step->Run(agent);
    co_await eng::NextFrame();
}

}  // namespace slopeside
