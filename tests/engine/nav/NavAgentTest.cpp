#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "NavFixtures.h"
#include "TestSupport.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/time/Time.h"

using eng::NavAgent;
using eng::NavMesh;
using eng::NavPathStatus;
using eng::Vec3;
using namespace nav_fixtures;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A world with one empty loaded scene and an active mesh built from code.
class NavAgentTest : public ::testing::Test {
protected:
    void SetUp() override { Start(WallLevel()); }

    void Start(const eng::NavGeometry& level) {
        eng::Time::Reset();
        agents_.clear();
        world_.reset();
        world_ = std::make_unique<eng::World>();
        auto scenes = std::make_shared<testing_support::CodeScenes>();
        scenes->Add("Level", [](const auto&) {});
        world_->SetSceneSource(scenes);
        world_->LoadScene("Level");
        ASSERT_TRUE(mesh_.Build(level, TestSettings()));
        mesh_.MakeActive();
    }

    NavAgent& Spawn(const Vec3& at) {
        eng::SceneObject& o = world_->CreateObject("Client");
        o.transform().SetPosition(at);
        NavAgent& a = o.AddComponent<NavAgent>();
        a.radius = 0.4f;
        return a;
    }

    static bool Arrived(const NavAgent& a) {
        return a.isOnNavMesh() && !a.pathPending() && a.remainingDistance() <= a.stoppingDistance &&
               (!a.hasPath() || a.velocity() == Vec3(0.0f));
    }

    NavMesh mesh_;
    std::unique_ptr<eng::World> world_;
    std::vector<NavAgent*> agents_;
};

TEST_F(NavAgentTest, WalksRoundTheWallAndStopsAtItsStoppingDistanceInPlausibleTime) {
    struct Case {
        bool autoBraking;
        float stoppingDistance;
    };
    for (const Case c : {Case{true, 0.0f}, Case{true, 0.5f}, Case{false, 0.5f}}) {
        SCOPED_TRACE(::testing::Message() << "autoBraking " << c.autoBraking << " stopping " << c.stoppingDistance);
        Start(WallLevel());
        NavAgent& a = Spawn({5, 0, 5});
        a.speed = 4.0f;
        a.acceleration = 8.0f;
        a.autoBraking = c.autoBraking;
        a.stoppingDistance = c.stoppingDistance;
        ASSERT_TRUE(a.SetDestination({35, 0, 5}));
        EXPECT_FALSE(a.pathPending());
        EXPECT_EQ(a.pathStatus(), NavPathStatus::Complete);
        EXPECT_EQ(a.destination(), Vec3(35, 0, 5));
        const float length = a.path().Length();
        EXPECT_NEAR(a.remainingDistance(), length, 1e-3f);

        float previous = a.remainingDistance();
        float topSpeed = 0.0f;
        int frames = 0;
        while (!Arrived(a) && frames < 60 * 60) {
            world_->Step(kDt);
            ++frames;
            const Vec3 p = a.transform().position();
            ASSERT_FALSE(InWall(p)) << "frame " << frames;
            ASSERT_TRUE(mesh_.IsOnMesh(p)) << "frame " << frames;
            const float remaining = a.remainingDistance();
            ASSERT_TRUE(std::isfinite(remaining));
            ASSERT_LE(remaining, previous + 1e-4f) << "frame " << frames;
            previous = remaining;
            topSpeed = std::max(topSpeed, glm::length(a.velocity()));
        }
        // Half a second to reach full speed (and half to brake), the rest at 4 m/s.
        const float seconds = frames * kDt;
        const float cruise = (length - c.stoppingDistance) / 4.0f;
        EXPECT_GT(seconds, cruise);
        EXPECT_LT(seconds, cruise + 0.8f);
        EXPECT_NEAR(topSpeed, 4.0f, 1e-3f);
        EXPECT_NEAR(a.remainingDistance(), c.stoppingDistance, 0.02f);
        EXPECT_EQ(a.velocity(), Vec3(0.0f));
        EXPECT_TRUE(a.hasPath());
        // Arrived means stopped: further frames do not move it.
        const Vec3 p = a.transform().position();
        world_->Step(kDt);
        EXPECT_EQ(a.transform().position(), p);
    }
}

