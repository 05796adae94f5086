#pragma once
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ObjectBlocks.h"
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
    const eng::PooledVector<eng::Ref<ClientAgent>>& GetClients() const { return clients_; }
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
    // Whether `agent` waits where it may give up on this queue: the point belongs to a section
    // with one shared queue other than the toilets, the client is not being served, the
    // clients controller exists (set into `clients`), the client stands at least its
    // minClientsToChangeQueue back and the queue's wait (processing time times listed clients)
    // reaches the longest wait allowed. Every waiting client asks every frame: what is the same
    // for all of them is worked out once while nothing it reads changes.
    bool MayGiveUpHere(ClientAgent& agent, const ClientsController*& clients);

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

    // Queue places worked out so far, by queue index, and what they were worked out from.
    struct KeptPlace {
        eng::Vec3 place{0.0f};
        bool known = false;
    };
    struct PlaceMemo {
        eng::ObjectId origin;
        uint64_t stamp = 0;  // the head's world stamp
        int perRow = 0;
        float spacing = 0.0f;
        eng::PooledVector<KeptPlace> places;  // short lists come from the pooled blocks
    };
    mutable PlaceMemo places_;
    // Changes with every join, leave and change of the order.
    mutable uint32_t listVersion_ = 1;
    // The served client as the place counts see it: whether it is listed and left out of the
    // count, and its key; worked out again when the list or the served client changed.
    struct ServedPlace {
        uint32_t listVersion = 0;
        eng::ObjectId client;
        bool includeBusy = true;
        bool leftOut = false;
        QueueKey key{};
    };
    const ServedPlace& Served() const;
    mutable ServedPlace served_;
    // The client-independent part of MayGiveUpHere and what it was worked out from: the
    // section's side once a frame (again when the world's objects, the bonuses or the section's
    // level changed), the list's side when the list or the served client changed.
    struct GiveUpGate {
        int64_t frame = -1;
        uint64_t structure = 0;  // eng::World::structureVersion()
        uint64_t bonuses = 0;    // BonusVersion::Current()
        const void* sectionData = nullptr;
        int level = 0;
        const SectionBase* parent = nullptr;
        // The section (nullptr when no client gives up here), its shared-queue side, the clients
        // controller, how far back a client must stand, the processing time and the longest
        // wait allowed.
        SectionBase* section = nullptr;
        const IUniteProgressableSection* unite = nullptr;
        const ClientsController* clients = nullptr;
        int minBack = 0;
        float processing = 0.0f;
        float maxWait = 0.0f;
        // The list's side: whether the wait is long enough, and the served client's place.
        uint32_t listVersion = 0;
        eng::ObjectId served;
        bool includeBusy = true;
        bool longWait = false;
        bool servedLeftOut = false;
        QueueKey servedKey{};
    };
    void WorkOutGiveUpGate(GiveUpGate& g);
    GiveUpGate giveUpGate_;

    // The order's changes since the log began: a client's remembered place is brought up to
    // date by replaying the few changes after it instead of searching the order again.
    // The place and the kind packed in one word: the whole log fits one pooled block.
    struct OrderChange {
        uint32_t bits;
        static OrderChange At(size_t pos, bool insert) { return {static_cast<uint32_t>(pos) << 1 | (insert ? 1u : 0u)}; }
        uint32_t pos() const { return bits >> 1; }
        bool insert() const { return (bits & 1u) != 0; }
    };
    static constexpr size_t kMaxLoggedChanges = 256;
    static_assert(sizeof(OrderChange) * kMaxLoggedChanges <= eng::detail::kLargestPooledBlock);
    static constexpr uint32_t kMaxReplayed = 64;
    mutable eng::PooledVector<OrderChange> changes_;
    mutable uint32_t orderSeq_ = 1;  // changes so far (a remembered place is for one of these)
    mutable uint32_t logStart_ = 1;  // the sequence number changes_[0] applies to

    // A point's lists come from the pooled blocks: a point first used late in a game, or a
    // list outgrowing its room, takes a block another list gave back instead of the heap.
    static constexpr size_t kFirstRoom = 32;
    eng::PooledVector<eng::Ref<ClientAgent>> clients_;
    // The listed clients sorted by arrival time, then joining order.
    mutable eng::PooledVector<QueueKey> order_;
    uint32_t nextJoinSeq_ = 0;
    eng::Ref<SectionBase> parentSection_;
    bool isProgressing_ = false;
    std::map<int, std::function<void()>> onProgressCompleted_;
    int nextCallbackId_ = 1;
};

}  // namespace slopeside
