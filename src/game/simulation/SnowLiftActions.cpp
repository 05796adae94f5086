/*
 * Carries a client through a lift ride in coroutine steps: claim a boarding place, ride a chair or
 * a cabin, then leave the top station. The steps meet through shared state: a place's CurrentAgent
 * passes from the claiming step to the chair step, and a carrier's IsBusy flag tells its riders
 * when to get off. Slot events say which carrier is at hand. Guard objects in the coroutine frames
 * give back places, speeds and subscriptions on early exits too. Clients, lifts and carriers can
 * vanish during a wait, so they are held as Refs and tested again afterwards.
 */
#include "game/simulation/SnowLiftActions.h"

#include "game/simulation/ClientsController.h"

#include <cmath>
#include <functional>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/tween/Tweens.h"
#include "game/economy/SectionSlalom.h"
#include "game/economy/SectionSnowLift.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/NavMeshUtil.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/simulation/SnowLift.h"

namespace slopeside {
namespace {

using Walk = ClientAgent::WalkAnimationStateType;

// Guards living in the routine frames. A routine that is stopped is destroyed where it
// waits, so these undo what the step holds however the step ends.

// Listens to one slot event for as long as it lives, keeping only the slots of one lift. It
// listens through a member handler and stays where it was built (it lives in the routine's
// frame), so subscribing allocates nothing.
class SlotEventSubscription {
public:
    SlotEventSubscription(SnowLiftClientSlotEvent type, eng::Ref<SnowLift> lift, std::function<void(SnowLiftClientSlot&)> onSlot)
        : type_(type), lift_(lift), onSlot_(std::move(onSlot)) {
        // Registered last, when all members are set, because the handler reads lift_ and onSlot_.
        EventsController::RegisterListener(type_, this, &SlotEventSubscription::OnSlot);
    }
    ~SlotEventSubscription() { Stop(); }
    // The registration holds this object's address, so a copy would be unknown to the controller
    // and yet unregister on destruction.
    SlotEventSubscription(const SlotEventSubscription&) = delete;
    SlotEventSubscription& operator=(const SlotEventSubscription&) = delete;
    // Can be called repeatedly: the flag lets only the first call unregister, so an early Stop and
    // the destructor do not clash.
    void Stop() {
        if (!listening_) return;
        listening_ = false;
        EventsController::UnregisterListener(type_, this, &SlotEventSubscription::OnSlot);
    }

private:
    // The event is shared by all lifts, so a slot of another lift is dropped here, as is a payload
    // without a slot or an event that comes after the lift is gone.
    void OnSlot(const Payload& p) {
        SnowLiftClientSlot* const* slot = p.TryGet<SnowLiftClientSlot*>();
        if (slot && *slot && lift_ && (*slot)->Lift.Get() == lift_.Get()) onSlot_(**slot);
    }