TEST_F(NavAgentTest, WarpOntoAndOffTheMesh) {
    NavAgent& a = Spawn({5, 0, 5});
    ASSERT_TRUE(a.SetDestination({35, 0, 5}));
    world_->Step(kDt);

    // Just above the floor: placed on it, and the path is gone.
    EXPECT_TRUE(a.Warp({10, 0.4f, 10}));
    EXPECT_EQ(a.transform().position(), Vec3(10, 0, 10));
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_FALSE(a.hasPath());
    EXPECT_EQ(a.velocity(), Vec3(0.0f));

    // Far off: the transform goes there, the agent is off the mesh and cannot walk.
    EXPECT_FALSE(a.Warp({100, 0, 100}));
    EXPECT_EQ(a.transform().position(), Vec3(100, 0, 100));
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_FALSE(a.SetDestination({10, 0, 10}));
    EXPECT_FALSE(a.hasPath());
    EXPECT_EQ(a.remainingDistance(), 0.0f);
    world_->RunFor(0.5);
    EXPECT_EQ(a.transform().position(), Vec3(100, 0, 100));

    // And back.
    EXPECT_TRUE(a.Warp({30, 0, 35}));
    EXPECT_TRUE(a.SetDestination({35, 0, 35}));
    world_->RunFor(3.0);
    EXPECT_TRUE(Arrived(a));
    EXPECT_NEAR(glm::distance(a.transform().position(), Vec3(35, 0, 35)), 0.0f, 1e-4f);
}

TEST_F(NavAgentTest, CannotWalkBetweenSeparateFloors) {
    eng::NavGeometry floors;
    floors.AddFloorRect(0.0f, {0, 0}, {40, 40});
    floors.AddFloorRect(10.0f, {0, 0}, {40, 40});
    Start(floors);
    NavAgent& a = Spawn({5, 0, 5});
    a.SetDestination({35, 10, 35});
    EXPECT_NE(a.pathStatus(), NavPathStatus::Complete);
    world_->RunFor(20.0);
    EXPECT_TRUE(Arrived(a));
    EXPECT_EQ(a.transform().position().y, 0.0f);
    EXPECT_GT(glm::distance(a.transform().position(), Vec3(35, 10, 35)), 9.9f);
}

TEST_F(NavAgentTest, MoveSlidesAlongTheSurfaceAndAPathIsRecomputedAfterIt) {
    NavAgent& a = Spawn({5, 0, 5});
    a.Move({1, 0, 0});
    EXPECT_EQ(a.transform().position(), Vec3(6, 0, 5));
    // Into the floor's edge and upwards: stops at the edge, stays on the floor.
    a.Move({-20, 3, 0});
    const Vec3 p = a.transform().position();
    EXPECT_NEAR(p.x, 0.4f, 0.25f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 5.0f);

    ASSERT_TRUE(a.SetDestination({10, 0, 25}));
    world_->RunFor(1.0);
    a.Move({0, 0, 2});
    EXPECT_TRUE(a.pathPending());
    EXPECT_EQ(a.remainingDistance(), NavAgent::kUnknownDistance);
    world_->Step(kDt);
    EXPECT_FALSE(a.pathPending());
    world_->RunFor(10.0);
    EXPECT_TRUE(Arrived(a));
    EXPECT_NEAR(glm::distance(a.transform().position(), Vec3(10, 0, 25)), 0.0f, 1e-4f);
}

TEST_F(NavAgentTest, ClearPathDisableAndOutsideMovesStopOrRedirectTheWalk) {
    NavAgent& a = Spawn({5, 0, 5});
    ASSERT_TRUE(a.SetDestination({5, 0, 35}));
    world_->RunFor(1.0);

    a.ClearPath();
    const Vec3 stopped = a.transform().position();
    EXPECT_FALSE(a.hasPath());
    EXPECT_EQ(a.velocity(), Vec3(0.0f));
    EXPECT_EQ(a.remainingDistance(), 0.0f);
    EXPECT_EQ(a.destination(), stopped);
    world_->RunFor(0.5);
    EXPECT_EQ(a.transform().position(), stopped);

    // A disabled agent is off the mesh and stands still; enabled again it walks.
    ASSERT_TRUE(a.SetDestination({5, 0, 35}));
    a.SetEnabled(false);
    EXPECT_FALSE(a.isOnNavMesh());
    world_->RunFor(0.5);
    EXPECT_EQ(a.transform().position(), stopped);
    a.SetEnabled(true);
    EXPECT_TRUE(a.isOnNavMesh());
    ASSERT_TRUE(a.SetDestination({5, 0, 35}));

    // Moved from outside (a little above the floor): it carries on from there, on the floor.
    a.transform().SetPosition({30, 0.3f, 35});
    world_->Step(kDt);
    EXPECT_EQ(a.transform().position().y, 0.0f);
    EXPECT_LT(a.transform().position().x, 30.0f);
    world_->RunFor(15.0);
    EXPECT_TRUE(Arrived(a));
    EXPECT_NEAR(glm::distance(a.transform().position(), Vec3(5, 0, 35)), 0.0f, 1e-4f);
}

