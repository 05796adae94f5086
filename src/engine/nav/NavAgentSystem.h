#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/ObjectBlocks.h"

namespace eng {

class NavAgent;
class NavMesh;
class World;

// Moves the enabled agents of one world once per frame (after the routines, before LateUpdate):
// each agent walks its path, then the adjust hook may correct the reached positions (the place
// for a separation pass between neighbours), then the positions are written to the transforms.
// Standing agents are skipped until something wakes them (see NavAgent), so that a frame costs
// what walks.
class NavAgentSystem {
public:
    // The world's system, created and added to its frame on first use.
    static NavAgentSystem& For(World& world);
    // The world's system if it exists.
    static NavAgentSystem* Find(const World& world);

    void Add(NavAgent& agent);
    void Remove(NavAgent& agent);
    // Agents in the order they move; removal moves the last agent into the gap.
    const PooledVector<NavAgent*>& agents() const { return agents_; }

    // Runs after every agent walked and before the transforms are written. It may change the
    // agents' next positions (keeping them on the mesh); it must not enable or disable agents.
    using AdjustHook = std::function<void(const PooledVector<NavAgent*>& agents, float dt)>;
    void SetAdjustHook(AdjustHook hook) { adjust_ = std::move(hook); }

    // Walks every agent (see above); the walking reports are worked out in the same pass.
    void Step(float dt);
    // Gives the walking reports of the last Step to the agents' listeners (after the late
    // updates; also at the start of a Step that finds some left).
    void DeliverReports();

private:
    friend class NavAgent;
    struct Report {
        NavAgent* agent;
        bool walking;
        bool recompute;  // the agent changed after the walk
    };
    void QueueReport(NavAgent& agent);
    static void PrefetchAgent(const NavAgent* agent);
    static void PrefetchWalkData(const NavAgent& agent);
    void Touch(NavAgent& agent);
    void Wake(const NavAgent& agent);
    // After an agent's visit: whether the next step visits it.
    void Settle(const NavAgent& agent);

    // The lists come from the pooled blocks: the number of walking agents swings as clients
    // board and leave lifts, and a list reaching a new length takes a block another gave back.
    PooledVector<NavAgent*> agents_;
    // Beside agents_ (the same order): 1 when the next step visits the agent. Read as one
    // short run of bytes a step, so that standing agents cost no access to their memory.
    PooledVector<uint8_t> awake_;
    PooledVector<uint32_t> visit_;  // the step's agents to visit, by index
    // The mesh the agents stood on at the last step: all of them are visited on a change.
    const NavMesh* mesh_ = nullptr;
    uint64_t meshVersion_ = 0;
    AdjustHook adjust_;
    PooledVector<Report> reports_;
    bool afterStep_ = false;  // between a Step and the delivery of its reports
};

}  // namespace eng
