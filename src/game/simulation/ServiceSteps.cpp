#include "game/simulation/ServiceSteps.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/ObjectBlocks.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/RandomUtil.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/simulation/StepSupport.h"

namespace slopeside {

// ------------------------------------------------------------------------------ the toilets

eng::Routine GoToToiToiAndCheckQueueOccupacy::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    const eng::Ref<PlayClientAgentParticlesAction> angry = playClientAgentParticlesAngry;
    const eng::Ref<PlayClientAgentParticlesAction> happy = playClientAgentParticlesHappy;
    if (const LineLocator* line = lineLocator.Get()) co_await steps::WalkTo(agent, line->RandomPoint());
    if (!client) co_return;
    SectionsController* sections = SectionsController::Instance();
    const eng::Ref<ProgressableObjective> point(sections ? sections->GetProgressableObjective(SectionType::ToiToi, false) : nullptr);
    if (!point) co_return;
    client->SetPotentialProgressableObjective(point.Get());
    if (const eng::SceneObject* q = point->QueueLocator())
        co_await eng::WaitTween(steps::FacePoint(*client, q->transform().position(), 0.2f, false));
    if (!client || !point) co_return;
    const auto* toilets = dynamic_cast<const SectionToiToi*>(point->ParentSectionBase());
    if (toilets && point->ClientsCount() > toilets->QueueLevel) {
        if (angry) client->StartRoutine(angry->Run(*client));
        co_await eng::WaitForSeconds(AngryWait);
        if (!client) co_return;
        if (ClientsController* clients = ClientsController::Instance()) ++clients->turnedAway[SectionType::ToiToi];
        client->SetProgressableObjective(nullptr, false);
        client->SetPotentialProgressableObjective(nullptr);
        // This run stops too (at its next wait): the pending entry into the queue goes with it.
        client->StopAllRoutines();
        client->UseNonSectionUsableObjective(client->IsVipClient  ? NonUsableObjectiveType::VipExit
                                             : client->HasRentSkis ? NonUsableObjectiveType::SkiRentalReturnBeforeExitFromPark
                                                                   : NonUsableObjectiveType::ExitFromPark);
        co_return;
    }
    if (happy) client->StartRoutine(happy->Run(*client));
}

// --------------------------------------------------------------------------- the restaurant

namespace {
// Holds a table seat for one run: the seat is freed and the tray goes back under the table
// (hidden) when the run ends, whether it finished or was stopped.
class SeatReservation {
public:
    SeatReservation(RestaurantTable& table, RestaurantTable::Point& point)
        : table_(&table), index_(static_cast<size_t>(&point - table.points.data())) {
        point.IsBusy = true;
    }
    SeatReservation(const SeatReservation&) = delete;
    SeatReservation& operator=(const SeatReservation&) = delete;
    ~SeatReservation() {
        PutTrayBack();
        if (RestaurantTable::Point* p = Point()) p->IsBusy = false;
    }
    RestaurantTable::Point* Point() const {
        RestaurantTable* t = table_.Get();
        return t && index_ < t->points.size() ? &t->points[index_] : nullptr;
    }
    // Takes the tray off its parent, shows it with the dishes shown on the tray `from` carried.
    void LayTray(const AgentItems* from) {
        RestaurantTable::Point* p = Point();
        PartialItems* tray = p ? p->tableTray.Get() : nullptr;
        if (!tray) return;
        if (!trayLaid_) trayParent_ = tray->gameObject().parent();
        trayLaid_ = true;
        tray->gameObject().SetParent(nullptr, true);
        if (from) from->CopyLastItemPartsTo(*tray);
        tray->gameObject().SetActive(true);
    }
    void PutTrayBack() {
        if (!trayLaid_) return;
        trayLaid_ = false;
        RestaurantTable::Point* p = Point();
        PartialItems* tray = p ? p->tableTray.Get() : nullptr;
        if (!tray) return;
        if (eng::SceneObject* parent = trayParent_.Get()) tray->gameObject().SetParent(parent, true);
        tray->gameObject().SetActive(false);
    }

private:
    eng::Ref<RestaurantTable> table_;
    size_t index_;
    eng::Ref<eng::SceneObject> trayParent_;
    bool trayLaid_ = false;
};
}  // namespace