    SnowLiftClientSlotEvent type_;
    eng::Ref<SnowLift> lift_;
    std::function<void(SnowLiftClientSlot&)> onSlot_;
    bool listening_ = true;
};

// The boarding place reserved for a client, given back unless the reservation is handed on.
class PlaceReservation {
public:
    PlaceReservation(eng::Ref<SnowLift> lift, eng::Ref<ClientAgent> client) : lift_(lift), client_(client) {}
    // Goes through all places instead of remembering one, so the guard can be built before a place
    // is claimed. A place that meanwhile belongs to another client has a different id and is left
    // alone.
    ~PlaceReservation() {
        if (!held_) return;
        SnowLift* lift = lift_.Get();
        if (!lift) return;
        for (const auto& ref : lift->snowLiftGoals)
            if (SnowLiftGoal* g = ref.Get(); g && g->CurrentAgent.Id() == client_.Id()) g->CurrentAgent = nullptr;
    }
    PlaceReservation(const PlaceReservation&) = delete;
    PlaceReservation& operator=(const PlaceReservation&) = delete;
    // After this call the place stays taken when the guard dies, and whoever takes over must free
    // it.
    void HandOn() { held_ = false; }

private:
    eng::Ref<SnowLift> lift_;
    eng::Ref<ClientAgent> client_;
    bool held_ = true;
};

// The client's place in the lift's order of arrival, and its waiting flag.
class OrderPlace {
public:
    OrderPlace(eng::Ref<SnowLift> lift, eng::Ref<ClientAgent> client) : lift_(lift), client_(client) {}
    // Runs even if the client was never added (cabin lift) or has already left the order, so
    // RemoveFromOrder has to accept a client that is not listed.
    ~OrderPlace() {
        if (SnowLift* lift = lift_.Get()) lift->RemoveFromOrder(client_.Get());
        if (ClientAgent* c = client_.Get()) c->IsWaitingForFreeLiftGoal = false;
    }
    OrderPlace(const OrderPlace&) = delete;
    OrderPlace& operator=(const OrderPlace&) = delete;

private:
    eng::Ref<SnowLift> lift_;
    eng::Ref<ClientAgent> client_;
};

// The walking speed before the client was paced to its chair, put back at the end.
class SpeedRestore {
public:
    // Reads the speed at construction, so it must be built before the speed is changed. Without a
    // nav agent it stores 0, which is never written back because Restore finds no agent.
    explicit SpeedRestore(eng::Ref<eng::NavAgent> nav) : nav_(nav), speed_(nav ? nav->speed : 0.0f) {}
    ~SpeedRestore() { Restore(); }
    SpeedRestore(const SpeedRestore&) = delete;
    SpeedRestore& operator=(const SpeedRestore&) = delete;
    float Original() const { return speed_; }
    // Works once. After an early call the destructor does nothing, so a speed set later by other
    // code is not overwritten.
    void Restore() {
        if (!armed_) return;
        armed_ = false;
        if (eng::NavAgent* n = nav_.Get()) n->speed = speed_;
    }

private:
    eng::Ref<eng::NavAgent> nav_;
    float speed_;
    bool armed_ = true;
};

// A routine started on another host, stopped when the guard goes.
class HostedRoutine {
public:
    HostedRoutine(eng::Component& host, eng::Routine r) : host_(&host), handle_(host.StartRoutine(std::move(r))) {}
    ~HostedRoutine() { Stop(); }
    HostedRoutine(const HostedRoutine&) = delete;
    HostedRoutine& operator=(const HostedRoutine&) = delete;
    // Clearing the handle makes a second Stop harmless. If the host is already gone there is
    // nothing to stop it on, and only the handle is dropped.
    void Stop() {
        if (eng::Component* h = host_.Get(); h && handle_) h->StopRoutine(handle_);
        handle_ = {};
    }

private:
    eng::Ref<eng::Component> host_;
    eng::RoutineHandle handle_;
};

// A client not yet seated when its chair lift turns into a cabin lift is hidden; it goes on
// as a cabin rider. Also when the step ends before its watch routine has seen the change.
class HideWhenTurnedToCabins {
public:
    HideWhenTurnedToCabins(eng::Ref<SnowLift> lift, eng::Ref<ClientAgent> client) : lift_(lift), client_(client) {}
    // Judges the state at the moment the step ends: the lift must have lost its chair mode and the
    // client must not be flagged as riding. The flag therefore has to be set as soon as the client
    // is seated.
    ~HideWhenTurnedToCabins() {
        SnowLift* lift = lift_.Get();
        ClientAgent* c = client_.Get();
        if (lift && c && !lift->HasGoals() && !c->IsAgentUsingSnowLiftChairs) c->SetRenderersEnabled(false);
    }
    HideWhenTurnedToCabins(const HideWhenTurnedToCabins&) = delete;
    HideWhenTurnedToCabins& operator=(const HideWhenTurnedToCabins&) = delete;

private:
    eng::Ref<SnowLift> lift_;
    eng::Ref<ClientAgent> client_;
};

// A uniformly drawn point inside a box collider (rotated boxes included).
eng::Vec3 RandomPointInBox(const eng::BoxCollider& box) {
    const eng::OrientedBox b = box.ComputeWorldBox();
    eng::Vec3 p = b.center;
    // Each box axis gets its own draw. With a half extent of 2 and a draw of 0.5 the point moves 1
    // unit along that axis from the centre; a draw of -1 or 1 reaches the face.
    for (int k = 0; k < 3; ++k) p += b.axis[k] * (b.halfExtents[k] * eng::Random::Range(-1.0f, 1.0f));
    return p;
}

void PutSkisOnLegs(ClientAgent& agent) {
    if (agent.ItemGroupType != AgentSkisItem::ItemGroupType::Skis) return;
    agent.SetWalkStateType(Walk::WalkWithSkisOnLegs);
    agent.SetCurrentActiveItemPlace(AgentSkisItem::ItemPlaceType::OnLegs);
}

// Off the carrier at the top station, walking again.
void SetDownAtExit(ClientAgent& agent, const SnowLift* lift) {
    eng::SceneObject& o = agent.gameObject();
    // Tweens go first, since one still running on the object could move it away from the exit
    // again.
    eng::Tweens::Kill(o);
    o.SetParent(nullptr, true);
    // Without a lift or an exit locator the client stays where the carrier left it.
    if (const eng::SceneObject* exit = lift ? lift->exitLocator.Get() : nullptr)
        o.transform().SetPositionAndRotation(exit->transform().position(), exit->transform().rotation());
    if (eng::NavAgent* nav = agent.Agent()) {
        // Counterpart of the SetEnabled(false) at boarding. The warp comes after the object has
        // been placed, so that the nav agent starts from the exit and not from where it was
        // switched off.
        nav->SetEnabled(true);
        nav->Warp(o.transform().position());
    }
}

// Started on the client and not awaited, so the step keeps running after the calling action has
// returned.
void StartOn(ClientAgent& agent, BehaviourAction* step) {
    if (step) agent.StartRoutine(step->Run(agent));
}

// Hides a client still waiting for a chair when its lift turns into a cabin lift.
eng::Routine WatchChairLift(eng::Ref<SnowLift> lift, eng::Ref<ClientAgent> client) {
    auto chairs = [lift] { return lift && lift->HasGoals(); };
    // std::cref passes only a reference, so the predicate has to be a named local that lives in
    // this frame for the whole wait. The other waits here rely on the same. A destroyed lift ends
    // this wait too.
    co_await eng::WaitWhile(std::cref(chairs));
    if (client && !client->IsAgentUsingSnowLiftChairs) client->SetRenderersEnabled(false);
}

// Walks into the waiting area of a random open place; done when arrived or given a place.
eng::Routine WalkToWaitingArea(eng::Ref<SnowLift> lift, eng::Ref<ClientAgent> client) {
    SnowLiftGoal* goal = lift ? lift->GetRandomActiveGoal() : nullptr;
    eng::BoxCollider* box = goal ? goal->BoxCollider() : nullptr;
    eng::NavAgent* nav = client ? client->Agent() : nullptr;
    // With no open place, box or nav agent there is nowhere to walk. The client counts as arrived
    // after one frame, and the caller then marks it as waiting where it stands.
    if (!box || !nav) {
        co_await eng::NextFrame();
        co_return;
    }
    eng::Vec3 point = RandomPointInBox(*box);
    // The height drawn inside the box is dropped for the client's own, leaving only the horizontal
    // part of the draw to choose the target.
    point.y = client->transform().position().y;
    const eng::Ref<eng::NavAgent> agent(nav);
    co_await NavMeshUtil::WaitForSetDestinationWithPathCompleteStatus(agent, point);
    auto done = [lift, client, agent] {
        // The tests for null come first, since the later calls dereference the lift and the nav
        // agent.
        return !lift || !client || !agent || lift->GetGoalByClientAgent(client.Get()) || NavMeshUtil::IsAgentPathComplete(*agent);
    };
    co_await eng::WaitUntil(std::cref(done));
}

}  // namespace

// ------------------------------------------------------------------------ finding a place

eng::Routine UseAvailableSnowLiftFreeGoalAction::GetActionEnumerator(ClientAgent& agent) {
    // The members are copied into the frame, so the loop needs nothing from this action object
    // once it has started waiting.
    const eng::Ref<SnowLift> lift = snowLift;
    const eng::Ref<ClientAgent> client(&agent);
    const eng::Ref<BehaviourAction> toCabins = gondolaRandomDestinationAction;
    if (!lift) co_return;
    OrderPlace order(lift, client);
    PlaceReservation place(lift, client);
    if (lift->HasGoals()) lift->AddToOrder(&agent);
    // One pass per frame. A client who is first and finds a free place claims it in one pass; the
    // next pass sees the claim through GetGoalByClientAgent, leaves the order and walks to the
    // place.
    for (;;) {
        if (!client || !lift) co_return;
        // Tested on each pass because the lift can change mode while clients queue. The guards
        // then undo the order entry and any claim.
        if (!lift->HasGoals()) {
            StartOn(*client, toCabins.Get());
            co_return;
        }
        bool walkToArea = false;
        if (lift->IsFirstInOrder(client.Get())) {
            SnowLiftGoal* goal = lift->GetGoalByClientAgent(client.Get());
            if (!goal) {
                if (SnowLiftGoal* free = lift->GetFreeGoal()) {
                    free->CurrentAgent = client.Get();
                } else {
                    // The waiting flag is set once the walk is over, so a client goes to the area
                    // a single time and then only polls, whether it is first or further back.
                    walkToArea = !client->IsWaitingForFreeLiftGoal;
                }
            } else {
                client->IsWaitingForFreeLiftGoal = false;
                // Leaves the order before the walk, so the next client can already claim another
                // free place while this one is under way.
                lift->RemoveFromOrder(client.Get());
                const eng::SceneObject* enter = goal->EnterLocator();
                const eng::Vec3 target = enter ? enter->transform().position() : goal->transform().position();
                co_await NavMeshUtil::WaitForCompletePath(eng::Ref<eng::NavAgent>(client->Agent()), target);
                if (!client) co_return;
                // Returns without HandOn, so the reservation is released for a client who goes on
                // as a cabin rider.
                if (lift && !lift->HasGoals()) {
                    StartOn(*client, toCabins.Get());
                    co_return;
                }
                // The place now belongs to the boarding step.
                place.HandOn();
                co_return;
            }
        } else {
            walkToArea = !client->IsWaitingForFreeLiftGoal;
        }
        if (walkToArea) {
            co_await WalkToWaitingArea(lift, client);
            if (!client) co_return;
            client->IsWaitingForFreeLiftGoal = true;
        }
        co_await eng::NextFrame();
    }
}

// ------------------------------------------------------------------------ chair lift

eng::Routine UseSnowLiftActionChairs::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<SnowLift> lift = snowLift;
    const eng::Ref<ClientAgent> client(&agent);
    const eng::Ref<UseSnowLiftActionChairs> self(this);
    if (!lift || !lift->HasGoals()) co_return;
    agent.IsAgentUsingSnowLiftChairs = false;
    // Takes over the place that the claiming step handed on, so it is freed if this step ends
    // before the client steps forward.
    PlaceReservation place(lift, client);
    HideWhenTurnedToCabins hide(lift, client);
    // Runs beside this routine, because the walks below do not themselves notice a change of mode.
    std::optional<HostedRoutine> watch(std::in_place, *this, WatchChairLift(lift, client));

