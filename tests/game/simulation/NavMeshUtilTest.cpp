#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/time/Time.h"
#include "game/simulation/NavMeshUtil.h"

using namespace slopeside;

namespace {

// A walk to a point ends once the agent stands there, however it got there: walking, placed
// there directly (a queue re-layout warps clients to their places, which drops the path), or
// already there from the start.
TEST(NavMeshUtilTest, AWalkToWhereTheAgentStandsEndsAtOnce) {
    eng::Time::Reset();
    eng::World world;
    eng::NavGeometry g;
    g.AddFloorRect(0.0f, {-10.0f, -10.0f}, {10.0f, 10.0f});
    eng::NavMesh mesh;
    ASSERT_TRUE(mesh.Build(g, {}));
    mesh.MakeActive();
    const eng::Vec3 target{2.0f, 0.0f, 3.0f};
    enum class Start { Walked, Warped, Spawned };
    for (Start start : {Start::Walked, Start::Warped, Start::Spawned}) {
        SCOPED_TRACE(static_cast<int>(start));
        auto& o = world.CreateObject("Walker");
        o.transform().SetPosition(start == Start::Spawned ? target : eng::Vec3(-4.0f, 0.0f, -4.0f));
        const eng::Ref<eng::NavAgent> agent(&o.AddComponent<eng::NavAgent>());
        agent->radius = 0.3f;
        world.Step(1.0f / 60.0f);
        if (start == Start::Walked) {
            const eng::RoutineHandle h = agent->StartRoutine(NavMeshUtil::WaitForCompletePath(agent, target));
            world.RunFor(10.0);
            ASSERT_FALSE(agent->IsRoutineRunning(h));
        }
        if (start == Start::Warped) agent->Warp(target);
        const eng::RoutineHandle h = agent->StartRoutine(NavMeshUtil::WaitForCompletePath(agent, target));
        world.RunFor(0.5);
        EXPECT_FALSE(agent->IsRoutineRunning(h));
        EXPECT_LT(glm::length(o.transform().position() - target), 0.05f);
        world.Destroy(o);
        world.Step(1.0f / 60.0f);
    }
}

// Nearest points are kept per place, but only for the mesh they were found on: a rebuilt or
// another mesh answers afresh.
TEST(NavMeshUtilTest, ClosestPositionsFollowTheActiveMesh) {
    const eng::Vec3 off{12.0f, 0.0f, 0.0f};  // beyond the first floor's edge at x = 10
    eng::NavGeometry small, wide;
    small.AddFloorRect(0.0f, {-10.0f, -10.0f}, {10.0f, 10.0f});
    wide.AddFloorRect(0.0f, {-20.0f, -10.0f}, {20.0f, 10.0f});
    eng::NavMesh mesh, other;
    ASSERT_TRUE(mesh.Build(small, {}));
    ASSERT_TRUE(other.Build(wide, {}));
    mesh.MakeActive();
    const eng::Vec3 edge = NavMeshUtil::GetClosestPosition(off, 4.0f);
    EXPECT_LT(edge.x, 10.0f);
    EXPECT_GT(edge.x, 9.0f);
    EXPECT_EQ(NavMeshUtil::GetClosestPosition(off, 4.0f), edge);
    EXPECT_EQ(NavMeshUtil::GetClosestPosition(off, 1.0f), off) << "nothing within a metre";
    other.MakeActive();
    EXPECT_LT(glm::length(NavMeshUtil::GetClosestPosition(off, 4.0f) - off), 0.1f);
    other.Deactivate();
    ASSERT_TRUE(mesh.Build(wide, {}));
    EXPECT_LT(glm::length(NavMeshUtil::GetClosestPosition(off, 4.0f) - off), 0.1f);
    mesh.Deactivate();
    EXPECT_EQ(NavMeshUtil::GetClosestPosition(off, 4.0f), off) << "without a mesh the place itself";
}

}  // namespace
