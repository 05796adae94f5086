/*
 * Plays a ski lesson frame by frame in a small scene built in code and checks who holds the
 * teacher, how long the laps go on and what is cleaned up when a pupil leaves. The fixture links
 * the lesson and the readiness condition through one shared teacher reference, so a lesson that
 * takes the teacher shows up in the condition. A test starts the service and the lesson together,
 * steps the world until some state is reached, then ends the service by emptying the point's
 * current agent or destroys the pupil. The running lesson is watched through CurrentLesson(),
 * which is null once a lesson has been torn down.
 */
#include <gtest/gtest.h>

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
#include "game/foundation/EventsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/simulation/SkiSchool.h"
#include "game/simulation/SkiTrail.h"

using namespace slopeside;

namespace {

// Takes 0.3 s of simulated time per run. The count goes up before the wait, so it tells how many
// runs were started, not how many were finished.
class CountStep : public BehaviourAction {
public:
    int runs = 0;
    eng::Routine GetActionEnumerator(ClientAgent&) override {
        ++runs;
        co_await eng::WaitForSeconds(0.3);
    }
};

// A practice slope on a flat mesh: the teacher's post at (6, 0, 0), a belt from (0, 0, 4) to
// (0, 0, 9), a waiting box around (0, 0, 11) and a short trail down to z = 24.
class SkiSchoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventsController::ClearForTesting();
        eng::Time::Reset();
        // A fixed seed makes the random choices of a run repeatable from one execution to the
        // next.
        eng::Random::Seed(5);
        world = std::make_unique<eng::World>();
        eng::Physics::Install(*world);
        eng::NavGeometry g;
        g.AddFloorRect(0.0f, {-15.0f, -10.0f}, {15.0f, 40.0f});
        eng::NavBuildSettings s;
        s.cellSize = 0.2f;
        s.agentRadius = 0.4f;
        // A failed build leaves SetUp at once, and gtest then skips the test body, so no test runs
        // on a half-built scene. The mesh is active before the first navigation agent is created
        // below.
        ASSERT_TRUE(mesh.Build(g, s));
        mesh.MakeActive();

        auto& t = world->CreateObject("Teacher");
        t.transform().SetPosition({6.0f, 0.0f, 0.0f});
        t.AddComponent<eng::NavAgent>().radius = 0.4f;
        teacher = &t.AddComponent<TeacherAgent>();

        auto& beltObject = world->CreateObject("Belt");
        belt = &beltObject.AddComponent<BeltLift>();
        belt->useLocator = &At("BeltBottom", {0.0f, 0.0f, 4.0f});
        belt->endLocator = &At("BeltTop", {0.0f, 0.0f, 9.0f});
        auto& areaObject = At("WaitingArea", {0.0f, 0.0f, 11.0f});
        area = &areaObject.AddComponent<eng::BoxCollider>();
        area->SetSize({2.0f, 1.0f, 1.0f});

        auto tree = std::make_unique<eng::SceneObject>("PracticeSlope");
        // The two sections are added from the top down, z = 18 before z = 24. Each is a line two
        // units wide, from x = -1 to x = 1.
        for (float z : {18.0f, 24.0f}) {
            auto& section = tree->CreateChild("Section");
            auto& a = section.CreateChild("P1");
            auto& b = section.CreateChild("P2");
            a.transform().SetLocalPosition({-1.0f, 0.0f, z});
            b.transform().SetLocalPosition({1.0f, 0.0f, z});
            auto& l = section.AddComponent<LineLocator>();
            l.p1 = &a;
            l.p2 = &b;
            section.AddComponent<SkiTrailLineLocator>();
        }
        // The trail component comes after its sections, and the tree joins the world only when it
        // is complete. The raw pointer stays usable after the move below because the object itself
        // does not change place, only its owner.
        trail = &tree->AddComponent<SkiTrail>();
        trail->speed = 4.0f;
        world->Adopt(std::move(tree), nullptr);

        auto& pointObject = At("SkiSchoolPoint", {3.0f, 0.0f, 0.0f});
        point = &pointObject.AddComponent<ProgressableObjective>();
        reference = &pointObject.AddComponent<DynamicTeacherReference>();
        reference->teacherAgent = teacher;
        ready = &pointObject.AddComponent<CheckTeacherReadyCondition>();
        ready->dynamicTeacherReference = reference;