    eng::Ref<SnowLiftClientSlot> announced;
    eng::Ref<SnowLiftClientSlot>* announcedPtr = &announced;
    // Declared after the variable it writes to: locals are destroyed in reverse order, so
    // listening ends before that variable goes. The first chair announced is kept and later ones
    // are ignored.
    std::optional<SlotEventSubscription> prepare(std::in_place, SnowLiftClientSlotEvent::TriggerEnterPrepare, lift,
                                                 [announcedPtr](SnowLiftClientSlot& s) {
                                                     if (!*announcedPtr) *announcedPtr = &s;
                                                 });
    auto chairLiftGone = [lift, client] { return !lift || !client || !lift->HasGoals(); };
    auto announcedOrGone = [announcedPtr, chairLiftGone] { return announcedPtr->Alive() || chairLiftGone(); };
    co_await eng::WaitUntil(std::cref(announcedOrGone));
    if (chairLiftGone() || !announced) co_return;
    prepare.reset();
    const eng::Ref<SnowLiftClientSlot> slot = announced;

    const eng::Ref<eng::NavAgent> nav(client->Agent());
    SpeedRestore speed(nav);
    if (nav) {
        const SectionSnowLift* section = lift->sectionSnowLift.Get();
        const float paced = section ? SectionsController::GetSnowLiftB2AgentSpeed(*section, speed.Original()) : speed.Original();
        // A zero, negative, infinite or NaN result would leave the client stuck or break its
        // movement, so the original speed stays in such cases.
        if (std::isfinite(paced) && paced > 0.0f) nav->speed = paced;
    }
    SnowLiftGoal* goal = lift->GetGoalByClientAgent(client.Get());
    if (!goal) {
        eng::Log::Dev("chair lift '{}': a client came without a boarding place", lift->name());
        co_return;
    }
    // Read while the client still holds the place, because the index cannot be looked up once
    // CurrentAgent is cleared. The client at index 2 takes seat 2 of the chair.
    const int seat = lift->GetIndexOfGoal(goal);
    if (const eng::SceneObject* exit = lift->GetExitLocator(goal))
        co_await NavMeshUtil::WaitForSetDestinationWithPathCompleteStatus(nav, exit->transform().position());
    if (chairLiftGone()) co_return;

