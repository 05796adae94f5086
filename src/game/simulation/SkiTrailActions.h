#pragma once
#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider.h"
#include "game/simulation/BehaviourAction.h"
#include "game/simulation/RoutingActions.h"
#include "game/simulation/SkiTrail.h"

namespace slopeside {

class SectionSlalom;

// Skis the client down a slope: trails and skiing pose on, along a fresh line of the trail,
// then skis back into the hands. However the step ends (also when it is stopped), the client
// leaves the trail with its skis in its hands and its descent is ended.
class UseSkiTrailAction : public BehaviourAction {
public:
    eng::Ref<SkiTrail> skiTrail;
    template <class V> void Reflect(V& v) { v("skiTrail", skiTrail); }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;

    // The descent itself, shared with the slalom.
    static eng::Routine Descend(eng::Ref<ClientAgent> agent, eng::Ref<SkiTrail> trail);
};

// The slalom: a descent with the course's timer running. The slalom is freed (and its timer
// stopped) when the skier enters the finish box, when the client or the box is gone, and at
// the latest when the descent ends in any way.
class UseSlalomSkiTrailAction : public BehaviourAction {
public:
    eng::Ref<SkiTrail> skiTrail;
    eng::Ref<eng::BoxCollider> finishTimerCollider;
    eng::Ref<SectionSlalom> sectionSlalom;  // the resort's slalom when not set
    template <class V> void Reflect(V& v) {
        v("skiTrail", skiTrail);
        v("finishTimerCollider", finishTimerCollider);
        v("sectionSlalom", sectionSlalom);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
    SectionSlalom* Slalom();
};

// The slalom is owned and no client is on it.
class CheckCanUseSlalom : public Condition {
public:
    eng::Ref<SectionSlalom> sectionSlalom;  // the resort's slalom when not set
    template <class V> void Reflect(V& v) { v("sectionSlalom", sectionSlalom); }
    bool IsTrue() override;
};

// The last step of a slope: at the bottom the client goes on to the section or exit it
// remembered when it set off for a lower floor, or else chooses its next target.
class ContinueAfterSkiSlopeAction : public GoToNextTargetOrExit {
public:
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
    void Continue(ClientAgent& agent);
};

}  // namespace slopeside
