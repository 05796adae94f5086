#pragma once
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/simulation/BehaviourAction.h"

namespace slopeside {

class ProgressableObjective;

// The first step of a new client: where it goes first (the entrance, or for a guest from the
// helicopter a section), or, for clients of cars put back at start-up, straight into queues.
class ClientAgentFirstActionAfterSpawn : public BehaviourAction {
public:
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
    static inline int globalSpawnCounter = 0;
};

// Chooses where a client goes after a service: the ski rental when it has no skis, the lift or
// another section until it has visited enough, the toilets once, then home.
class GoToNextTargetOrExit : public BehaviourAction {
public:
    bool random = true;
    bool canReusePreviousSection = false;
    eng::Ref<ProgressableObjective> target;
    template <class V> void Reflect(V& v) {
        v("random", random);
        v("canReusePreviousSection", canReusePreviousSection);
        v("target", target);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
    // Sets the client's next target (or sends it home); no waiting.
    void Choose(ClientAgent& agent);

private:
    ProgressableObjective* NextSection(ClientAgent& agent) const;
};

// Pays the section's profit for the service the client just had, with a floating money text.
// The text rises from `worldTextOffset` in the space of `worldTextLocator` (of the client when
// there is none): an offset needs no object of its own in every client.
class ClientAgentPayAction : public BehaviourAction {
public:
    eng::Ref<eng::SceneObject> worldTextLocator;
    eng::Vec3 worldTextOffset{0.0f};
    template <class V> void Reflect(V& v) {
        v("worldTextLocator", worldTextLocator);
        v("worldTextOffset", worldTextOffset);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

}  // namespace slopeside
