#include "game/simulation/ProgressableObjective.h"

#include <algorithm>

#include "engine/time/Time.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/progression/BonusVersion.h"
#include "game/progression/TimedBonusController.h"
#include "game/simulation/BehaviourAction.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"

namespace slopeside {

SectionBase* ProgressableObjective::FindParentSection() {
    SectionBase* s = GetComponentInParent<SectionBase>(true);
    parentSection_ = s;
    return s;
}

IProgressableSection* ProgressableObjective::ParentSection() {
    SectionBase* s = ParentSectionBase();
    return s ? s->AsProgressable() : nullptr;
}

void ProgressableObjective::SetCurrentAgent(ClientAgent* agent) {
    if (!agent) return;
    CurrentAgent = agent;
    if (BehaviourAction* before = ActionBeforeStartUse.Get()) {
        agent->StartRoutine(BeforeStartThenProgress(*agent));
        (void)before;
        return;
    }
    StartProgress(agent);
}

eng::Routine ProgressableObjective::BeforeStartThenProgress(ClientAgent& agent) {
    const eng::Ref<ProgressableObjective> self(this);
    const eng::Ref<ClientAgent> client(&agent);
    if (BehaviourAction* before = ActionBeforeStartUse.Get()) co_await before->Run(agent);
    if (self && client && self->IsBusy(client.Get())) self->StartProgress(client.Get());
}

void ProgressableObjective::StartProgress(ClientAgent* agent) {
    if (agent && agent->WaitsInQueue())
        if (ClientsController* clients = ClientsController::Instance())
            clients->RecordQueueWait(std::max(0.0, eng::Time::time() - static_cast<double>(agent->QueueTimeArrival)));
    isProgressing_ = true;
    ProgressMaxValue = GetProgressMaxValue();
    ProgressValue = 0.0f;
    if (agent) agent->OnProgressableStarted();
    EventsController::TriggerEvent(ProgressableStateEvent::Started, agent);
    if (agent) BehaviourAction::StartAll(onStartUseActions, *agent);
}

void ProgressableObjective::StopProgress(ClientAgent* agent) {
    if (!IsBusy()) return;
    CurrentAgent.Reset();
    isProgressing_ = false;
    const eng::Ref<ClientAgent> client(agent);
    if (agent) agent->OnProgressableCompleted();
    EventsController::TriggerEvent(ProgressableStateEvent::Completed, agent);
    if (client) BehaviourAction::StartAll(onStopUseActions, *client);
    const auto callbacks = onProgressCompleted_;  // a callback may unsubscribe itself
    for (const auto& [id, cb] : callbacks) cb();
}

bool ProgressableObjective::CanUse() const {
    Condition* c = CheckCanUseCondition.Get();
    return c ? c->IsTrue() : true;
}

void ProgressableObjective::LogChange(size_t pos, bool insert) const {
    if (changes_.capacity() == 0) changes_.reserve(kMaxLoggedChanges);  // one block for the point's life
    if (changes_.size() >= kMaxLoggedChanges) {
        // Places remembered before now are searched again.
        changes_.clear();
        logStart_ = orderSeq_;
    }
    changes_.push_back(OrderChange::At(pos, insert));
    ++orderSeq_;
    ++listVersion_;
}

void ProgressableObjective::File(ClientAgent& agent) const {
    agent.rankedArrival_ = agent.QueueTimeArrival;
    const QueueKey key{agent.rankedArrival_, agent.joinedSeq_, agent.Id()};
    const auto at = std::upper_bound(order_.begin(), order_.end(), key);
    const size_t pos = static_cast<size_t>(at - order_.begin());
    order_.insert(at, key);
    LogChange(pos, true);
    agent.rank_ = static_cast<uint32_t>(pos);
    agent.rankSeq_ = orderSeq_;
}

void ProgressableObjective::Unfile(const ClientAgent& agent) const {
    const auto it = std::lower_bound(order_.begin(), order_.end(), KeyOf(agent));
    if (it == order_.end() || it->client != agent.Id()) return;
    const size_t pos = static_cast<size_t>(it - order_.begin());
    order_.erase(it);
    LogChange(pos, false);
}

size_t ProgressableObjective::RankOf(const ClientAgent& agent) const {
    ClientAgent& a = const_cast<ClientAgent&>(agent);
    if (a.rankSeq_ == orderSeq_) return a.rank_;
    // A long way behind, searching costs less than replaying.
    if (a.rankSeq_ >= logStart_ && a.rankSeq_ < orderSeq_ && orderSeq_ - a.rankSeq_ <= kMaxReplayed) {
        // Keys inserted at or before its place push it back; keys removed before it pull it on.
        uint32_t rank = a.rank_;
        for (size_t k = a.rankSeq_ - logStart_; k < changes_.size(); ++k) {
            const OrderChange c = changes_[k];
            if (c.insert()) rank += c.pos() <= rank ? 1 : 0;
            else rank -= c.pos() < rank ? 1 : 0;
        }
        a.rank_ = rank;
    } else {
        a.rank_ = static_cast<uint32_t>(std::lower_bound(order_.begin(), order_.end(), KeyOf(agent)) - order_.begin());
    }
    a.rankSeq_ = orderSeq_;
    return a.rank_;
}

void ProgressableObjective::OnArrivalChanged(ClientAgent& agent) const {
    if (agent.listedIn_.Id() != Id() || agent.rankedArrival_ == agent.QueueTimeArrival) return;
    Unfile(agent);
    File(agent);
}

const ProgressableObjective::ServedPlace& ProgressableObjective::Served() const {
    // The served client's key changes only through the order and its listing only through the
    // list, both of which change the list's version.
    ServedPlace& s = served_;
    if (s.listVersion == listVersion_ && s.client == CurrentAgent.Id() && s.includeBusy == includeBusyAgentToCalculateQueuePosition)
        return s;
    s.listVersion = listVersion_;
    s.client = CurrentAgent.Id();
    s.includeBusy = includeBusyAgentToCalculateQueuePosition;
    const ClientAgent* busy = includeBusyAgentToCalculateQueuePosition ? nullptr : CurrentAgent.Get();
    s.leftOut = busy && busy->listedIn_.Id() == Id();
    s.key = s.leftOut ? KeyOf(*busy) : QueueKey{};
    return s;
}

int ProgressableObjective::GetQueueIndexByArrivalTimeAndDistance(const ClientAgent* agent) const {
    // Ahead of a listed client: the listed clients that arrived earlier, or at the same time
    // and joined earlier. The one being served counts unless the point leaves it out.
    const bool listed = agent && agent->listedIn_.Id() == Id();
    if (listed) OnArrivalChanged(*const_cast<ClientAgent*>(agent));  // set behind the protocol's back
    const ServedPlace& served = Served();
    const bool busyListed = served.leftOut && !(agent && served.client == agent->Id());
    if (!listed) return static_cast<int>(order_.size()) - (busyListed ? 1 : 0);
    const int ahead = static_cast<int>(RankOf(*agent));
    return ahead - (busyListed && served.key < KeyOf(*agent) ? 1 : 0);
}

bool ProgressableObjective::QueueIndexAtLeast(const ClientAgent* agent, int k) const {
    // The same count as GetQueueIndexByArrivalTimeAndDistance: a listed client's index is at
    // least k when the key k places from the front (one more when the served client, left
    // out, stands ahead) comes before its own.
    const bool listed = agent && agent->listedIn_.Id() == Id();
    if (listed) OnArrivalChanged(*const_cast<ClientAgent*>(agent));  // set behind the protocol's back
    const ServedPlace& served = Served();
    const bool busyListed = served.leftOut && !(agent && served.client == agent->Id());
    if (!listed) return static_cast<int>(order_.size()) - (busyListed ? 1 : 0) >= k;
    const QueueKey own = KeyOf(*agent);
    const int64_t ahead = static_cast<int64_t>(k) + (busyListed && served.key < own ? 1 : 0);
    if (ahead <= 0) return true;
    if (ahead > static_cast<int64_t>(order_.size())) return false;
    return order_[static_cast<size_t>(ahead - 1)] < own;
}

void ProgressableObjective::WorkOutGiveUpGate(GiveUpGate& g) {
    g.frame = eng::Time::frameCount();
    g.structure = eng::World::structureVersion();
    g.bonuses = BonusVersion::Current();
    SectionBase* section = ParentSectionBase();
    g.parent = section;  // without one, every ask looks for it again
    const IUniteProgressableSection* unite = section ? section->AsUnite() : nullptr;
    g.sectionData = section ? section->data : nullptr;
    g.level = unite ? unite->ProcessingLevel : 0;
    g.section = section && section->Type() != SectionType::ToiToi && unite ? section : nullptr;
    g.unite = g.section ? unite : nullptr;
    g.clients = g.section ? ClientsController::Instance() : nullptr;
    if (g.clients) {
        g.minBack = g.clients->Data().minClientsToChangeQueue;
        g.processing = SectionsController::GetProcessingTime(*section);
        g.maxWait = GlobalSettingsController::Settings().maxWaitInQueueTime;
    }
    g.listVersion = listVersion_ - 1;  // the list's side follows
}

bool ProgressableObjective::MayGiveUpHere(ClientAgent& agent, const ClientsController*& clients) {
    // Worked out again whenever something it reads may have changed while the frame runs.
    // (Content values, such as the curves and the clients' settings, change only between frames.)
    GiveUpGate& g = giveUpGate_;
    if (!g.parent || g.frame != eng::Time::frameCount() || g.structure != eng::World::structureVersion() ||
        g.bonuses != BonusVersion::Current() ||
        (g.section && (g.sectionData != g.section->data || g.level != g.unite->ProcessingLevel)))
        WorkOutGiveUpGate(g);
    if (!g.section || CurrentAgent.Id() == agent.Id()) return false;  // the served client stays
    clients = g.clients;
    if (!clients) return false;
    // The arrival set behind the protocol's back is filed first, as every place count does.
    const bool listed = agent.listedIn_.Id() == Id();
    if (listed && agent.rankedArrival_ != agent.QueueTimeArrival) OnArrivalChanged(agent);
    if (g.listVersion != listVersion_ || !(g.served == CurrentAgent.Id()) ||
        g.includeBusy != includeBusyAgentToCalculateQueuePosition) {
        g.listVersion = listVersion_;
        g.served = CurrentAgent.Id();
        g.includeBusy = includeBusyAgentToCalculateQueuePosition;
        g.longWait = !(g.processing * static_cast<float>(clients_.size()) < g.maxWait);
        const ServedPlace& served = Served();
        g.servedLeftOut = served.leftOut;
        g.servedKey = served.key;
    }
    // At least minBack clients ahead (QueueIndexAtLeast; the served client is not this one).
    const int64_t size = static_cast<int64_t>(order_.size());
    if (!listed) {
        if (size - (g.servedLeftOut ? 1 : 0) < g.minBack) return false;
    } else {
        const QueueKey own = KeyOf(agent);
        const int64_t ahead = static_cast<int64_t>(g.minBack) + (g.servedLeftOut && g.servedKey < own ? 1 : 0);
        if (ahead > size || (ahead > 0 && !(order_[static_cast<size_t>(ahead - 1)] < own))) return false;
    }
    return g.longWait;
}

eng::Vec3 ProgressableObjective::GetQueuePosition(int agentIndex) const {
    const eng::SceneObject* locator = queueLocator.Get();
    const eng::SceneObject& origin = locator ? *locator : gameObject();
    const ClientsController* clients = ClientsController::Instance();
    const int n = clients ? clients->Data().clientsInQueueRow : 6;
    const float spacing = clients ? clients->Data().clientsQueueSpacing : 0.5f;
    // Every waiting client asks for its place a few times a second: places are kept while the
    // head of the queue and its parents stay where they are and the row settings hold.
    PlaceMemo& m = places_;
    const uint64_t stamp = origin.transform().worldStamp();
    if (!(m.origin == origin.Id()) || m.stamp != stamp || m.perRow != n || m.spacing != spacing) {
        m.origin = origin.Id();
        m.stamp = stamp;
        m.perRow = n;
        m.spacing = spacing;
        m.places.clear();
    }
    // Room for as many places as the list has room for clients: the kept places grow only when
    // the list itself had to.
    if (m.places.capacity() < order_.capacity()) m.places.reserve(order_.capacity());
    const size_t at = static_cast<size_t>(agentIndex);
    const bool kept = agentIndex >= 0 && at < m.places.capacity();
    if (kept && at < m.places.size() && m.places[at].known) return m.places[at].place;
    const int row = n > 0 ? agentIndex / n : 0;
    const int k = n > 0 ? (row == 0 ? agentIndex : n - 1 - agentIndex % n) : agentIndex;
    const eng::Vec3 local = -eng::kVec3Forward * (spacing * static_cast<float>(k)) + eng::kVec3Right * static_cast<float>(row);
    const eng::Vec3 place = origin.transform().TransformPoint(local);
    if (kept) {
        if (at >= m.places.size()) m.places.resize(at + 1);
        m.places[at] = {place, true};
    }
    return place;
}

void ProgressableObjective::StartActionChangeQueue(ClientAgent& agent) {
    if (BehaviourAction* a = ActionChangeQueue.Get()) agent.StartRoutine(a->Run(agent));
}

namespace {
eng::Routine RunThen(eng::Ref<BehaviourAction> action, ClientAgent& agent, std::function<void()> onComplete) {
    if (BehaviourAction* a = action.Get()) co_await a->Run(agent);
    if (onComplete) onComplete();
}
}  // namespace

void ProgressableObjective::StartActionBeforeGoToQueue(ClientAgent& agent, std::function<void()> onComplete) {
    agent.StartRoutine(RunThen(ActionBeforeGoToQueue, agent, std::move(onComplete)));
}

int ProgressableObjective::AddProgressCompleted(std::function<void()> cb) {
    onProgressCompleted_[nextCallbackId_] = std::move(cb);
    return nextCallbackId_++;
}

void ProgressableObjective::RemoveProgressCompleted(int id) { onProgressCompleted_.erase(id); }

void ProgressableObjective::UpdateProcessingTime() { ProgressMaxValue = GetProgressMaxValue(); }

float ProgressableObjective::GetProgressMaxValue() {
    SectionBase* section = ParentSectionBase();
    if (!section) return -1.0f;
    if (section->AsUnite()) return SectionsController::GetProcessingTime(*section);
    if (section->AsSeparate()) return SectionsController::GetProcessingTime(*section, StandIndex);
    return -1.0f;
}

void ProgressableObjective::AddClient(ClientAgent* agent) {
    if (!agent) return;
    if (ProgressableObjective* other = agent->listedIn_.Get(); other && other != this) other->RemoveClient(agent);
    if (agent->listedIn_.Get() == this) return;
    // A point's first client makes room for a queue's worth at once, in both lists (the order
    // never holds more than the list), rather than growing them one doubling at a time.
    if (clients_.capacity() == 0) {
        clients_.reserve(kFirstRoom);
        order_.reserve(kFirstRoom);
    }
    clients_.emplace_back(agent);
    ++listVersion_;
    agent->listedIn_ = this;
    agent->joinedSeq_ = nextJoinSeq_++;
    File(*agent);
}

void ProgressableObjective::RemoveClient(const ClientAgent* agent) {
    // Only the listed client leaves. Every client takes itself off the list it is on before it
    // is gone (OnDestroy, and its destructor for one destroyed without it), so the list never
    // holds a client that is gone and is never searched for one.
    if (!agent || agent->listedIn_.Id() != Id()) return;
    // By id: resolving every listed client is what makes a long list slow.
    const eng::ObjectId id = agent->Id();
    auto it = std::find_if(clients_.begin(), clients_.end(), [id](const auto& c) { return c.Id() == id; });
    if (it != clients_.end()) clients_.erase(it);
    Unfile(*agent);
    const_cast<ClientAgent*>(agent)->listedIn_.Reset();
    ++listVersion_;
}

bool ProgressableObjective::ContainsClientAgent(const ClientAgent* agent) const {
    return agent && agent->listedIn_.Id() == Id();
}

void ProgressableObjective::Update() {
    if (!isProgressing_) return;
    if (!IsBusy()) {
        // The client being served is gone: the service ends with nobody to complete it.
        isProgressing_ = false;
        return;
    }
    if (ProgressValue >= ProgressMaxValue) {
        StopProgress(CurrentAgent.Get());
        return;
    }
    const SectionBase* section = ParentSectionBase();
    const bool entrance = section && section->Type() == SectionType::ParkEntrance;
    // Without the special bonus controller in the loaded scenes no bonus is active.
    const SpecialBonusController* bonuses = SpecialBonusController::Instance();
    if (entrance && bonuses && bonuses->IsInstantEntryActive()) {
        StopProgress(CurrentAgent.Get());
        return;
    }
    const float dt = eng::Time::deltaTime();
    if (!entrance && bonuses && bonuses->IsFastProgressActive()) ProgressValue += dt * bonuses->CachedFastProgressMultiplier;
    else ProgressValue += dt;
}

}  // namespace slopeside
