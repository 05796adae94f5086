/*
 * Building blocks for client behaviour: routines to await, tweens handed back to the caller, and
 * guarded calls on the agent and animator. The functions keep no state between calls, so any order
 * rules lie with the caller. CrossFade requests an animator state, and WaitStatePlayed can then
 * follow that state on layer 0 from start to end.
 */
#include "game/simulation/StepSupport.h"

#include "engine/nav/NavAgent.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/NavMeshUtil.h"

namespace slopeside::steps {

eng::Routine WalkTo(ClientAgent& agent, eng::Vec3 point) {
    const eng::Ref<eng::NavAgent> nav(agent.Agent());
    if (!nav) co_return;
    co_await NavMeshUtil::WaitForCompletePath(nav, point);
}

eng::Vec3 AtHeightOf(const ClientAgent& agent, eng::Vec3 point) {
    point.y = agent.transform().position().y;
    return point;
}

eng::Tween FaceDirection(ClientAgent& agent, eng::Vec3 dir, float seconds, bool yawOnly) {
    // LookAt wants a point, so the direction is added to the position at the time of the call:
    // from (2, 0, 3), a direction of (0, 0, 1) aims at (2, 0, 4). The target stays there if the
    // client moves during the turn.
    return eng::Tweens::LookAt(agent.gameObject(), agent.transform().position() + dir, seconds, yawOnly);
}

eng::Tween FacePoint(ClientAgent& agent, eng::Vec3 point, float seconds, bool yawOnly) {
    return eng::Tweens::LookAt(agent.gameObject(), point, seconds, yawOnly);
}

eng::Tween JumpTo(ClientAgent& agent, eng::Vec3 to, float height, float seconds) {
    return eng::Tweens::Jump(agent.gameObject(), to, height, 1, seconds);
}

void DisableAgent(ClientAgent& agent, bool clearPath) {
    eng::NavAgent* nav = agent.Agent();
    if (!nav) return;
    // The path has to be cleared before the agent is disabled, as ClearPath is only called on an
    // enabled agent that is on the mesh.
    if (clearPath && nav->enabled() && nav->isOnNavMesh()) nav->ClearPath();
    nav->SetEnabled(false);
}

void EnableAgent(ClientAgent& agent) {
    if (eng::NavAgent* nav = agent.Agent()) nav->SetEnabled(true);
}

bool CrossFade(ClientAgent& agent, const std::string& state) {
    eng::Animator* a = agent.Animator();
    return a && a->CrossFade(state, GlobalSettingsController::Settings().animatorCrossFadeDuration);
}

namespace {
// A state that plays once and then stays on its last frame.
bool HoldsLastPose(const eng::Animator& a, const std::string& state) {
    // The first state of that name on layer 0 decides, an empty layer name counting as layer 0. An
    // unknown state gives false.
    for (const auto& s : a.States())
        if (s.name == state && (s.layer.empty() || a.GetLayerIndex(s.layer) == 0)) return !s.loop && s.next.empty();
    return false;
}
}  // namespace

// The animator and the name are taken by value: the routine's frame owns them, so the references
// in `w` stay valid while it is suspended.
eng::Routine WaitStatePlayed(eng::Ref<eng::Animator> animator, std::string state, bool orPlayedOnce) {
    if (!animator || !animator->HasState(state, 0)) co_return;
    // The conditions read what they need through one reference into this routine's frame: a
    // capture that small is kept inside the wait, so waiting allocates nothing.
    const struct {
        eng::Ref<eng::Animator> animator;
        // Read only after the Ref beside it has tested as set.
        const eng::Animator* a;
        const std::string& state;
        bool holds;
        bool orPlayedOnce;
    } w{animator, animator.Get(), state, HoldsLastPose(*animator, state), orPlayedOnce};
    // During a fade from Idle to Wave the next state is Wave and the wait goes on; if Sit replaces
    // the request, the next state is Sit and the wait ends.
    const auto started = [&w] {
        if (!w.animator) return true;
        return w.a->IsInState(0, w.state) || w.a->NextStateName(0) != w.state;
    };
    co_await eng::WaitUntil(started);
    // Separates the two outcomes: only a state that is really playing goes on to the second wait.
    if (!animator || !animator->IsInState(0, state)) co_return;
    const auto over = [&w] {
        if (!w.animator || !w.a->IsInState(0, w.state)) return true;
        const float t = w.a->NormalizedTime(0);
        // At exactly 1.0 a state that holds its pose is over, while `orPlayedOnce` alone needs
        // more than 1.0.
        return (w.orPlayedOnce && t > 1.0f) || (w.holds && t >= 1.0f);
    };
    co_await eng::WaitUntil(over);
}

void SetLayerWeight(ClientAgent& agent, const std::string& layer, float weight) {
    eng::Animator* a = agent.Animator();
    if (!a) return;
    // A negative index means that there is no such layer.
    if (const int i = a->GetLayerIndex(layer); i >= 0) a->SetLayerWeight(i, weight);
}

}  // namespace slopeside::steps
