/*
 * Runs a client's ski descents as coroutines. Descend starts a path process on the trail, then
 * waits until its handler reads as over while the trail's own update moves the skier. Clean-up
 * sits in destructors of guards held in the coroutine, so a finished step and a stopped one leave
 * the same state. The slalom wraps that descent with a timer and a second routine watching the
 * finish box; both share one hold, and whichever gets there first frees the course. A last step
 * sends the client on from the bottom.
 */
#include "game/simulation/SkiTrailActions.h"

#include "game/simulation/ClientsController.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/ObjectBlocks.h"
#include "game/economy/SectionSlalom.h"
#include "game/economy/SectionsController.h"
#include "game/economy/SlalomTimerObject.h"
#include "game/simulation/ClientAgent.h"

namespace slopeside {
namespace {

// Null without a sections controller, so callers test the result.
SectionSlalom* ResortSlalom() {
    SectionsController* sections = SectionsController::Instance();
    return sections ? sections->GetSectionByType<SectionSlalom>(SectionType::Slalom) : nullptr;
}

// Leaves the client off the trail however the descent ends: the descent is ended, the pose
// is off, the skis go into the hands and the trails stop.
struct DescentGuard {
    // Client and trail may be destroyed while the routine waits, so both are looked up again when
    // the guard ends.
    eng::Ref<ClientAgent> agent;
    eng::Ref<SkiTrail> trail;
    SkiTrail::Handle descent;
    ~DescentGuard() {
        // After a normal finish the trail has already taken the descent off its list and this does
        // nothing; after a stop it ends the descent.
        if (SkiTrail* t = trail.Get()) t->RemovePathProcess(descent);
        ClientAgent* a = agent.Get();
        if (!a) return;
        a->SetUseSkiSlopeAnimation(false);
        a->SetWalkStateType(ClientAgent::WalkAnimationStateType::WalkWithSkisOnHands);
        a->SetCurrentActiveItemPlace(AgentSkisItem::ItemPlaceType::InHands);
        a->SetSkiTrailEffectsActive(false);
    }
};

// One client's hold on the slalom, given up once: at the finish box or when the run ends.
struct SlalomHold {
    // Shared by the run and its watch routine. The flag matters because the next client may start
    // once the first crosses the finish: a second release, when the first descent ends, would stop
    // the newcomer's timer and free a course in use.
    eng::Ref<SectionSlalom> slalom;
    bool released = false;
    void Release() {
        if (released) return;
        // Set before the lookup, so a hold whose slalom is gone counts as given up too.
        released = true;
        SectionSlalom* s = slalom.Get();
        if (!s) return;
        if (SlalomTimerObject* timer = s->SlalomTimer.Get()) timer->StopTimer();
        s->IsBusyByClient = false;
    }
};

// Frees the slalom when the skier is inside the finish box, or the skier or the box is gone.
eng::Routine WatchFinish(eng::Ref<ClientAgent> agent, eng::Ref<eng::BoxCollider> box, std::shared_ptr<SlalomHold> hold) {
    auto finished = [agent, box] {
        // A missing skier or box counts as finished; otherwise the course would stay held until
        // the descent ends.
        if (!agent || !box) return true;
        return box->bounds().Contains(agent->transform().position());
    };
    // Passed by reference, so the lambda must be a named local that lives in the coroutine frame
    // for the whole wait.
    co_await eng::WaitUntil(std::cref(finished));
    hold->Release();
}

// Ends a slalom run on any exit: the watch is stopped if its step still exists, then the hold is
// released, which does nothing if the finish box already did it.
struct SlalomRunGuard {
    std::shared_ptr<SlalomHold> hold;
    eng::Ref<UseSlalomSkiTrailAction> step;
    eng::RoutineHandle watch;
    ~SlalomRunGuard() {
        if (UseSlalomSkiTrailAction* s = step.Get()) s->StopRoutine(watch);
        hold->Release();
    }
};

}  // namespace

// ------------------------------------------------------------------------------ slopes

eng::Routine UseSkiTrailAction::Descend(eng::Ref<ClientAgent> agent, eng::Ref<SkiTrail> trail) {
    if (!agent || !trail) {
        eng::Log::Warn("ski trail step without {}", agent ? "trail" : "client");
        co_await eng::NextFrame();
        co_return;
    }
    eng::NavAgent* nav = agent->Agent();
    // A route left from walking is dropped before the trail starts moving the agent; this is done
    // only while the agent is enabled and on the mesh.
    if (nav && nav->isActiveAndEnabled() && nav->isOnNavMesh()) nav->ClearPath();
    agent->SetSkiTrailEffectsActive(true);
    // From here on any exit, including destruction of the suspended routine, undoes the pose, the
    // skis and the effects.
    DescentGuard guard{agent, trail, trail->CreatePathProcess(agent->transform().position(), nav)};
    agent->SetCurrentActiveItemPlace(AgentSkisItem::ItemPlaceType::OnLegs);
    agent->SetUseSkiSlopeAnimation(true);
    // A shared handle of its own keeps the handler readable after the trail has dropped it from
    // its list.
    const SkiTrail::Handle descent = guard.descent;
    auto over = [descent] { return descent->IsOver(); };
    co_await eng::WaitUntil(std::cref(over));
    // Not reached when the routine is stopped during the wait. A descent ended through the trail
    // does count, as its handler reads as over once the line is gone.
    if (ClientsController* clients = ClientsController::Instance()) ++clients->descents;
}

eng::Routine UseSkiTrailAction::GetActionEnumerator(ClientAgent& agent) {
    return Descend(eng::Ref<ClientAgent>(&agent), skiTrail);
}

// ----------------------------------------------------------------------------- slalom

SectionSlalom* UseSlalomSkiTrailAction::Slalom() {
    // Looked up on first use, and again if the slalom it referred to has been destroyed.
    if (!sectionSlalom) sectionSlalom = ResortSlalom();
    return sectionSlalom.Get();
}

eng::Routine UseSlalomSkiTrailAction::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    const eng::Ref<SkiTrail> trail = skiTrail;
    SlalomRunGuard guard{eng::MakePooledShared<SlalomHold>(), eng::Ref<UseSlalomSkiTrailAction>(this), {}};
    // Filled in before the watch starts, since the watch may release the hold and needs the slalom
    // to do so.
    guard.hold->slalom = Slalom();
    guard.watch = StartRoutine(WatchFinish(client, finishTimerCollider, guard.hold));
    // If the watch has already released the hold, the timer stays off: a hold releases once, so
    // nothing in this run would stop it later.
    if (SectionSlalom* s = guard.hold->slalom.Get())
        if (SlalomTimerObject* timer = s->SlalomTimer.Get(); timer && !guard.hold->released) timer->StartTimer();
    co_await UseSkiTrailAction::Descend(client, trail);
    if (ClientsController* clients = ClientsController::Instance()) ++clients->slalomRuns;
}

bool CheckCanUseSlalom::IsTrue() {
    if (!sectionSlalom) sectionSlalom = ResortSlalom();
    const SectionSlalom* s = sectionSlalom.Get();
    return s && s->IsBought && !s->IsBusyByClient;
}

// ------------------------------------------------------------------------ at the bottom

void ContinueAfterSkiSlopeAction::Continue(ClientAgent& agent) {
    // The client's floor is already the one at the bottom of the slope.
    const FloorType floor = agent.CurrentFloorType();
    // A remembered section wins over a remembered non-section objective; with neither, a new
    // target is chosen.
    if (agent.SectionToReuseAfterChangeFloor != SectionType::None)
        agent.ChangeFloorAndReuseProgressableObjective(floor);
    else if (agent.NonSectionObjectiveToUseAfterChangeFloor != NonUsableObjectiveType::None)
        agent.ChangeFloorAndReuseUsableObjective(floor);
    else
        Choose(agent);
}

// The next target is settled first, then the step takes one frame to end.
eng::Routine ContinueAfterSkiSlopeAction::GetActionEnumerator(ClientAgent& agent) {
    Continue(agent);
    co_await eng::NextFrame();
}

}  // namespace slopeside