// A standing agent is not visited each frame: every way its object can be moved from outside
// must still reach it (moves of its own transform, of a parent, a new parent).
TEST_F(NavAgentTest, AStandingAgentNoticesEveryOutsideMove) {
    NavAgent& a = Spawn({5, 0, 5});
    eng::SceneObject& agentObject = a.gameObject();
    eng::SceneObject& carrier = world_->CreateObject("Carrier");
    struct Case {
        const char* what;
        std::function<void()> move;
        Vec3 expected;  // where it then stands (on the floor, below a raised point)
    };
    const std::vector<Case> cases = {
        {"world position", [&] { a.transform().SetPosition({30, 0.3f, 35}); }, {30, 0, 35}},
        {"local position", [&] { a.transform().SetLocalPosition({8, 0.3f, 12}); }, {8, 0, 12}},
        {"position and rotation",
         [&] { a.transform().SetPositionAndRotation({12, 0.3f, 3}, eng::QuatFromEulerDegrees({0, 90, 0})); },
         {12, 0, 3}},
        {"rotation alone", [&] { a.transform().SetRotation(eng::QuatFromEulerDegrees({0, 45, 0})); }, {12, 0, 3}},
        {"new parent, local pose kept",
         [&] {
             carrier.transform().SetPosition({10, 0.3f, 10});
             agentObject.SetParent(&carrier, false);
             a.transform().SetLocalPosition(Vec3(0.0f));
         },
         {10, 0, 10}},
        {"its parent moved", [&] { carrier.transform().SetPosition({25, 0.3f, 32}); }, {25, 0, 32}},
        {"its parent turned", [&] { carrier.transform().SetRotation(eng::QuatFromEulerDegrees({0, 180, 0})); }, {25, 0, 32}},
        {"back to the root, then moved",
         [&] {
             agentObject.SetParent(nullptr, true);
             carrier.transform().SetPosition({0, 0, 0});
             a.transform().SetPosition({15, 0.3f, 20});
         },
         {15, 0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i) world_->Step(kDt);  // standing, so skipped by the walk
        c.move();
        world_->Step(kDt);
        for (const Vec3 p : {a.nextPosition(), a.transform().position()}) {
            EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
            EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
            EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
        }
        EXPECT_TRUE(a.isOnNavMesh());
    }
    // It walks from where it was put.
    ASSERT_TRUE(a.SetDestination({15, 0, 25}));
    EXPECT_NEAR(a.remainingDistance(), 5.0f, 1e-3f);
    world_->RunFor(4.0);
    EXPECT_TRUE(Arrived(a));
}

// Records the walking reports an agent gives, one list a frame; may decline some.
struct ReportLog : eng::NavWalkListener {
    std::vector<std::pair<bool, bool>> frame;  // (walking, changed)
    int decline = 0;                           // how many reports to turn down
    bool stopAsking = true;                    // a walking report ends the reports asked for
    NavAgent* agent = nullptr;
    Vec3 velocity{0.0f};  // the last velocity told
    int velocities = 0;   // how many were told
    void OnVelocityChanged(const Vec3& v) override {
        velocity = v;
        ++velocities;
    }
    void OnAgentGone() override {}
    bool OnWalkingReport(bool walking, bool changed) override {
        if (decline > 0) {
            --decline;
            return false;
        }
        frame.emplace_back(walking, changed);
        if (walking && stopAsking) agent->RequestWalkingReports(false);
        return true;
    }
};

// Clears its agent's path in the late updates of the frame it is armed for.
struct LateClear : eng::Component {
    NavAgent* agent = nullptr;
    bool armed = false;
    void LateUpdate() override {
        if (armed) agent->ClearPath();
        armed = false;
    }
};

TEST_F(NavAgentTest, WalkingReportsComeOnChangesAndSeeTheLateUpdates) {
    NavAgent& a = Spawn({5, 0, 5});
    a.stoppingDistance = 0.1f;
    ReportLog log;
    log.agent = &a;
    a.SetWalkListener(&log);
    LateClear& clear = world_->CreateObject("Clear").AddComponent<LateClear>();
    clear.agent = &a;
    auto step = [&] {
        log.frame.clear();
        world_->Step(kDt);
        return log.frame;
    };
    using Reports = std::vector<std::pair<bool, bool>>;

    // Standing as it stood: nothing to tell.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(step(), Reports{});
    // It starts walking: told once, then nothing while it walks.
    ASSERT_TRUE(a.SetDestination({5, 0, 15}));
    EXPECT_EQ(step(), (Reports{{true, true}}));
    EXPECT_EQ(step(), Reports{});
    // Asked for, reports come every walking frame until the listener has what it wanted.
    a.RequestWalkingReports(true);
    EXPECT_EQ(step(), (Reports{{true, false}}));
    EXPECT_EQ(step(), Reports{});
    // A declined report comes again the next frame.
    a.RequestWalkingReports(true);
    log.decline = 1;
    EXPECT_EQ(step(), Reports{});
    EXPECT_EQ(step(), (Reports{{true, false}}));
    // The listener's flag was set from outside: the next report counts as a change.
    a.ForgetWalkingReport();
    a.RequestWalkingReports(true);
    EXPECT_EQ(step(), (Reports{{true, true}}));
    // The path cleared in the late updates, after the walk: the report says so that frame.
    clear.armed = true;
    EXPECT_EQ(step(), (Reports{{false, true}}));
    EXPECT_EQ(step(), Reports{});
    // Walking to the end: one report when it arrives, none after.
    ASSERT_TRUE(a.SetDestination({5, 0, 8}));
    EXPECT_EQ(step(), (Reports{{true, true}}));
    Reports rest;
    for (int i = 0; i < 240; ++i)
        for (const auto& r : step()) rest.push_back(r);
    EXPECT_EQ(rest, (Reports{{false, true}}));
    // Off the mesh the listener hears nothing (its flag stays as it was).
    ASSERT_TRUE(a.SetDestination({5, 0, 15}));
    EXPECT_EQ(step(), (Reports{{true, true}}));
    a.Warp({500, 0, 500});
    EXPECT_EQ(step(), Reports{});
    a.SetWalkListener(nullptr);
}

// The listener's copy of the velocity is the agent's at every moment: told on each change
// (the start, corners, braking, stops from outside the walk), and not while the walk holds it.
TEST_F(NavAgentTest, TheListenerHearsOfEveryVelocityChangeAndOnlyOfChanges) {
    NavAgent& a = Spawn({5, 0, 5});
    ReportLog log;
    log.agent = &a;
    a.SetWalkListener(&log);
    EXPECT_EQ(log.velocities, 1);  // the listener starts from the agent's velocity
    auto same = [&] {
        const Vec3 v = a.velocity();
        return std::memcmp(&log.velocity, &v, sizeof(Vec3)) == 0;
    };
    ASSERT_TRUE(a.SetDestination({5, 0, 35}));  // round the wall: corners
    int steadyFrames = 0, toldFrames = 0;
    for (int i = 0; i < 60 * 20 && !Arrived(a); ++i) {
        const int before = log.velocities;
        world_->Step(kDt);
        ASSERT_TRUE(same()) << "frame " << i;
        (log.velocities == before ? steadyFrames : toldFrames) += 1;
    }
    ASSERT_TRUE(Arrived(a));
    EXPECT_EQ(log.velocity, Vec3(0.0f));
    // Speeding up, corners and braking are told; the long straight stretches are not.
    EXPECT_GT(toldFrames, 10);
    EXPECT_GT(steadyFrames, 5 * toldFrames);
    // A stop between frames (a cleared path, a warp, disabling) is told when it happens.
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(a.SetDestination({5, 0, 5}));
        world_->RunFor(1.0);
        ASSERT_NE(a.velocity(), Vec3(0.0f));
        ASSERT_TRUE(same());
        if (k == 0) a.ClearPath();
        if (k == 1) a.Warp(a.transform().position());
        if (k == 2) a.SetEnabled(false);
        EXPECT_EQ(log.velocity, Vec3(0.0f));
        EXPECT_TRUE(same());
        a.SetEnabled(true);
    }
    a.SetWalkListener(nullptr);
}

