#pragma once
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "game/simulation/BehaviourAction.h"
#include "game/simulation/ClientAgent.h"

namespace slopeside {

class BehaviourAction;
class ClientAgent;
class Condition;
class IProgressableSection;
class SectionBase;

// A service point: one client at a time is served here for its section's processing time.
// Every client that targets the point joins its list; the list's order by arrival time in the
// queue (then by joining order) gives each client its place.
class ProgressableObjective : public eng::Component {
public:
    eng::Ref<BehaviourAction> ActionBeforeGoToQueue;
    eng::Ref<BehaviourAction> ActionBeforeStartUse;
    eng::Ref<BehaviourAction> ActionChangeQueue;
    eng::Ref<Condition> CheckCanUseCondition;
    eng::Ref<eng::SceneObject> queueLocator;  // head of the queue; its local axes orient it
    bool includeBusyAgentToCalculateQueuePosition = true;
    std::vector<eng::Ref<BehaviourAction>> onStartUseActions;
    std::vector<eng::Ref<BehaviourAction>> onStopUseActions;

    int StandIndex = 0;
    bool IsInitialized = false;   // the owning section has listed the point
    bool IsMarkedUnused = false;  // its level object was replaced: it takes no new clients
    eng::Ref<ClientAgent> CurrentAgent;
    float ProgressValue = 0.0f;
    float ProgressMaxValue = 0.0f;

    template <class V> void Reflect(V& v) {
        v("ActionBeforeGoToQueue", ActionBeforeGoToQueue);
        v("ActionBeforeStartUse", ActionBeforeStartUse);
        v("ActionChangeQueue", ActionChangeQueue);
        v("CheckCanUseCondition", CheckCanUseCondition);
        v("queueLocator", queueLocator);
        v("includeBusyAgentToCalculateQueuePosition", includeBusyAgentToCalculateQueuePosition);
        v("onStartUseActions", onStartUseActions);
        v("onStopUseActions", onStopUseActions);
    }

    // The section that owns the point: the nearest section among its ancestors.
    IProgressableSection* ParentSection();
    SectionBase* ParentSectionBase();

    bool IsBusy() const { return CurrentAgent.Alive(); }
    bool IsBusy(const ClientAgent* agent) const { return agent && CurrentAgent.Get() == agent; }
    bool IsProgressing() const { return isProgressing_; }
    bool IsProgressing(const ClientAgent* agent) const { return isProgressing_ && IsBusy(agent); }
    bool CanUse() const;
    bool HasActionBeforeGoToQueue() const { return ActionBeforeGoToQueue.Alive(); }
    bool HasActionBeforeStartUse() const { return ActionBeforeStartUse.Alive(); }
    bool HasChangeQueueAction() const { return ActionChangeQueue.Alive(); }
    bool IncludeBusyAgentToCalculateQueuePosition() const { return includeBusyAgentToCalculateQueuePosition; }
    eng::SceneObject* QueueLocator() const { return queueLocator.Get(); }

    // Gives the point to `agent`: its before-start step runs, then the service starts.
    void SetCurrentAgent(ClientAgent* agent);
    // Ends the service of the holder; ignored when nobody holds the point.
    void StopProgress(ClientAgent* agent);
    // Re-reads the processing time, so an upgrade during a service changes its total time.
    void UpdateProcessingTime();

    void AddClient(ClientAgent* agent);
    void RemoveClient(const ClientAgent* agent);
    bool ContainsClientAgent(const ClientAgent* agent) const;
    // Every client that joined, in joining order, the one being served included.
    const std::vector<eng::Ref<ClientAgent>>& GetClients() const { return clients_; }
    int ClientsCount() const { return static_cast<int>(clients_.size()); }
    // How many clients stand ahead of `agent` (all listed clients when it is not listed).
    // The order is kept between changes, so asking costs nothing while nobody joins, leaves
    // or arrives.
    int GetQueueIndexByArrivalTimeAndDistance(const ClientAgent* agent) const;
    // A listed client's arrival time changed (ClientAgent::SetQueueTimeArrival calls this).
    void OnArrivalChanged() { orderDirty_ = true; }
    bool IsFirstInQueue(const ClientAgent* agent) const { return GetQueueIndexByArrivalTimeAndDistance(agent) == 0; }
    // Where the client with that queue index stands.
    eng::Vec3 GetQueuePosition(int agentIndex) const;

    void StartActionChangeQueue(ClientAgent& agent);
    void StartActionBeforeGoToQueue(ClientAgent& agent, std::function<void()> onComplete);

    // Called at the end of every service, after the stop-use steps were started.
    int AddProgressCompleted(std::function<void()> cb);
    void RemoveProgressCompleted(int id);

    void Update() override;

private:
    float GetProgressMaxValue();
    void StartProgress(ClientAgent* agent);
    eng::Routine BeforeStartThenProgress(ClientAgent& agent);

    void RebuildOrder() const;

    std::vector<eng::Ref<ClientAgent>> clients_;
    // The listed clients sorted by arrival time, then joining order; each client keeps its
    // place in it (ClientAgent::queueRank_). Rebuilt on the first question after a change.
    mutable std::vector<std::pair<float, uint32_t>> order_;
    mutable int liveCount_ = 0;
    mutable bool orderDirty_ = true;
    eng::Ref<SectionBase> parentSection_;
    bool isProgressing_ = false;
    std::map<int, std::function<void()>> onProgressCompleted_;
    int nextCallbackId_ = 1;
};

}  // namespace slopeside