    PutSkisOnLegs(*client);
    if (SnowLiftGoal* g = lift->GetGoalByClientAgent(client.Get())) {
        if (BehaviourAction* forward = g->StepForwardAction(); forward && self) self->StartRoutine(forward->Run(*client));
        // Frees the place while the client is still walking to the chair, so the next one in order
        // can move up.
        g->CurrentAgent = nullptr;
    }
    co_await NavMeshUtil::WaitForAgentPathComplete(nav);
    if (chairLiftGone()) co_return;

    // Ready when this chair reaches the boarding point; a client who arrives after it passed
    // waits for it to come round again.
    bool ready = false;
    bool* readyPtr = &ready;
    const eng::ObjectId slotId = slot.Id();
    std::optional<SlotEventSubscription> sitDown(std::in_place, SnowLiftClientSlotEvent::TriggerEnterSitDown, lift,
                                                 [readyPtr, slotId](SnowLiftClientSlot& s) {
                                                     if (s.Id() == slotId) *readyPtr = true;
                                                 });
    auto readyOrGone = [readyPtr, slot, chairLiftGone] { return *readyPtr || !slot || chairLiftGone(); };
    co_await eng::WaitUntil(std::cref(readyOrGone));
    if (!ready || !slot || chairLiftGone()) co_return;

