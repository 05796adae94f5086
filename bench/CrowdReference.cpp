/*
 * Drives a Detour crowd by itself, with goals handed out in turn from a fixed list of points. The
 * constructor snaps the points to the mesh and adds the agents; Frame then sends on those that are
 * done before it updates the crowd. One running counter, next_, picks both starts and goals, so
 * equal inputs give equal assignments.
 */
#include "CrowdReference.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/NavMesh.h"

CrowdReference::CrowdReference(const eng::NavMesh& mesh, const std::vector<eng::Vec3>& pool, int count, float radius,
                               bool avoidance)
    : count_(count) {
    crowd_ = dtAllocCrowd();
    crowd_->init(count, 0.6f, mesh.detourMesh());
    const dtNavMeshQuery* query = crowd_->getNavMeshQuery();
    const dtQueryFilter* filter = crowd_->getFilter(0);
    const float ext[3] = {1.0f, 2.0f, 1.0f};
    for (const eng::Vec3& p : pool) {
        Goal g;
        dtPolyRef ref = 0;
        query->findNearestPoly(&p.x, ext, filter, &ref, &g.p.x);
        g.ref = static_cast<unsigned int>(ref);
        goals_.push_back(g);
    }
    dtCrowdAgentParams params{};
    params.radius = radius;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    params.collisionQueryRange = params.radius * 12.0f;
    params.pathOptimizationRange = params.radius * 30.0f;
    params.separationWeight = 2.0f;
    params.obstacleAvoidanceType = 3;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (avoidance) params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    goalOf_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count && !goals_.empty(); ++i) {
        // Start and goal take consecutive points: agent 0 goes from point 0 to 1, agent 1 from 2
        // to 3, wrapping at the end.
        crowd_->addAgent(&goals_[next_++ % goals_.size()].p.x, &params);
        Send(i);
    }
}

CrowdReference::~CrowdReference() { dtFreeCrowd(crowd_); }

void CrowdReference::Send(int agent) {
    size_t& g = goalOf_[static_cast<size_t>(agent)];
    g = next_++ % goals_.size();
    crowd_->requestMoveTarget(agent, goals_[g].ref, &goals_[g].p.x);
}

void CrowdReference::Frame(float dt) {
    // No agents were added then, and Send would divide by zero.
    if (goals_.empty()) return;
    for (int i = 0; i < count_; ++i) {
        const dtCrowdAgent* a = crowd_->getAgent(i);
        const eng::Vec3& goal = goals_[goalOf_[static_cast<size_t>(i)]].p;
        const float dx = a->npos[0] - goal.x, dz = a->npos[2] - goal.z;
        // Arrived means within 0.5 horizontally (0.25 is its square); height is ignored.
        if (dx * dx + dz * dz < 0.25f || a->targetState == DT_CROWDAGENT_TARGET_FAILED) Send(i);
    }
    crowd_->update(dt, nullptr);
}
