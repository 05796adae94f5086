#pragma once
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace slopeside {

class ProgressableObjective;

// A visitor. This is the part of the client the sections move between queues: its current,
// potential and previous service point and the two target operations. Walking, queueing,
// behaviour steps and payment come with the client simulation.
class ClientAgent : public eng::Component {
public:
    static constexpr float NotArrived = std::numeric_limits<float>::max();

    eng::Ref<ProgressableObjective> ProgressableTarget;
    eng::Ref<ProgressableObjective> PotentialProgressableTarget;
    eng::Ref<ProgressableObjective> PreviousProgressableTarget;
    float QueueTimeArrival = NotArrived;
    int lastProgressableStandIndex = 0;

    // Chooses the point as target; with `forceLockActionBeforeGoToQueue` the point's
    // before-queue step is skipped and the target is set at once.
    void SetProgressableObjective(ProgressableObjective* point, bool forceLockActionBeforeGoToQueue);
    // Leaves the queue: out of the target's list, no target, not arrived; the point left
    // becomes the previous target.
    void ResetProgressableTarget();
};

}  // namespace slopeside