eng::Routine UseRestaurantTableAction::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    const std::string state = animatorStateName;
    // Kept between calls (only read before the first wait): clients sit down all the time.
    static std::vector<RestaurantTable*> kept;
    std::vector<RestaurantTable*>& tables = kept;
    tables.clear();
    for (const auto& t : restaurantTables)
        if (t && t->HasFreeAnyPlace()) tables.push_back(t.Get());
    if (tables.empty()) {
        co_await eng::NextFrame();
        co_return;
    }
    RestaurantTable* table = RandomUtil::GetRandom(tables);
    SeatReservation seat(*table, *table->GetRandomFreePoint());
    const eng::Ref<eng::SceneObject> stand = seat.Point()->destinationTransform;
    const eng::Ref<eng::SceneObject> sit = seat.Point()->sitTransform;
    if (!stand || !sit) co_return;
    co_await steps::WalkTo(agent, stand->transform().position());
    if (!client || !stand || !sit) co_return;

    steps::DisableAgent(*client, true);
    steps::FaceDirection(*client, sit->transform().forward(), 0.2f, true);
    co_await eng::WaitTween(steps::JumpTo(*client, sit->transform().position(), 0.5f, 0.2f));
    if (!client) co_return;

    steps::SetLayerWeight(*client, client->CarryLayer, 0.0f);
    client->SetCurrentActiveItem(AgentItem::ItemType::None);
    seat.LayTray(client->ClientAgentItems());
    if (eng::Animator* a = client->Animator(); a && a->Play(state)) {
        steps::CrossFade(*client, state);
        co_await steps::WaitStatePlayed(eng::Ref<eng::Animator>(a), state, false);
    }
    if (!client || !stand) co_return;

    co_await eng::WaitTween(steps::JumpTo(*client, stand->transform().position(), 0.5f, 0.2f));
    if (!client) co_return;
    steps::SetLayerWeight(*client, client->CarryLayer, 1.0f);
    seat.PutTrayBack();
    client->SetCurrentActiveItem(AgentItem::ItemType::RestaurantTray);
    steps::EnableAgent(*client);
}

// ------------------------------------------------------------------ massage bed and jacuzzi

eng::Routine UseMassageBedAction::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<eng::SceneObject> bed = useLocator;
    if (!bed) co_return;
    steps::DisableAgent(agent, true);
    steps::FaceDirection(agent, bed->transform().forward(), 0.2f, false);
    co_await eng::WaitTween(steps::JumpTo(agent, bed->transform().position(), 0.2f, 0.2f));
}

eng::Routine StopUseMassageBedAction::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    const eng::Ref<eng::SceneObject> place = stopUseLocator;
    if (!place) co_return;
    steps::FaceDirection(agent, place->transform().forward(), 0.2f, false);
    co_await eng::WaitTween(steps::JumpTo(agent, place->transform().position(), 0.2f, 0.2f));
    if (client) steps::EnableAgent(*client);
}

eng::Routine UseJacuzziAction::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    const eng::Ref<eng::SceneObject> water = useLocator;
    const eng::Ref<eng::SceneObject> entry = enterLocator;
    if (!water || !entry) co_return;
    steps::DisableAgent(agent, true);
    steps::FaceDirection(agent, water->transform().forward(), 0.2f, false);
    co_await eng::WaitTween(steps::JumpTo(agent, water->transform().position(), 0.2f, 0.2f));
    if (!client) co_return;
    const eng::Ref<ProgressableObjective> point = client->ProgressableTarget;
    const ProgressableObjective* p = point.Get();
    const auto bathing = [point, p] { return point && p->IsBusy(); };
    co_await eng::WaitWhile(std::cref(bathing));
    if (!client || !entry) co_return;
    steps::EnableAgent(*client);
    steps::FaceDirection(*client, -entry->transform().forward(), 0.2f, false);
    co_await eng::WaitTween(steps::JumpTo(*client, entry->transform().position(), 0.2f, 0.2f));
}

eng::Routine MoveJacuzziToNewPosition::GetActionEnumerator(ClientAgent& agent) {
    ProgressableObjective* target = agent.ProgressableTarget.Get();
    const SectionsController* sections = SectionsController::Instance();
    if (target && sections)
        if (const ProgressableObjective* now = sections->GetProgressableStandObjective(SectionType::Jacuzzi, target->StandIndex))
            target->transform().SetPosition(now->transform().position());
    co_await eng::NextFrame();
}

// ----------------------------------------------------------------------- the return counter

namespace {
// What a client waiting at the return counter sleeps on: raised when the counter's run for it
// completes, and when that run ends without completing (the client is gone, or the counter).
struct ReturnWait final : UseListener {
    bool done = false;
    eng::RoutineSignal ended;
    void UseCompleted() override {
        done = true;
        ended.Raise();
    }
    void UseEnded() override { ended.Raise(); }
};
}  // namespace

eng::Routine UseSkiRentalReturnObjectiveAction::GetActionEnumerator(ClientAgent& agent) {
    SectionsController* sections = SectionsController::Instance();
    NonSectionUsableObjective* counter =
        sections ? sections->GetNonSectionUsableObjectiveByType(NonUsableObjectiveType::SkiRentalReturnBeforeGoToSkiRental)
                 : nullptr;
    if (!(agent.HasRentSkis || agent.HasOwnSkis)) {
        co_await eng::NextFrame();
        co_return;
    }
    if (!counter) {
        // Waiting for a counter that does not exist would hold the client for ever, and passing
        // on would take the skis along: the visit ends through the client's exit.
        eng::Log::Dev("no ski return counter: the client goes home");
        agent.GoHome();
        co_await eng::NextFrame();
        co_return;
    }
    // The client sleeps until the counter's run for it ends instead of looking every frame. The
    // state outlives this run when the client leaves first (the counter's run holds it).
    const auto state = eng::MakePooledShared<ReturnWait>();
    counter->Use(agent, state);
    const eng::Ref<ClientAgent> client(&agent);
    // The first look comes a frame later, as with a look every frame, even when the counter
    // was done at once.
    if (state->done) co_await eng::NextFrame();
    while (!state->done && client) co_await eng::WaitSignal(state->ended);
}

}  // namespace slopeside