        fall = &At("Fall", {}).AddComponent<CountStep>();
        stand = &At("StandUp", {}).AddComponent<CountStep>();
        // fallChance is left alone here; a test that counts on falls or on their absence sets it
        // itself.
        lesson = &At("Lesson", {}).AddComponent<LearnHowToSkiAction>();
        lesson->progressableObjectiveToTrack = point;
        lesson->dynamicTeacherReference = reference;
        lesson->beltLift = belt;
        lesson->skiTrail = trail;
        lesson->randomDestinationCollider = area;
        lesson->fallingDown = fall;
        lesson->standUp = stand;
    }
    void TearDown() override {
        // The world goes first, so that anything its dying objects leave in the events is removed
        // by the clear that follows.
        world.reset();
        EventsController::ClearForTesting();
    }

    eng::SceneObject& At(const std::string& name, eng::Vec3 p) {
        auto& o = world->CreateObject(name);
        o.transform().SetPosition(p);
        return o;
    }
    ClientAgent& Pupil(AgentSkisItem::ItemGroupType group = AgentSkisItem::ItemGroupType::Skis) {
        auto& o = At("Client", {3.0f, 0.0f, 1.0f});
        o.AddComponent<eng::NavAgent>().radius = 0.4f;
        auto& c = o.AddComponent<ClientAgent>();
        c.ItemGroupType = group;
        return c;
    }
    // The point serves the pupil, whose lesson starts as the service does.
    eng::RoutineHandle Serve(ClientAgent& pupil) {
        // Set before the routine starts, because the lesson tracks this point and goes on with new
        // laps only while it serves somebody. StartRoutine runs the lesson up to its first wait at
        // once, so the teacher is already taken when this returns.
        point->CurrentAgent = &pupil;
        return pupil.StartRoutine(lesson->GetActionEnumerator(pupil));
    }
    // Steps the world at 60 frames a second until the condition holds, with the limit given in
    // simulated seconds: 10.0 allows about 600 steps. The condition is tested before each step, so
    // one that already holds costs no time, and once more after the last step. False means the
    // time ran out.
    template <class F> bool RunUntil(F done, double seconds) {
        for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
            if (done()) return true;
            world->Step(1.0f / 60.0f);
        }
        return done();
    }
    // Leaves 0.3 units of slack, since a walking agent need not stop exactly on its target.
    bool AtPost() const { return glm::length(teacher->transform().position() - teacher->BasePosition) < 0.3f; }

    std::unique_ptr<eng::World> world;
    eng::NavMesh mesh;
    TeacherAgent* teacher = nullptr;
    BeltLift* belt = nullptr;
    eng::BoxCollider* area = nullptr;
    SkiTrail* trail = nullptr;
    ProgressableObjective* point = nullptr;
    DynamicTeacherReference* reference = nullptr;
    CheckTeacherReadyCondition* ready = nullptr;
    CountStep* fall = nullptr;
    CountStep* stand = nullptr;
    LearnHowToSkiAction* lesson = nullptr;
};

TEST_F(SkiSchoolTest, ALessonTakesTheFreeTeacherAndReleasesItBackAtItsPost) {
    lesson->fallChance = 0.0f;
    EXPECT_TRUE(ready->IsTrue());
    ClientAgent& pupil = Pupil();
    const eng::RoutineHandle run = Serve(pupil);
    // No world step has run since the lesson began: the teacher must be taken at once, or a second
    // pupil could be let in during the same frame.
    EXPECT_EQ(teacher->TargetClientAgent.Get(), &pupil);
    EXPECT_FALSE(ready->IsTrue());
    // The pupil rides the belt standing, its navigation off.
    ASSERT_TRUE(RunUntil([&] { return !pupil.Agent()->enabled(); }, 10.0));
    EXPECT_EQ(pupil.WalkStateType(), ClientAgent::WalkAnimationStateType::None);
    // The service ends during the first lap: that lap still ends completely.
    point->CurrentAgent.Reset();
    ASSERT_TRUE(RunUntil([&] { return lesson->CurrentLesson() && lesson->CurrentLesson()->clientPathProcess; }, 30.0));
    // Both handles are copied out while the lesson runs, because completion is checked after the
    // pupil's routine has ended, when the lesson may no longer hold them.
    const SkiTrail::Handle pupilDescent = lesson->CurrentLesson()->clientPathProcess;
    const SkiTrail::Handle teacherDescent = lesson->CurrentLesson()->teacherPathProcess;
    EXPECT_EQ(pupilDescent->path, teacherDescent->path);
    EXPECT_TRUE(teacherDescent->ReverseDirection);
    ASSERT_TRUE(RunUntil([&] { return !pupil.IsRoutineRunning(run); }, 30.0));
    EXPECT_TRUE(pupilDescent->IsCompleted());
    EXPECT_EQ(pupil.WalkStateType(), ClientAgent::WalkAnimationStateType::WalkWithSkisOnHands);
    // The teacher is still walking back: no new pupil yet.
    EXPECT_FALSE(ready->IsTrue());
    ASSERT_TRUE(RunUntil([&] { return ready->IsTrue(); }, 30.0));
    EXPECT_TRUE(AtPost());
    EXPECT_FALSE(teacher->TargetClientAgent);
}

