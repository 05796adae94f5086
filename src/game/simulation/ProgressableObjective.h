#pragma once
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "game/economy/SectionBase.h"
#include "game/simulation/BehaviourAction.h"
#include "game/simulation/ClientAgent.h"

namespace slopeside {

class BehaviourAction;
class ClientAgent;
class Condition;
class IProgressableSection;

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
    SectionBase* ParentSectionBase() {
        if (SectionBase* s = parentSection_.Get()) return s;
        return FindParentSection();
    }

    bool IsBusy() const { return CurrentAgent.Alive(); }
    // By id: the live client `agent` holds the point exactly when the held id is its own.
    bool IsBusy(const ClientAgent* agent) const { return agent && CurrentAgent.Id() == agent->Id(); }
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
    // The arrival order is kept up to date as clients join, leave and arrive, so asking costs
    // a search in it.
    int GetQueueIndexByArrivalTimeAndDistance(const ClientAgent* agent) const;
    // A listed client's arrival time changed (ClientAgent::SetQueueTimeArrival calls this).
    void OnArrivalChanged(ClientAgent& agent) const;
    bool IsFirstInQueue(const ClientAgent* agent) const { return GetQueueIndexByArrivalTimeAndDistance(agent) == 0; }
    // GetQueueIndexByArrivalTimeAndDistance(agent) >= k, answered from the front of the order:
    // the per-frame checks only ask whether a client stands that far back.
    bool QueueIndexAtLeast(const ClientAgent* agent, int k) const;
    // Where the client with that queue index stands.
    eng::Vec3 GetQueuePosition(int agentIndex) const;

    void StartActionChangeQueue(ClientAgent& agent);
    void StartActionBeforeGoToQueue(ClientAgent& agent, std::function<void()> onComplete);

    // Called at the end of every service, after the stop-use steps were started.
    int AddProgressCompleted(std::function<void()> cb);
    void RemoveProgressCompleted(int id);

    void Update() override;

private:
    SectionBase* FindParentSection();
    float GetProgressMaxValue();
    void StartProgress(ClientAgent* agent);
    eng::Routine BeforeStartThenProgress(ClientAgent& agent);

    // A listed client's place in the arrival order: its arrival time, then when it joined.
    struct QueueKey {
        float arrival;
        uint32_t joined;
        eng::ObjectId client;
        bool operator<(const QueueKey& o) const { return arrival != o.arrival ? arrival < o.arrival : joined < o.joined; }
    };
    static QueueKey KeyOf(const ClientAgent& agent) { return {agent.rankedArrival_, agent.joinedSeq_, {}}; }
    void File(ClientAgent& agent) const;
    void Unfile(const ClientAgent& agent) const;
    void LogChange(size_t pos, bool insert) const;
    // A listed client's place in the order (how many keys precede its own).
    size_t RankOf(const ClientAgent& agent) const;

    // The order's changes since the log began: a client's remembered place is brought up to
    // date by replaying the few changes after it instead of searching the order again.
    struct OrderChange {
        uint32_t pos;
        bool insert;
    };
    static constexpr size_t kMaxLoggedChanges = 256;
    static constexpr uint32_t kMaxReplayed = 64;
    mutable std::vector<OrderChange> changes_;
    mutable uint32_t orderSeq_ = 1;  // changes so far (a remembered place is for one of these)
    mutable uint32_t logStart_ = 1;  // the sequence number changes_[0] applies to

    static constexpr size_t kFirstRoom = 32;
    std::vector<eng::Ref<ClientAgent>> clients_;
    // The listed clients sorted by arrival time, then joining order.
    mutable std::vector<QueueKey> order_;
    uint32_t nextJoinSeq_ = 0;
    int64_t sweptFrame_ = -1;  // the frame the list was last checked for clients that are gone
    eng::Ref<SectionBase> parentSection_;
    bool isProgressing_ = false;
    std::map<int, std::function<void()>> onProgressCompleted_;
    int nextCallbackId_ = 1;
};

}  // namespace slopeside
