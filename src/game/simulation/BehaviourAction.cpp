#include "game/simulation/BehaviourAction.h"

#include <array>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "game/simulation/ClientAgent.h"

namespace slopeside {

namespace {
// A fixed table keyed by the step's type, its names borrowed from the type registry: the first
// run of a kind, which may come late in a game, allocates nothing.
struct Counts {
    struct Kind {
        const std::type_info* type = nullptr;
        std::string_view name;
        long runs = 0;
        uint32_t order = 0;  // first-run order
    };
    static constexpr size_t kSlots = 512;  // the kinds of step number in the tens
    std::array<Kind, kSlots> slots{};
    uint32_t kinds = 0;
};
Counts& RunCountsOf() {
    static Counts counts;
    return counts;
}
}  // namespace

eng::Routine BehaviourAction::Run(ClientAgent& agent) {
    Counts& c = RunCountsOf();
    const std::type_info& type = typeid(*this);
    for (size_t i = std::type_index(type).hash_code() % Counts::kSlots;; i = (i + 1) % Counts::kSlots) {
        Counts::Kind& k = c.slots[i];
        if (k.type && *k.type == type) {
            ++k.runs;
            break;
        }
        if (!k.type) {
            // Half full at most, so that a search stays short (and always ends).
            if (c.kinds >= Counts::kSlots / 2) {
                eng::Log::Error("Too many kinds of step to count; '{}' is not counted", TypeName());
                break;
            }
            k = {&type, eng::TypeRegistry::NameViewOf(*this), 1, c.kinds++};
            break;
        }
    }
    return GetActionEnumerator(agent);
}

std::vector<BehaviourAction::RunCount> BehaviourAction::RunCounts() {
    const Counts& c = RunCountsOf();
    std::vector<RunCount> out(c.kinds);
    for (const Counts::Kind& k : c.slots)
        if (k.type) out[k.order] = RunCount{std::string(k.name), k.runs};
    return out;
}

void BehaviourAction::ResetRunCounts() { RunCountsOf() = Counts{}; }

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