TEST_F(SkiSchoolTest, LapsLastAsLongAsTheServiceWithAtMostOneFallEach) {
    // Both passes share one world, so the second also shows that the teacher can be taken again
    // after a finished lesson.
    for (float chance : {0.0f, 1.0f}) {
        SCOPED_TRACE(chance);
        lesson->fallChance = chance;
        fall->runs = stand->runs = 0;
        ClientAgent& pupil = Pupil();
        const eng::RoutineHandle run = Serve(pupil);
        ASSERT_TRUE(RunUntil([&] { return lesson->CurrentLesson()->laps >= 2; }, 120.0));
        point->CurrentAgent.Reset();
        // The counts are taken at the moment the service ends; the lap then under way may still
        // add one fall to the step's own counter.
        const int laps = lesson->CurrentLesson()->laps;
        const int falls = lesson->CurrentLesson()->falls;
        ASSERT_TRUE(RunUntil([&] { return !pupil.IsRoutineRunning(run); }, 60.0));
        // Each lap that had begun when the service ended still ran to its end, with its fall.
        EXPECT_EQ(falls, chance > 0.0f ? laps : 0);
        // With a certain fall and laps = 2, the step has run 2 or 3 times: twice for the counted
        // laps, and once more if another lap was already under way.
        if (chance > 0.0f) {
            EXPECT_GE(fall->runs, laps);
            EXPECT_LE(fall->runs, laps + 1);
        } else {
            EXPECT_EQ(fall->runs, 0);
        }
        // A fall without a matching stand-up would leave the two counters apart.
        EXPECT_EQ(stand->runs, fall->runs);
        // The teacher has to be back before the next pupil is served, or the second pass would
        // start with the teacher still taken.
        ASSERT_TRUE(RunUntil([&] { return ready->IsTrue(); }, 30.0));
        world->Destroy(pupil.gameObject());
        world->Step(1.0f / 60.0f);
    }
}

// A served client drops its path when its service ends, which usually happens mid-lesson; the
// pupil still walks all the way to the belt before riding it.
TEST_F(SkiSchoolTest, APupilWhosePathIsDroppedOnTheWayStillBoardsTheBeltAtItsFoot) {
    ClientAgent& pupil = Pupil();
    Serve(pupil);
    ASSERT_TRUE(RunUntil([&] { return pupil.Agent()->hasPath(); }, 2.0));
    // The way from (3, 0, 1) to the belt's foot at (0, 0, 4) is about 4.2 units, and the path is
    // dropped 0.3 s into the walk.
    world->RunFor(0.3);
    point->CurrentAgent.Reset();
    pupil.Agent()->ClearPath();
    ASSERT_TRUE(RunUntil([&] { return !pupil.Agent()->enabled(); }, 10.0));
    // Measured in the frame the navigation goes off. A pupil that took the lost path for an
    // arrival would be farther from the foot than this.
    EXPECT_LT(glm::length(pupil.transform().position() - belt->UseLocator()), 0.5f);
}

TEST_F(SkiSchoolTest, APupilGoneMidLessonSendsTheTeacherBackBeforeItIsFree) {
    ClientAgent& pupil = Pupil(AgentSkisItem::ItemGroupType::Snowboard);
    Serve(pupil);
    // A snowboarder carries its board on the flat.
    world->RunFor(0.2);
    EXPECT_EQ(pupil.WalkStateType(), ClientAgent::WalkAnimationStateType::WalkWithSkisOnHands);
    ASSERT_TRUE(RunUntil([&] { return lesson->CurrentLesson()->teacherPathProcess != nullptr; }, 40.0));
    world->RunFor(0.5);
    // The service is not ended here: the pupil vanishes half a second into the descent, so the
    // cleanup cannot rely on the lesson reaching its normal end.
    world->Destroy(pupil.gameObject());
    world->Step(1.0f / 60.0f);
    // Both descents, the pupil's and the teacher's, must leave the trail with the lesson.
    EXPECT_TRUE(trail->pathProcesses.empty());
    EXPECT_EQ(lesson->CurrentLesson(), nullptr);
    // The lesson is gone, but the teacher still stands on the slope; it becomes free only after
    // walking back to its post.
    EXPECT_FALSE(ready->IsTrue());
    ASSERT_TRUE(RunUntil([&] { return ready->IsTrue(); }, 30.0));
    EXPECT_TRUE(AtPost());
}

}  // namespace
