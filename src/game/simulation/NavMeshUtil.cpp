#include "game/simulation/NavMeshUtil.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"

namespace slopeside {

namespace {

// A retry's wait, lengthened or shortened by up to a quarter by a number from the generator's
// second stream (the game's own draws stay as they were): agents whose walks failed in the same
// frame then try again in different frames instead of all at once. The number comes from the
// game's seed, not from the agent's object id: ids are shared by every world of the process, so
// a game after another (a benchmark's next size) would otherwise retry on other frames.
double Spread(double wait) {
    const double unit = static_cast<double>(eng::Random::NextAside() >> 8) * 0x1.0p-24;  // in [0, 1)
    return wait * (0.75 + 0.5 * unit);
}

}  // namespace

eng::Vec3 NavMeshUtil::GetClosestPosition(const eng::Vec3& from, float samplePositionRadius) {
    const eng::NavMesh* mesh = eng::NavMesh::Active();
    if (!mesh) return from;
    // Walks head for the same places again and again (queue places, service points), many
    // clients each: the mesh remembers each place's answer.
    return mesh->NearestPointOfPlace(from, samplePositionRadius).value_or(from);
}

bool NavMeshUtil::IsAgentPathComplete(const eng::NavAgent& agent) {
    // The tests that read only the agent itself come first: a walking agent (a path and a
    // speed) is answered without reading its path's corners, which every waiting walk polls
    // each frame.
    return agent.isOnNavMesh() && !agent.pathPending() && (!agent.hasPath() || agent.velocity() == eng::Vec3(0.0f)) &&
           agent.remainingDistance() <= agent.stoppingDistance;
}

bool NavMeshUtil::IsDistanceLessThan(const eng::NavAgent& agent, float distance) {
    return agent.isOnNavMesh() && !agent.pathPending() && agent.remainingDistance() <= distance;
}

eng::Routine NavMeshUtil::WaitForSetDestinationWithPathCompleteStatus(eng::Ref<eng::NavAgent> agent, eng::Vec3 target) {
    double retry = 0.25;
    for (;;) {
        if (!agent) co_return;
        const eng::Vec3 t = GetClosestPosition(target, 4.0f * agent->height);
        const eng::Vec3 d = agent->destination() - t;
        // A destination within a centimetre counts as the same: the agent's stored destination
        // is the target placed on the mesh and may differ from it by rounding, which would
        // otherwise re-plan the path on every call. Without a path the stored destination is
        // the agent's own position: an agent standing at the target (placed there, or whose
        // path was dropped) still needs its path, or its status never becomes complete.
        if (agent->isOnNavMesh() && (!agent->hasPath() || glm::dot(d, d) >= 1e-4f)) agent->SetDestination(t);
        while (agent && agent->pathPending()) co_await eng::WaitSignal(agent->changes());
        if (!agent) co_return;
        if (agent->pathStatus() == eng::NavPathStatus::Complete) co_return;
        // Partial or invalid (a temporary obstacle, or a place beyond the mesh such as the tail
        // of a very long queue): try again a quarter second later, then less and less often
        // (at most every 4 s) while it stays so. Retrying every frame, or even four times a
        // second, made such clients the largest per-frame cost of a crowded resort; the
        // caller starts a new walk when the target moves. Each wait is spread a little, so
        // that clients failing together do not keep retrying in the same frame for ever.
        co_await eng::WaitForSeconds(Spread(retry));
        retry = std::min(retry * 2.0, 4.0);
    }
}

// These waits sleep on the agent's changes signal: it is raised on every change that can end
// them (a walk that leaves the agent standing, a new or dropped path, a move onto or off the
// mesh, the agent going), so they resume the frame a check every frame would have ended them,
// and a walking client costs nothing until it stops.
eng::Routine NavMeshUtil::WaitForAgentPathComplete(eng::Ref<eng::NavAgent> agent) {
    while (agent && !IsAgentPathComplete(*agent)) co_await eng::WaitSignal(agent->changes());
}

eng::Routine NavMeshUtil::WaitForCompletePath(eng::Ref<eng::NavAgent> agent, eng::Vec3 target) {
    while (agent && !agent->isOnNavMesh()) co_await eng::WaitSignal(agent->changes());
    co_await WaitForSetDestinationWithPathCompleteStatus(agent, target);
    co_await WaitForAgentPathComplete(agent);
}

}  // namespace slopeside