    speed.Restore();
    // Set before the watch is stopped, so that neither it nor the hide guard treats a seated
    // client as one left behind.
    client->IsAgentUsingSnowLiftChairs = true;
    slot->IsBusy = true;
    if (nav) nav->SetEnabled(false);
    slot->SetAgentTransform(seat, client->gameObject());
    watch.reset();
    sitDown.reset();
    // The ride ends when the busy flag is cleared or the chair is destroyed; both lead to the
    // set-down below.
    auto arrived = [slot] { return !slot || !slot->IsBusy; };
    co_await eng::WaitUntil(std::cref(arrived));
    if (!client) co_return;
    SetDownAtExit(*client, lift.Get());
    client->IsAgentUsingSnowLiftChairs = false;
}

// ------------------------------------------------------------------------ cabin lift

eng::Routine UseSnowLiftActionGondola::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<SnowLift> lift = snowLift;
    const eng::Ref<ClientAgent> client(&agent);
    if (!lift || lift->HasGoals()) co_return;
    const eng::Ref<eng::NavAgent> nav(agent.Agent());
    co_await NavMeshUtil::WaitForAgentPathComplete(nav);
    if (!client || !lift) co_return;

    eng::Ref<SnowLiftClientSlot> announced;
    eng::Ref<SnowLiftClientSlot>* announcedPtr = &announced;
    // Unlike the chair step, each new announcement replaces the last, so the client tries the
    // cabin that came in most recently.
    std::optional<SlotEventSubscription> sitDown(std::in_place, SnowLiftClientSlotEvent::TriggerEnterGondoleSitDown,
                                                 lift, [announcedPtr](SnowLiftClientSlot& s) { *announcedPtr = &s; });
    for (;;) {
        if (!client || !lift) co_return;
        SnowLiftClientSlot* cabin = announced.Get();
        // A full cabin is forgotten until another is announced. With 4 seats and 3 taken the
        // client boards and makes it 4; the next client finds 4 of 4 and waits. A cabin without
        // seat locators counts as full.
        if (!cabin || !cabin->HasFreeSeats()) {
            announced = nullptr;
            co_await eng::NextFrame();
            continue;
        }
        // No wait lies between the seat test and this line, so another client's routine cannot
        // take the last seat in between.
        cabin->TakeSeat();
        cabin->IsBusy = true;
        if (eng::NavAgent* n = nav.Get()) n->SetEnabled(false);
        cabin->SetAgentTransformGondola(client->gameObject());
        sitDown.reset();
        break;
    }
    const eng::Ref<SnowLiftClientSlot> slot = announced;
    auto arrived = [slot] { return !slot || !slot->IsBusy; };
    co_await eng::WaitUntil(std::cref(arrived));
    if (!client) co_return;
    SetDownAtExit(*client, lift.Get());
    // Undoes the hiding of a client whose chair lift turned into a cabin lift before it was
    // seated.
    client->SetRenderersEnabled(true);
    PutSkisOnLegs(*client);
}