TEST_F(NavAgentTest, TurnsTowardsTheWalkAtItsAngularSpeed) {
    for (bool update : {true, false}) {
        SCOPED_TRACE(update ? "turning" : "not turning");
        Start(WallLevel());
        NavAgent& a = Spawn({5, 0, 35});  // facing +z
        a.updateRotation = update;
        a.angularSpeed = 90.0f;
        ASSERT_TRUE(a.SetDestination({15, 0, 35}));  // due +x
        float previous = 0.0f;
        for (int i = 0; i < 90; ++i) {
            world_->Step(kDt);
            const Vec3 f = a.transform().forward();
            const float yaw = glm::degrees(std::atan2(f.x, f.z));
            EXPECT_LE(yaw - previous, 90.0f * kDt + 1e-3f);
            previous = yaw;
        }
        const Vec3 f = a.transform().forward();
        if (update) {
            EXPECT_NEAR(f.x, 1.0f, 1e-4f);  // a quarter turn in a second, then straight on
            EXPECT_NEAR(f.z, 0.0f, 1e-3f);
        } else {
            EXPECT_EQ(a.transform().rotation(), eng::kQuatIdentity);
        }
    }
}

// The agent turning its own turn-watched transform tells the watch once: its listener when the
// listener takes such notices (the transform's handler is then not called), else the handler.
TEST_F(NavAgentTest, TheAgentsTurnOfAWatchedTransformIsToldOnceToItsListenerOrTheHandler) {
    static int handled = 0;
    const eng::Transform::TurnHandler previous = eng::Transform::turnHandler();
    eng::Transform::SetTurnHandler([](eng::Transform&) { ++handled; });
    struct Watcher : ReportLog {
        bool takes = false;
        int told = 0;
        bool OnOwnTurn() override {
            ++told;
            return takes;
        }
    };
    for (bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "the listener takes it" : "the handler takes it");
        Start(WallLevel());
        NavAgent& a = Spawn({5, 0, 35});  // facing +z
        a.angularSpeed = 90.0f;
        Watcher w;
        w.agent = &a;
        w.takes = takes;
        a.SetWalkListener(&w);
        ASSERT_TRUE(a.SetDestination({15, 0, 35}));  // due +x: a quarter turn over a second
        handled = 0;
        a.transform().WatchTurn();
        world_->Step(kDt);
        EXPECT_EQ(w.told, 1);
        EXPECT_EQ(handled, takes ? 0 : 1);
        EXPECT_FALSE(a.transform().turnWatched());
        world_->Step(kDt);  // turning on, no longer watched
        EXPECT_EQ(w.told, 1);
        EXPECT_EQ(handled, takes ? 0 : 1);
        a.SetWalkListener(nullptr);
    }
    eng::Transform::SetTurnHandler(previous);
}

