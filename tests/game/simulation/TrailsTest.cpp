/*
 * Checks ski trails and the slalom that runs on them, from the drawing of random lines to the way
 * a run ends. The fixture builds a world, an active mesh and one trail of three corridors. Tests
 * either draw path processes on the trail directly or start the use actions as routines on a
 * client and step the world in frames of 1/60 s. A path process links the parts: the trail lists
 * it while the descent lasts, it refers to a drawn line, and the skier's position follows its
 * distance. Destroyed objects go away in a later frame, so several checks step the world once
 * before counting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "game/economy/SectionSlalom.h"
#include "game/economy/SectionsController.h"
#include "game/economy/SlalomTimerObject.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/NonSectionUsableObjective.h"
#include "game/simulation/SkiTrail.h"
#include "game/simulation/SkiTrailActions.h"

using namespace slopeside;

namespace {

// Remembers the clients it was run for.
class RecordStep : public BehaviourAction {
public:
    // References rather than pointers: one turns false when its client is destroyed.
    std::vector<eng::Ref<ClientAgent>> runs;
    eng::Routine GetActionEnumerator(ClientAgent& agent) override {
        // Recorded before the first suspension, so a client shows up here as soon as the routine
        // starts.
        runs.emplace_back(&agent);
        // The co_await is what makes this body a coroutine; without it the function would have to
        // return an eng::Routine itself.
        co_await eng::NextFrame();
    }
};

// A slope down the z axis on a flat mesh: corridors across it at z = 10, 20 and 30 (the middle
// one optional), each from x = -2 to x = 2.
class TrailsTest : public ::testing::Test {
protected:
    // Used by both the setup and the expectations, so the two move together. The slalom's finish
    // box repeats the 20 as a literal.
    static constexpr float kCorridorZ[3] = {10.0f, 20.0f, 30.0f};

    void SetUp() override {
        // Listeners are reached through static calls and so outlive a fixture; one left by an
        // earlier test would still be called here.
        EventsController::ClearForTesting();
        eng::Time::Reset();
        // A fixed seed makes the random lines the same on each run, which keeps the checks on
        // shares and differing points repeatable.
        eng::Random::Seed(3);
        world = std::make_unique<eng::World>();
        eng::Physics::Install(*world);
        eng::NavGeometry g;
        // Reaches 10 behind the start and 20 past the last corridor, so no descent comes near the
        // edge of the mesh.
        g.AddFloorRect(0.0f, {-20.0f, -10.0f}, {20.0f, 50.0f});
        eng::NavBuildSettings s;
        s.cellSize = 0.2f;
        s.agentRadius = 0.4f;
        ASSERT_TRUE(mesh.Build(g, s));
        mesh.MakeActive();

        // The tree is put together outside the world and handed over whole at the end, so the
        // trail enters with its sections, line ends and speed in place.
        auto tree = std::make_unique<eng::SceneObject>("Trail");
        for (int i = 0; i < 3; ++i) {
            auto& section = tree->CreateChild("Section" + std::to_string(i));
            auto& line = section.CreateChild("Line");
            auto& a = line.CreateChild("P1");
            auto& b = line.CreateChild("P2");
            a.transform().SetLocalPosition({-2.0f, 0.0f, kCorridorZ[i]});
            b.transform().SetLocalPosition({2.0f, 0.0f, kCorridorZ[i]});
            auto& l = line.AddComponent<LineLocator>();
            l.p1 = &a;
            l.p2 = &b;
            section.AddComponent<SkiTrailLineLocator>().isOptional = i == 1;
        }
        // This pointer stays good after the move below, because only the ownership of the tree
        // changes hands, not the object.
        trail = &tree->AddComponent<SkiTrail>();
        // At 6 units a second a frame covers 0.1, and a line of a little over 30 units takes about
        // five seconds. The time limits and tolerances below build on this.
        trail->speed = 6.0f;
        world->Adopt(std::move(tree), nullptr);
    }
    void TearDown() override {
        // The world goes first, so whatever its objects still do with events while they are
        // destroyed is cleared as well.
        world.reset();
        EventsController::ClearForTesting();
    }

    ClientAgent& Client(eng::Vec3 at = {0.0f, 0.0f, 0.0f}) {
        auto& o = world->CreateObject("Client");
        o.transform().SetPosition(at);
        // Added before the ClientAgent, so it is already on the object when that component
        // arrives. The radius matches the one the mesh was built for.
        o.AddComponent<eng::NavAgent>().radius = 0.4f;
        return o.AddComponent<ClientAgent>();
    }
    // Puts one component on an object of its own. The world owns it, so the reference holds until
    // the object or the world is destroyed.
    template <class T> T& Step(const std::string& name) { return world->CreateObject(name).AddComponent<T>(); }
    // Counts the lines still in use. An object whose destruction was requested stays among the
    // children until a later frame, so it is left out by its flag.
    size_t PathObjects() const {
        size_t n = 0;
        for (const auto& c : trail->gameObject().children())
            if (c->name() == "path" && !c->destroyRequested()) ++n;
        return n;
    }
    template <class F> bool RunUntil(F done, double seconds) {
        // The condition is tested before each frame and once more after the last, so a state that
        // already holds costs no frame and one reached in the final frame still counts.
        for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
            if (done()) return true;
            world->Step(1.0f / 60.0f);
        }
        return done();
    }

    std::unique_ptr<eng::World> world;
    // Held by the fixture, so it outlives the world that walks on it, which TearDown has already
    // dropped.
    eng::NavMesh mesh;
    // Owned by the world and stale once that is reset.
    SkiTrail* trail = nullptr;
};

TEST_F(TrailsTest, EachDescentDrawsItsOwnLineThroughTheCorridors) {
    ClientAgent& skier = Client();
    // Of 400 descents 300 are expected to take the optional corridor. The limits of 260 and 340
    // lie more than four standard deviations (about 8.7 each) away, so chance alone hardly breaks
    // them.
    const int descents = 400;
    int withOptional = 0;
    std::vector<eng::Vec3> firstPoints;
    for (int i = 0; i < descents; ++i) {
        SkiTrail::Handle h = trail->CreatePathProcess({0.0f, 0.0f, 0.0f}, skier.Agent());
        // A reference into the line itself, to be read only before the process is removed at the
        // end of the round.
        const auto& anchors = h->path->curve.anchors();
        // The start counts as an anchor: start and two fixed corridors make 3, the optional one
        // makes 4.
        ASSERT_TRUE(anchors.size() == 3 || anchors.size() == 4) << anchors.size();
        EXPECT_EQ(anchors.front(), eng::Vec3(0.0f));
        // Every drawn point lies on a segment of its corridor, in descent order.
        std::vector<float> expected = {kCorridorZ[0]};
        // Four anchors must pass z = 10, 20, 30 and three must pass 10, 30, so a skipped corridor
        // leaves no gap in the order.
        if (anchors.size() == 4) expected.push_back(kCorridorZ[1]);
        expected.push_back(kCorridorZ[2]);
        // Starts at 1 because anchor 0 is the start of the descent; anchor k therefore belongs to
        // expected[k - 1].
        for (size_t k = 1; k < anchors.size(); ++k) {
            EXPECT_FLOAT_EQ(anchors[k].z, expected[k - 1]);
            EXPECT_LE(std::abs(anchors[k].x), 2.0f);
        }
        if (anchors.size() == 4) ++withOptional;
        // Copied by value, since the line it comes from is removed two lines on.
        firstPoints.push_back(anchors[1]);
        EXPECT_EQ(h->path->gameObject().parent(), &trail->gameObject());
        trail->RemovePathProcess(h);
    }
    // The optional corridor is taken with a chance drawn in [0.5, 1] per descent: 3/4 on average.
    EXPECT_GT(withOptional, descents * 0.65);
    EXPECT_LT(withOptional, descents * 0.85);
    EXPECT_NE(firstPoints[0], firstPoints[1]);
    EXPECT_TRUE(trail->pathProcesses.empty());
}

// A pupil's descent follows its teacher's line: the pupil's own line goes at once, the shared
// one when the last of the two ends; lines drawn after that (on reused buffers) are whole.
TEST_F(TrailsTest, ASharedLineLastsUntilItsLastDescentEnds) {
    ClientAgent& teacher = Client();
    ClientAgent& pupil = Client({1.0f, 0.0f, 0.0f});
    // From the second round on, lines are drawn just after the previous ones were destroyed, which
    // is where a buffer given back too early would show.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SkiTrail::Handle lead = trail->CreatePathProcess({0.0f, 0.0f, 0.0f}, teacher.Agent());
        SkiTrail::Handle follow = trail->CreatePathProcess({1.0f, 0.0f, 0.0f}, pupil.Agent());
        // Taken before sharing, because ShareLine makes the pupil's process refer to the other
        // line and this is then the only way left to watch the old one.
        const eng::Ref<SkiTrailPath> pupilsOwn = follow->path;
        trail->ShareLine(follow, lead);
        EXPECT_EQ(follow->path, lead->path);
        // No frame has passed, so the pupil's line may still be a child here; it is not counted
        // because it is already marked for destruction.
        EXPECT_EQ(PathObjects(), 1u);
        const auto& anchors = lead->path->curve.anchors();
        ASSERT_GE(anchors.size(), 3u);
        EXPECT_EQ(anchors.front(), eng::Vec3(0.0f));
        EXPECT_FLOAT_EQ(anchors.back().z, kCorridorZ[2]);
        // A line from z = 0 to z = 30 cannot be shorter than 30; the 1 is slack for how the length
        // is measured.
        EXPECT_GT(lead->Length(), kCorridorZ[2] - 1.0f);

        // The process that drew the line ends first, so the line has to live on through the one
        // that only borrowed it.
        trail->RemovePathProcess(lead);
        // One frame carries out the requested destruction; only then do references to the pupil's
        // old line turn false.
        world->Step(1.0f / 60.0f);
        EXPECT_FALSE(pupilsOwn);
        ASSERT_TRUE(follow->path) << "the pupil still follows the shared line";
        EXPECT_EQ(PathObjects(), 1u);
        trail->RemovePathProcess(follow);
        world->Step(1.0f / 60.0f);
        EXPECT_FALSE(follow->path);
        EXPECT_EQ(PathObjects(), 0u);
    }
}

TEST_F(TrailsTest, BankLeansIntoTheTurnAtMost25Degrees) {
    const eng::Vec3 ahead{0.0f, 0.0f, 1.0f};
    // Sine goes to x and cosine to z, so turned(0) equals `ahead` and turned(90) points along +x.
    auto turned = [](float degrees) {
        const float r = glm::radians(degrees);
        return eng::Vec3(std::sin(r), 0.0f, std::cos(r));  // positive: to the right seen from above
    };
    struct Case {
        eng::Vec3 d2;
        // Up to the limit the bank equals the turn, 10 for 10; beyond it only the side remains, so
        // 90 gives 25 and -170 gives -25. A zero direction has no angle and must give 0, not a
        // NaN.
        float bank;
    } cases[] = {{ahead, 0.0f}, {turned(10.0f), 10.0f}, {turned(-10.0f), -10.0f},
                 {turned(90.0f), 25.0f}, {turned(-170.0f), -25.0f}, {eng::Vec3(0.0f), 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(SkiTrail::BankAngle(ahead, c.d2), c.bank, 1e-3f);

    // A right turn: facing along the line, the skier's up leans to its right by the bank.
    const eng::Quat q = SkiTrail::SkierRotation(ahead, 25.0f);
    const eng::Vec3 up = q * eng::kVec3Up;
    // Banking turns the skier about its own direction of travel, so the forward vector must not
    // move.
    EXPECT_NEAR(glm::length(q * eng::kVec3Forward - ahead), 0.0f, 1e-5f);
    EXPECT_GT(up.x, 0.0f);
    // The angle between the two ups is the bank itself only because `ahead` is level.
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(up, eng::kVec3Up))), 25.0f, 1e-2f);
}

TEST_F(TrailsTest, ADescentFollowsItsLineAndEndsWithTheNextTargetOnTheLowerFloor) {
    // The client set off for the park exit on the floor below.
    auto& controllers = world->CreateObject("Controllers");
    auto* sections = &controllers.AddComponent<SectionsController>();
    // Stands in the exit's use steps; a recorded client proves that the target was found and its
    // steps started.
    auto& exitSteps = Step<RecordStep>("ExitSteps");
    auto& exit = world->CreateObject("Exit").AddComponent<NonSectionUsableObjective>();
    exit.type = NonUsableObjectiveType::ExitFromPark;
    exit.useActions = {&exitSteps};
    sections->NonSectionUsableObjectives = {&exit};

    auto& slope = Step<UseSkiTrailAction>("Slope");
    slope.skiTrail = trail;
    auto& bottom = Step<ContinueAfterSkiSlopeAction>("Bottom");
    auto& sequencer = Step<ActionSequencer>("SkiSlope");
    // Run in order, so the step for the bottom starts only after the descent is over.
    sequencer.sequence = {&slope, &bottom};

    ClientAgent& skier = Client();
    skier.SetCurrentFloorType(FloorType::Zero);
    // The target that waits while the client changes floors. The last step is expected to look it
    // up by its type, which must match the exit's.
    skier.NonSectionObjectiveToUseAfterChangeFloor = NonUsableObjectiveType::ExitFromPark;
    skier.StartRoutine(sequencer.GetActionEnumerator(skier));
    // No frame has passed since StartRoutine: the routine runs up to its first wait at once, and
    // the process exists by then.
    ASSERT_EQ(trail->pathProcesses.size(), 1u);
    // Copied out of the list, because the trail drops its own entry when the descent ends.
    const SkiTrail::Handle descent = trail->pathProcesses.front();
    EXPECT_TRUE(skier.IsSkiing);
    EXPECT_EQ(PathObjects(), 1u);
    // Copied while the line exists; it is compared with the skier after the line has been given
    // up.
    const eng::Vec3 end = descent->path->curve.anchors().back();

    // Along the line at the trail's speed.
    world->RunFor(2.0);
    // 2 s at 6 units a second is 12; the tolerance of 0.2 allows two frames either way.
    EXPECT_NEAR(descent->Distance, 12.0f, 0.2f);
    const eng::Vec3 onLine = descent->path->curve.PointAtDistance(descent->Distance);
    EXPECT_LT(glm::length(skier.transform().position() - onLine), 0.1f);
    EXPECT_TRUE(exitSteps.runs.empty());

    // Far more than the five to six seconds of a descent, so only one that hangs runs into the
    // limit.
    ASSERT_TRUE(RunUntil([&] { return !exitSteps.runs.empty(); }, 20.0));
    EXPECT_EQ(exitSteps.runs.front().Get(), &skier);
    // Checked in the frame the exit's steps begin, before anything walks the client away from the
    // end of its line.
    EXPECT_LT(glm::length(skier.transform().position() - end), 0.2f);
    EXPECT_TRUE(trail->pathProcesses.empty());
    world->Step(1.0f / 60.0f);
    EXPECT_EQ(PathObjects(), 0u);
    EXPECT_FALSE(skier.IsSkiing);
    EXPECT_EQ(skier.WalkStateType(), ClientAgent::WalkAnimationStateType::WalkWithSkisOnHands);
    // Cleared when used, so a later change of floor does not send the client to the exit again.
    EXPECT_EQ(skier.NonSectionObjectiveToUseAfterChangeFloor, NonUsableObjectiveType::None);
}

TEST_F(TrailsTest, PausedAndStoppedDescents) {
    auto& slope = Step<UseSkiTrailAction>("Slope");
    slope.skiTrail = trail;
    ClientAgent& skier = Client();
    // Kept because stopping the descent later needs this handle.
    const eng::RoutineHandle run = skier.StartRoutine(slope.GetActionEnumerator(skier));
    world->RunFor(1.0);
    const SkiTrail::Handle descent = trail->pathProcesses.front();

    // Paused: the distance and the skier hold.
    descent->IsPaused = true;
    const float distance = descent->Distance;
    const eng::Vec3 at = skier.transform().position();
    world->RunFor(1.0);
    // Compared exactly: a paused descent adds nothing at all, not even a rounding error.
    EXPECT_EQ(descent->Distance, distance);
    EXPECT_LT(glm::length(skier.transform().position() - at), 1e-3f);
    descent->IsPaused = false;
    // Moves on after the pause. With 1.5 s of travel the skier is about 9 units down, far from the
    // end, so the stop below really cuts a descent short.
    world->RunFor(0.5);

    // Stopped: the descent ends where it is and the client is off the trail.
    skier.StopRoutine(run);
    // Checked without a frame in between, so the cleanup has to happen inside StopRoutine and not
    // in a later update.
    EXPECT_TRUE(trail->pathProcesses.empty());
    EXPECT_FALSE(skier.IsSkiing);
    EXPECT_EQ(skier.WalkStateType(), ClientAgent::WalkAnimationStateType::WalkWithSkisOnHands);
    const eng::Vec3 stoppedAt = skier.transform().position();
    world->RunFor(1.0);
    EXPECT_LT(glm::length(skier.transform().position() - stoppedAt), 1e-3f);
    EXPECT_EQ(PathObjects(), 0u);
}

// The slalom on the same slope, with its finish box across the line at z = 20.
class SlalomTest : public TrailsTest {
protected:
    void SetUp() override {
        TrailsTest::SetUp();
        auto& course = world->CreateObject("Slalom");
        slalom = &course.AddComponent<SectionSlalom>();
        slalom->IsBought = true;
        timer = &course.CreateChild("Timer").AddComponent<SlalomTimerObject>();
        slalom->SlalomTimer = timer;
        auto& finish = world->CreateObject("Finish");
        finish.transform().SetPosition({0.0f, 0.0f, 20.0f});
        box = &finish.AddComponent<eng::BoxCollider>();
        // Spans x from -5 to 5, wider than the corridors' -2 to 2, so each line drawn here must
        // cross it. In z it reaches from 19.5 to 20.5.
        box->SetSize({10.0f, 4.0f, 1.0f});
        box->SetTrigger(true);
        step = &Step<UseSlalomSkiTrailAction>("SlalomRun");
        step->skiTrail = trail;
        step->finishTimerCollider = box;
        step->sectionSlalom = slalom;
        condition = &Step<CheckCanUseSlalom>("CanUseSlalom");
        condition->sectionSlalom = slalom;
    }
    // As the lift's last step does: take the slalom and run it.
    eng::RoutineHandle Run(ClientAgent& skier) {
        EXPECT_TRUE(condition->IsTrue());
        // Set by the caller before the run starts; the run's part is to clear it again.
        slalom->IsBusyByClient = true;
        return skier.StartRoutine(step->GetActionEnumerator(skier));
    }

    SectionSlalom* slalom = nullptr;
    SlalomTimerObject* timer = nullptr;
    eng::BoxCollider* box = nullptr;
    UseSlalomSkiTrailAction* step = nullptr;
    CheckCanUseSlalom* condition = nullptr;
};

TEST_F(SlalomTest, BusyUntilTheFinishBoxThenTimed) {
    ClientAgent& skier = Client();
    Run(skier);
    EXPECT_FALSE(condition->IsTrue());
    EXPECT_TRUE(timer->isTiming);
    // Fetched while this is the only process, since front() could mean another one once a second
    // client runs.
    const SkiTrail::Handle descent = trail->pathProcesses.front();
    double start = eng::Time::time();
    ASSERT_TRUE(RunUntil([&] { return !slalom->IsBusyByClient; }, 10.0));
    // Free as the skier enters the box, well before the end of its line.
    EXPECT_FALSE(descent->IsOver());
    // 19.5 is the near face of the box, half its depth before z = 20. The 0.3 covers the three
    // frames or so around entering.
    EXPECT_NEAR(skier.transform().position().z, 19.5f, 0.3f);
    EXPECT_TRUE(condition->IsTrue());
    EXPECT_FALSE(timer->isTiming);
    // The clock may differ by the frames at either end of the run; 0.05 is three of them.
    EXPECT_NEAR(timer->time, eng::Time::time() - start, 0.05);
    const float shown = timer->time;

    // The next client takes the slalom; the first one's end of run leaves it taken.
    ClientAgent& next = Client({1.0f, 0.0f, 0.0f});
    // Starts while the first skier is still on the slope. That one has some 10.5 units left, about
    // 1.8 s, while the newcomer needs over 3 s to the box, so the first run ends with the second
    // still being timed.
    Run(next);
    EXPECT_TRUE(RunUntil([&] { return descent->IsOver(); }, 10.0));
    // The first run gave the slalom up at the box and must not clear the flag a second time when
    // it ends, as the flag is now the other client's.
    EXPECT_TRUE(slalom->IsBusyByClient);
    EXPECT_TRUE(timer->isTiming);
    EXPECT_NE(timer->time, shown);
}

TEST_F(SlalomTest, FreedHoweverTheRunEnds) {
    enum class End { LineMissesTheBox, Stopped, BoxRemoved, ClientDestroyed };
    for (End end : {End::LineMissesTheBox, End::Stopped, End::BoxRemoved, End::ClientDestroyed}) {
        SCOPED_TRACE(static_cast<int>(end));
        // Each round starts from a free slalom, because Run expects the condition to hold.
        slalom->IsBusyByClient = false;
        // Off the line: only the way the run ends can free the slalom.
        box->gameObject().transform().SetPosition({0.0f, 40.0f, 20.0f});
        ClientAgent& skier = Client();
        const eng::RoutineHandle run = Run(skier);
        // About 3 units down the slope, so each ending interrupts a run that is well under way.
        world->RunFor(0.5);
        ASSERT_TRUE(slalom->IsBusyByClient);
        switch (end) {
            case End::LineMissesTheBox: break;
            case End::Stopped: skier.StopRoutine(run); break;
            case End::BoxRemoved: world->Destroy(box->gameObject()); break;
            case End::ClientDestroyed: world->Destroy(skier.gameObject()); break;
        }
        // A line that misses the box frees the slalom only at its end, after five seconds or more.
        // The other three have a few frames, so waiting for the descent to finish would fail them.
        EXPECT_TRUE(RunUntil([&] { return !slalom->IsBusyByClient; }, end == End::LineMissesTheBox ? 15.0 : 0.1));
        EXPECT_FALSE(timer->isTiming);
        // Losing the box need not end the descent itself, so the round waits for the trail to
        // empty before the next one starts.
        EXPECT_TRUE(RunUntil([&] { return trail->pathProcesses.empty(); }, 15.0));
        // The old box is destroyed, and both the fixture and the run step still point to it; the
        // next round moves and uses the new one.
        if (end == End::BoxRemoved) {
            auto& finish = world->CreateObject("Finish");
            box = &finish.AddComponent<eng::BoxCollider>();
            box->SetSize({10.0f, 4.0f, 1.0f});
            step->finishTimerCollider = box;
        }
        // In the last case the client is already gone and the reference to it must not be used.
        if (end != End::ClientDestroyed) world->Destroy(skier.gameObject());
        world->Step(1.0f / 60.0f);
    }
}

}  // namespace