// ------------------------------------------------------------------------ top station

eng::Routine UseObjectiveAfterCompleteLiftPathAction::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    EventsController::TriggerEvent(UseObjectiveAfterCompleteLiftPathActionEventType::ClientCompleteLiftPath);
    if (ClientsController* clients = ClientsController::Instance()) ++clients->liftRides;
    if (!client) co_return;
    ProgressableObjective* previous = agent.PreviousProgressableTarget.Get();
    // Null when the previous target does not belong to a lift section. Such a client has no known
    // upper floor and rides down, even with a further goal set.
    const SectionSnowLift* lift = previous ? dynamic_cast<const SectionSnowLift*>(previous->ParentSectionBase()) : nullptr;
    const bool goesOn = agent.SectionToReuseAfterChangeFloor != SectionType::None ||
                        agent.NonSectionObjectiveToUseAfterChangeFloor != NonUsableObjectiveType::None;
    if (lift && goesOn) {
        agent.SetWalkStateType(Walk::WalkDefault);
        agent.SetCurrentActiveItemPlace(AgentSkisItem::ItemPlaceType::InHands);
        // When both goals are set, the section wins over the objective.
        if (agent.SectionToReuseAfterChangeFloor != SectionType::None)
            agent.ChangeFloorAndReuseProgressableObjective(lift->FloorAbove());
        else
            agent.ChangeFloorAndReuseUsableObjective(lift->FloorAbove());
        co_await eng::NextFrame();
        co_return;
    }
    ActionSequencer* down = skiSlopeSequencer.Get();
    // The slope is the default. The slalom needs a condition that is set and true as well as a
    // sequencer, so a missing reference falls back to the slope.
    if (Condition* c = canUseSlalomCondition.Get(); c && c->IsTrue() && skiSlalomSequencer) {
        // Marked busy in the same stretch as the test, with no wait between, so the next client to
        // check already sees the flag.
        if (SectionsController* sections = SectionsController::Instance())
            if (auto* slalom = sections->GetSectionByType<SectionSlalom>(SectionType::Slalom)) slalom->IsBusyByClient = true;
        down = skiSlalomSequencer.Get();
    }
    if (down) co_await down->Run(agent);
    co_await eng::NextFrame();
}

}  // namespace slopeside