// The same level, agents and seed give the same positions, bit for bit.
std::vector<Vec3> RunCrowd(uint64_t seed) {
    eng::Time::Reset();
    eng::Random::Seed(seed);
    eng::World world;
    auto scenes = std::make_shared<testing_support::CodeScenes>();
    scenes->Add("Level", [](const auto&) {});
    world.SetSceneSource(scenes);
    world.LoadScene("Level");
    eng::NavGeometry level = WallLevel();
    level.AddObstacleBox({5, 0, 32}, {9, 1, 36});
    level.AddObstacleBox({28, 0, 10}, {33, 1, 12});
    NavMesh mesh;
    EXPECT_TRUE(mesh.Build(level, TestSettings()));
    mesh.MakeActive();
    auto randomPoint = [&] { return *mesh.NearestPoint({eng::Random::Range(0.0f, 40.0f), 0, eng::Random::Range(0.0f, 40.0f)}); };
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 40; ++i) {
        eng::SceneObject& o = world.CreateObject("Client");
        o.transform().SetPosition(randomPoint());
        NavAgent& a = o.AddComponent<NavAgent>();
        a.speed = eng::Random::Range(2.0f, 5.0f);
        a.stoppingDistance = 0.2f;
        agents.push_back(&a);
    }
    std::vector<Vec3> trace;
    for (int frame = 0; frame < 900; ++frame) {
        for (NavAgent* a : agents)
            if (!a->hasPath() || a->velocity() == Vec3(0.0f)) a->SetDestination(randomPoint());
        world.Step(kDt);
        if (frame % 30 == 0)
            for (NavAgent* a : agents) trace.push_back(a->transform().position());
    }
    return trace;
}

TEST(NavAgentDeterminism, SameSeedSamePositionsBitForBit) {
    const std::vector<Vec3> first = RunCrowd(7);
    const std::vector<Vec3> second = RunCrowd(7);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vec3)), 0);
    // And the crowd really walked.
    EXPECT_GT(glm::distance(first.front(), first.back()), 0.0f);
    EXPECT_NE(first, RunCrowd(8));
}

}  // namespace
