#include "game/simulation/NavMeshUtil.h"

#include <algorithm>

#include "engine/nav/NavMesh.h"

namespace slopeside {

eng::Vec3 NavMeshUtil::GetClosestPosition(const eng::Vec3& from, float samplePositionRadius) {
    const eng::NavMesh* mesh = eng::NavMesh::Active();
    if (!mesh) return from;
    return mesh->NearestPoint(from, samplePositionRadius).value_or(from);
}

bool NavMeshUtil::IsAgentPathComplete(const eng::NavAgent& agent) {
    return agent.isOnNavMesh() && !agent.pathPending() && agent.remainingDistance() <= agent.stoppingDistance &&
           (!agent.hasPath() || agent.velocity() == eng::Vec3(0.0f));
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
        while (agent && agent->pathPending()) co_await eng::NextFrame();
        if (!agent) co_return;
        if (agent->pathStatus() == eng::NavPathStatus::Complete) co_return;
        // Partial or invalid (a temporary obstacle, or a place beyond the mesh such as the tail
        // of a very long queue): try again a quarter second later, then less and less often
        // (at most every 4 s) while it stays so. Retrying every frame, or even four times a
        // second, made such clients the largest per-frame cost of a crowded resort; the
        // caller starts a new walk when the target moves.
        co_await eng::WaitForSeconds(retry);
        retry = std::min(retry * 2.0, 4.0);
    }
}

eng::Routine NavMeshUtil::WaitForAgentPathComplete(eng::Ref<eng::NavAgent> agent) {
    while (agent && !IsAgentPathComplete(*agent)) co_await eng::NextFrame();
}

eng::Routine NavMeshUtil::WaitForCompletePath(eng::Ref<eng::NavAgent> agent, eng::Vec3 target) {
    while (agent && !agent->isOnNavMesh()) co_await eng::NextFrame();
    co_await WaitForSetDestinationWithPathCompleteStatus(agent, target);
    co_await WaitForAgentPathComplete(agent);
}

}  // namespace slopeside
