#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/time/Time.h"
#include "game/simulation/NavMeshUtil.h"

using namespace slopeside;

namespace {

// A floor of 20 m by 20 m, its mesh active.
struct ActiveFloor {
    eng::NavMesh mesh;
    ActiveFloor() {
        eng::NavGeometry g;
        g.AddFloorRect(0.0f, {-10.0f, -10.0f}, {10.0f, 10.0f});
        EXPECT_TRUE(mesh.Build(g, {}));
        mesh.MakeActive();
    }
};

// A walk to a point ends once the agent stands there, however it got there: walking, placed
// there directly (a queue re-layout warps clients to their places, which drops the path), or
// already there from the start.
TEST(NavMeshUtilTest, AWalkToWhereTheAgentStandsEndsAtOnce) {
    eng::Time::Reset();
    eng::World world;
    const ActiveFloor floor;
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

// A walk's end is waited for by sleeping on the agent's changes; it must end on the frame a
// wait looking at the agent every frame would. Agents are sent about, stopped, warped on and
// off the mesh, cleared, moved, disabled, given other stopping distances and destroyed, from
// Update and from a routine whose turn comes before the waits.
class WaitPair : public eng::Component {};

struct Disturbance {
    uint64_t rng = 7;
    std::vector<eng::Ref<eng::NavAgent>> agents;
    uint32_t Draw(uint32_t n) {
        rng = rng * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>((rng >> 33) % n);
    }
    void Stir() {
        eng::NavAgent* a = agents[Draw(static_cast<uint32_t>(agents.size()))].Get();
        if (!a) return;
        const eng::Vec3 p{static_cast<float>(Draw(17)) - 8.0f, 0.0f, static_cast<float>(Draw(17)) - 8.0f};
        switch (Draw(16)) {
            case 0: case 1: case 2: case 3: case 4: a->SetDestination(p); break;
            case 5: a->ClearPath(); break;
            case 6: a->Warp(p); break;
            case 7: a->Warp({40.0f, 0.0f, 40.0f}); break;  // off the mesh
            case 8: a->SetStopped(!a->isStopped()); break;
            case 9: a->stoppingDistance = static_cast<float>(Draw(3)); break;
            case 10: a->Move({0.3f, 0.0f, 0.2f}); break;
            case 11: a->SetEnabled(!a->enabled()); break;
            case 12: a->transform().SetPosition(p); break;
            default: break;
        }
    }
};

class Stirring : public eng::Component {
public:
    Disturbance* d = nullptr;
    void Update() override {
        if (d->Draw(2) == 0) d->Stir();
    }
};

eng::Routine StirEveryFrame(Disturbance& d) {
    for (;;) {
        if (d.Draw(3) == 0) d.Stir();
        co_await eng::NextFrame();
    }
}

eng::Routine PollForArrival(eng::Ref<eng::NavAgent> agent) {
    while (agent && !NavMeshUtil::IsAgentPathComplete(*agent)) co_await eng::NextFrame();
}

eng::Routine Logged(eng::Routine wait, std::vector<std::string>& log, std::string tag) {
    co_await std::move(wait);
    log.push_back(tag + "@" + std::to_string(eng::Time::frameCount()));
}

TEST(NavMeshUtilTest, AWaitForArrivalEndsOnTheFrameALookEveryFrameWould) {
    eng::Time::Reset();
    eng::World world;
    const ActiveFloor floor;
    Disturbance d;
    auto& stirrer = world.CreateObject("Stirrer").AddComponent<Stirring>();
    stirrer.d = &d;
    stirrer.StartRoutine(StirEveryFrame(d));
    std::vector<WaitPair*> hosts;
    for (int i = 0; i < 6; ++i) {
        auto& o = world.CreateObject("Walker");
        o.transform().SetPosition({static_cast<float>(i) - 3.0f, 0.0f, 0.0f});
        d.agents.emplace_back(&o.AddComponent<eng::NavAgent>());
        hosts.push_back(&o.AddComponent<WaitPair>());
    }
    std::vector<std::string> polled, slept;
    std::vector<eng::RoutineHandle> pollers(hosts.size()), sleepers(hosts.size());
    int rounds = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        if (frame == 1200) world.Destroy(*d.agents[2].Get());
        for (size_t i = 0; i < hosts.size(); ++i) {
            // Both waits start together once both have ended (in either order of turns).
            if (hosts[i]->IsRoutineRunning(pollers[i]) || hosts[i]->IsRoutineRunning(sleepers[i])) continue;
            const std::string tag = std::to_string(i);
            ++rounds;
            if (d.Draw(2) == 0) {
                pollers[i] = hosts[i]->StartRoutine(Logged(PollForArrival(d.agents[i]), polled, tag));
                sleepers[i] = hosts[i]->StartRoutine(Logged(NavMeshUtil::WaitForAgentPathComplete(d.agents[i]), slept, tag));
            } else {
                sleepers[i] = hosts[i]->StartRoutine(Logged(NavMeshUtil::WaitForAgentPathComplete(d.agents[i]), slept, tag));
                pollers[i] = hosts[i]->StartRoutine(Logged(PollForArrival(d.agents[i]), polled, tag));
            }
        }
        world.Step(1.0f / 60.0f);
    }
    EXPECT_GT(rounds, 300) << "the waits should end often";
    EXPECT_EQ(slept, polled);
}

// A walk that finds no complete path tries again after a wait spread per attempt. Object ids
// come from one table for the whole process, so a spread drawn from them put a game's retries on
// other frames after another game (or any objects) had come and gone before it: the same game
// must retry on the same frames whatever ran before it in the process.
TEST(NavMeshUtilTest, RetriesFallOnTheSameFramesWhateverTheProcessMadeBefore) {
    const auto retriesEnd = [](int objectsBefore) {
        {
            eng::World earlier;
            std::vector<eng::SceneObject*> made;
            for (int i = 0; i < objectsBefore; ++i) made.push_back(&earlier.CreateObject("Earlier"));
            for (size_t i = 0; i < made.size(); i += 3) earlier.Destroy(*made[i]);
            earlier.Step(1.0f / 60.0f);
        }
        eng::Time::Reset();
        eng::Random::Seed(5);
        eng::World world;
        ActiveFloor floor;
        // Beyond the floor's edge at x = 10 and farther than a nearest-point search reaches: the
        // walks end partway until the floor grows.
        const eng::Vec3 target{30.0f, 0.0f, 0.0f};
        std::vector<std::string> ended;
        for (int i = 0; i < 8; ++i) {
            auto& o = world.CreateObject("Walker");
            o.transform().SetPosition({0.0f, 0.0f, static_cast<float>(i) - 4.0f});
            const eng::Ref<eng::NavAgent> agent(&o.AddComponent<eng::NavAgent>());
            agent->StartRoutine(
                Logged(NavMeshUtil::WaitForSetDestinationWithPathCompleteStatus(agent, target), ended, std::to_string(i)));
        }
        world.RunFor(6.0);
        EXPECT_TRUE(ended.empty()) << "no walk can be complete yet";
        eng::NavGeometry wide;
        wide.AddFloorRect(0.0f, {-10.0f, -10.0f}, {40.0f, 10.0f});
        EXPECT_TRUE(floor.mesh.Build(wide, {}));
        world.RunFor(10.0);
        return ended;
    };
    const std::vector<std::string> first = retriesEnd(0);
    ASSERT_EQ(first.size(), 8u) << "every walk completes at its first retry on the grown floor";
    EXPECT_EQ(retriesEnd(0), first);
    EXPECT_EQ(retriesEnd(301), first);
}

}  // namespace
