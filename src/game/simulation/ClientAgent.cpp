#include "game/simulation/ClientAgent.h"

#include "game/simulation/ProgressableObjective.h"

namespace slopeside {

void ClientAgent::SetProgressableObjective(ProgressableObjective* point, bool /*forceLockActionBeforeGoToQueue*/) {
    // Service points carry no before-queue step here, so the target is set at once either way.
    PotentialProgressableTarget.Reset();
    ProgressableTarget = point;
}

void ClientAgent::ResetProgressableTarget() {
    ProgressableObjective* left = ProgressableTarget.Get();
    if (left) left->RemoveClient(this);
    PotentialProgressableTarget.Reset();
    ProgressableTarget.Reset();
    QueueTimeArrival = NotArrived;
    PreviousProgressableTarget = left;
    lastProgressableStandIndex = 0;
}

}  // namespace slopeside
