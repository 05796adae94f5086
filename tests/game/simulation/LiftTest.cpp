// Snow lifts built in code: a closed rope line at chair height above a flat walkable floor,
// the station's trigger colliders placed at chosen distances along the line, boarding places
// with their waiting areas and exit markers, and clients walking on the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/anim/Renderer.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/economy/SectionSlalom.h"
#include "game/economy/SectionSnowLift.h"
#include "game/economy/SectionUniversal.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/NavMeshUtil.h"
#include "game/simulation/NonSectionUsableObjective.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/simulation/SnowLift.h"
#include "game/simulation/SnowLiftActions.h"

namespace lift_test {

using namespace slopeside;

// One frame at 60 per second. The tests here step the world by this amount alone, so frames
// convert directly to time: 90 frames are 1.5 seconds.
constexpr float kDt = 1.0f / 60.0f;

// A carrier model with `seats` seats side by side.
std::unique_ptr<eng::Template> SeatModel(int seats) {
    // Seats lie 0.4 apart along the carrier's local x axis, so three seats are at 0, 0.4 and 0.8.
    // Each carries the locator component that the tests later count and compare riders with.
    return std::make_unique<eng::FunctionTemplate>("Seats_" + std::to_string(seats), [seats](eng::SceneObject& root) {
        for (int i = 0; i < seats; ++i) {
            auto& s = root.CreateChild("Seat_" + std::to_string(i));
            s.transform().SetLocalPosition({0.4f * static_cast<float>(i), 0.0f, 0.0f});
            s.AddComponent<SnowLiftClientLocator>();
        }
    });
}

// One lift with its section, built at `origin`.
struct Lift {
    // Plain pointers to objects the world owns. They are valid only as long as that world, which
    // is why Reset drops the lifts together with it.
    eng::SceneObject* root = nullptr;
    SectionSnowLift* section = nullptr;
    SnowLift* lift = nullptr;
    ProgressableObjective* gate = nullptr;
    std::vector<SnowLiftGoal*> goals;
    UseAvailableSnowLiftFreeGoalAction* findPlace = nullptr;
    UseSnowLiftActionChairs* chairs = nullptr;
    UseSnowLiftActionGondola* gondola = nullptr;
    UseObjectiveAfterCompleteLiftPathAction* atTop = nullptr;
    ActionSequencer* ride = nullptr;
    ActionSequencer* slope = nullptr;
    eng::SceneObject* exit = nullptr;

    // An index past the last carrier throws, but an empty slot reference is not checked, so call
    // this only while the carriers exist.
    SnowLiftClientSlot& Slot(size_t i) const { return *lift->slots.at(i).Get(); }
    float Length() const { return lift->PathLength(); }
    eng::Vec3 At(float d) const { return lift->path->PointAtDistance(d); }
};

// Counts the clients it is run for.
class CountingStep : public BehaviourAction {
public:
    int runs = 0;
    eng::Routine GetActionEnumerator(ClientAgent& agent) override {
        // Counted when the routine is asked for, not when it first runs, because this function
        // merely hands on the base routine. Tests can therefore read the count without stepping
        // the world.
        ++runs;
        return BehaviourAction::GetActionEnumerator(agent);
    }
};

// Answers with whatever the test has put in `value`, and with false until then.
class FixedCondition : public Condition {
public:
    bool value = false;
    bool IsTrue() override { return value; }
};

class LiftTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    // A fresh world with nothing in it (each case of a table starts here).
    void Reset() {
        // The order matters: lifts point into the world, and the world was built from the seat
        // models that the slots curve refers to by raw pointer. Users go first, then what they
        // use.
        lifts.clear();
        worldOwner.reset();
        seatModels.clear();
        slotsCurve = UpgradeSnowLiftSlotsData{};
        // Listeners registered by a test capture its local variables by reference. In a test that
        // loops over cases those locals are gone by the next round, so the listeners must go too.
        EventsController::ClearForTesting();
        eng::Time::Reset();
        // A fixed seed keeps random choices the same from run to run and from case to case.
        eng::Random::Seed(3);
        worldOwner = std::make_unique<eng::World>();
        world = worldOwner.get();
        eng::Physics::Install(*world);
        eng::NavGeometry g;
        g.AddFloorRect(0.0f, {-30.0f, -30.0f}, {60.0f, 60.0f});
        eng::NavBuildSettings s;
        s.cellSize = 0.2f;
        // The same radius as the client's agent below, so the walkable area matches the body that
        // walks on it.
        s.agentRadius = 0.3f;
        ASSERT_TRUE(mesh.Build(g, s));
        mesh.MakeActive();
        // The models are stored in order of seats, and the slots level picks one: level 1 gives
        // one seat, level 2 two and level 3 three. The templates in the curve are pointers into
        // this list, so it must not change while a lift is in use.
        for (int seats = 1; seats <= 3; ++seats) seatModels.push_back(SeatModel(seats));
        slotsCurve.slotsCount = 4;
        for (const auto& m : seatModels) slotsCurve.snowLiftClientSlotTemplates.push_back(m.get());
        // Two prices for two upgrades, which lead from level 1 to level 3 and so match the three
        // seat models.
        slotsCurve.upgradePrices = {10.0, 20.0};
        speedCurve.baseSpeed = 3.0f;
        speedCurve.maxLevel = 50;
        liftData.type = SectionType::DefaultSnowLift;
        liftData.upgradeDatas = {&slotsCurve, &speedCurve};
        barData.type = SectionType::Bar;
        auto& controllers = world->CreateObject("Controllers");
        sections = &controllers.AddComponent<SectionsController>();
        clientTemplate = std::make_unique<eng::FunctionTemplate>("Client", [](eng::SceneObject& root) {
            auto& nav = root.AddComponent<eng::NavAgent>();
            nav.radius = 0.3f;
            nav.speed = 4.0f;
            root.CreateChild("Body").AddComponent<eng::Renderer>();
            root.AddComponent<ClientAgent>();
        });
    }
    void TearDown() override {
        // The world is destroyed here by hand because it is declared before the mesh, the
        // templates and the curves. Left to the destructors, it would go last and outlive the data
        // its objects point to.
        worldOwner.reset();
        EventsController::ClearForTesting();
    }

    eng::SceneObject& Trigger(const std::string& name, eng::Vec3 at, eng::SceneObject& parent) {
        auto& o = world->CreateObject(name, &parent);
        o.transform().SetPosition(at);
        auto& box = o.AddComponent<eng::BoxCollider>();
        box.SetSize({1.2f, 1.2f, 1.2f});
        box.SetTrigger(true);
        return o;
    }

    // A rope line around a 6 × 20 rectangle at chair height from `origin`, `places` boarding
    // places at the bottom, the station triggers at chosen distances and a section with its
    // curves. Chairs are boarded along the first side; the riders get off at 40 % of the loop.
    enum class Boarding { Chairs, Cabins, Both };
    // The number of places also decides what the lift runs: in these tests it uses chairs while
    // the slots level is not above the number of places, and cabins beyond that. With no places it
    // starts with cabins at level 1, so `boarding` has to be chosen to match.
    Lift& Build(eng::Vec3 origin, int places, Boarding boarding = Boarding::Chairs) {
        auto l = std::make_unique<Lift>();
        auto& sectionObject = world->CreateObject("SnowLiftSection");
        sectionObject.transform().SetPosition(origin);
        l->section = &sectionObject.AddComponent<SectionSnowLift>();
        l->section->data = &liftData;
        l->section->floorAbove = FloorType::One;
        l->section->floorUnder = FloorType::Zero;
        auto& gateObject = world->CreateObject("Gate", &sectionObject);
        l->gate = &gateObject.AddComponent<ProgressableObjective>();
        l->gate->IsInitialized = true;
        l->section->ProgressableObjectives = {l->gate};

        auto& root = world->CreateObject("SnowLift", &sectionObject);
        root.transform().SetPosition(origin);
        l->root = &root;
        auto& pathObject = world->CreateObject("Path", &root);
        // The sides add up to 52 if the corners are taken sharply. Tests read the length from the
        // path instead of relying on that figure.
        for (eng::Vec3 p : {eng::Vec3(0, 0.5f, 0), eng::Vec3(0, 0.5f, 20), eng::Vec3(6, 0.5f, 20), eng::Vec3(6, 0.5f, 0)})
            world->CreateObject("Point", &pathObject).transform().SetPosition(origin + p);
        auto& line = pathObject.AddComponent<SnowLiftPath>();
        auto& exitRow = world->CreateObject("ExitLocators", &root);
        // Beside the rope at z = 3, level with the boarding trigger 3 units along the first side.
        // The markers are created without positions of their own; setting the slots spreads them
        // out.
        exitRow.transform().SetPosition(origin + eng::Vec3(-0.8f, 0.0f, 3.0f));
        for (int i = 0; i < places; ++i) {
            world->CreateObject("Exit_" + std::to_string(i), &exitRow);
            auto& g = world->CreateObject("Goal_" + std::to_string(i), &root);
            // Places line up away from the rope, 1.5 apart: x is -2, -3.5 and -5 from the origin
            // for three of them.
            g.transform().SetPosition(origin + eng::Vec3(-2.0f - 1.5f * static_cast<float>(i), 0.0f, -2.0f));
            auto& enter = world->CreateObject("Enter", &g);
            enter.transform().SetPosition(g.transform().position());
            auto& area = world->CreateObject("Area", &g);
            // Every place gets an area at the same spot, behind the row of places and on the side
            // from which the clients come.
            area.transform().SetPosition(origin + eng::Vec3(-4.0f, 0.0f, -8.0f));
            auto& box = area.AddComponent<eng::BoxCollider>();
            box.SetSize({3.0f, 1.0f, 3.0f});
            auto& goal = g.AddComponent<SnowLiftGoal>();
            goal.enterLocator = &enter;
            goal.boxCollider = &box;
            l->goals.push_back(&goal);
        }
        auto& exit = world->CreateObject("Exit", &root);
        exit.transform().SetPosition(origin + eng::Vec3(8.0f, 0.0f, 20.0f));
        exit.transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
        l->exit = &exit;
        auto& lift = root.AddComponent<SnowLift>();
        lift.path = &line;
        lift.exitLocator = &exit;
        lift.snowLiftGoalExitLocators = &exitRow;
        l->lift = &lift;
        l->section->SnowLift = &lift;

        const float length = line.Length();
        auto& station = world->CreateObject("Station", &root);
        // Distances run along the rope from its first point. This trigger is 8 units before the
        // loop closes and so 11 before boarding, which a carrier covers in about 3.7 seconds at
        // speed 3.
        Trigger("PrepareCollider", line.PointAtDistance(length - 8.0f), station);
        // Both boarding triggers sit at the same distance, so with `Both` a lift can change from
        // chairs to cabins without moving its boarding point.
        if (boarding != Boarding::Cabins) Trigger("SitDownCollider", line.PointAtDistance(3.0f), station);
        if (boarding != Boarding::Chairs) Trigger("GondolaSitDownCollider", line.PointAtDistance(3.0f), station);
        Trigger("FinishCollider", line.PointAtDistance(0.4f * length), station);

        auto& steps = world->CreateObject("Steps", &root);
        l->findPlace = &world->CreateObject("FindPlace", &steps).AddComponent<UseAvailableSnowLiftFreeGoalAction>();
        l->chairs = &world->CreateObject("Chairs", &steps).AddComponent<UseSnowLiftActionChairs>();
        l->gondola = &world->CreateObject("Gondola", &steps).AddComponent<UseSnowLiftActionGondola>();
        l->atTop = &world->CreateObject("AtTop", &steps).AddComponent<UseObjectiveAfterCompleteLiftPathAction>();
        l->slope = &world->CreateObject("Slope", &steps).AddComponent<ActionSequencer>();
        // The slope sequence is left empty here. A test that wants to see a client go down that
        // way fills it in later, and the step at the top already points to it.
        l->atTop->skiSlopeSequencer = l->slope;
        l->findPlace->snowLift = &lift;
        l->chairs->snowLift = &lift;
        l->gondola->snowLift = &lift;
        l->ride = &steps.AddComponent<ActionSequencer>();
        // One sequence serves both kinds of lift. Cabin tests run it as well, so the steps for
        // finding a place and taking a chair have to let a client pass when the lift has no
        // places.
        l->ride->sequence = {l->findPlace, l->chairs, l->gondola, l->atTop};

        // Comes last, once the path, the places, the exit markers and the triggers are all there,
        // since the carriers are put on the rope and the places opened or closed from here.
        lift.SetSnowLiftSlots(*l->section);
        lift.SetSnowLiftSpeed(SectionsController::GetSnowLiftSpeed(*l->section));
        // Each lift is held by its own pointer, so the reference returned stays good when a second
        // call makes the list grow.
        lifts.push_back(std::move(l));
        return *lifts.back();
    }

    // A bar on the upper floor, so that a client can be on its way there.
    ProgressableObjective& UpperBar() {
        auto& o = world->CreateObject("Bar");
        o.transform().SetPosition({15.0f, 0.0f, 15.0f});
        auto& bar = o.AddComponent<SectionUniversal>();
        bar.data = &barData;
        bar.floorType = FloorType::One;
        bar.IsBought = true;
        auto& p = world->CreateObject("BarStand", &o).AddComponent<ProgressableObjective>();
        p.IsInitialized = true;
        bar.ProgressableObjectives = {&p};
        // Appends to the section list. A test that assigns the whole list has to do so before
        // calling this, or the bar is lost from it.
        sections->Sections.emplace_back(&bar);
        return p;
    }

    ClientAgent& Client(eng::Vec3 at) {
        auto& o = world->Instantiate(*clientTemplate, at, eng::kQuatIdentity);
        return *o.GetComponent<ClientAgent>();
    }

    template <class F> bool RunUntil(F done, double seconds) {
        // The condition is tested before each step, so one that already holds returns without
        // moving the world, and once more after the last step. The limit is simulated time: 5
        // seconds are about 300 steps.
        for (double t = 0.0; t < seconds; t += kDt) {
            if (done()) return true;
            world->Step(kDt);
        }
        return done();
    }
    void Run(double seconds) {
        for (double t = 0.0; t < seconds; t += kDt) world->Step(kDt);
    }

    // The slot of `l` the client rides in, or nullptr.
    static SnowLiftClientSlot* RidingIn(const Lift& l, const ClientAgent& c) {
        // Riding means being a direct child of the carrier's object. The busy flags and seat
        // counts are left out on purpose, so tests can check those separately.
        for (const auto& s : l.lift->slots)
            if (s && c.gameObject().parent() == &s->gameObject()) return s.Get();
        return nullptr;
    }

    std::unique_ptr<eng::World> worldOwner;
    eng::World* world = nullptr;
    eng::NavMesh mesh;
    std::vector<std::unique_ptr<eng::Template>> seatModels;
    std::unique_ptr<eng::Template> clientTemplate;
    UpgradeSnowLiftSlotsData slotsCurve;
    UpgradeSnowLiftSpeedData speedCurve;
    SectionData liftData;
    SectionData barData;
    SectionsController* sections = nullptr;
    std::vector<std::unique_ptr<Lift>> lifts;
};

// ------------------------------------------------------------------------------ the rope

TEST_F(LiftTest, CarriersStartEvenlySpacedAndTravelAtTheLiftSpeedAroundTheLoop) {
    Lift& l = Build({0, 0, 0}, 1);
    const float length = l.Length();
    ASSERT_GT(length, 40.0f);
    ASSERT_EQ(l.lift->slots.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(l.Slot(i).PathDistance, length / 4.0f * static_cast<float>(i), 1e-4f);
        const eng::Vec3 d = l.Slot(i).transform().position() - l.At(l.Slot(i).PathDistance);
        EXPECT_LT(glm::length(d), 1e-3f);
    }
    EXPECT_FLOAT_EQ(l.lift->Speed, 3.0f);

    // Past a full loop at the first speed, then faster after an upgrade: every carrier is
    // where the travelled distance puts it, modulo the loop, and the spacing is kept.
    auto expectAt = [&](double travelled) {
        for (size_t i = 0; i < 4; ++i) {
            // With a length of 52 the first phase takes 1070 frames and covers 53.5 units. Carrier
            // 3 starts at 39, so it should be at 92.5 - 52 = 40.5.
            const double want = std::fmod(length / 4.0 * static_cast<double>(i) + travelled, static_cast<double>(length));
            const SnowLiftClientSlot& s = l.Slot(i);
            EXPECT_GE(s.PathDistance, 0.0f);
            EXPECT_LT(s.PathDistance, length);
            double diff = std::fabs(s.PathDistance - want);
            // Distance around the loop, not along the number line. On a loop of 52, positions
            // 51.99 and 0.005 differ by 51.985 directly but by only 0.015 across the seam.
            diff = std::min(diff, static_cast<double>(length) - diff);
            EXPECT_LT(diff, 0.02) << "carrier " << i;
            EXPECT_LT(glm::length(s.transform().position() - l.At(s.PathDistance)), 1e-3f);
            // The seats face out of the loop: the carrier's side axis runs along the rope.
            eng::Vec3 dir = l.lift->path->DirectionAtDistance(s.PathDistance);
            // Only the heading counts: a carrier stays upright where the rope climbs or falls, so
            // the slope is removed before the comparison.
            dir.y = 0.0f;
            EXPECT_GT(glm::dot(s.transform().right(), glm::normalize(dir)), 0.999f) << "carrier " << i;
        }
    };
    // The frames for one full loop at speed 3, plus half a second, so that every carrier has
    // passed the seam at least once.
    const int firstFrames = static_cast<int>(std::ceil(length / 3.0f / kDt)) + 30;
    for (int f = 0; f < firstFrames; ++f) world->Step(kDt);
    expectAt(3.0 * kDt * firstFrames);
    // Nothing but the upgrade touches the lift here, so the new speed has to reach it through the
    // section. The positions must carry on from where they were, which the sum of both phases
    // checks.
    ASSERT_TRUE(sections->UpgradeSnowLiftSpeedLevel(*l.section));
    const float faster = speedCurve.GetSpeed(2);
    EXPECT_FLOAT_EQ(l.lift->Speed, faster);
    for (int f = 0; f < 90; ++f) world->Step(kDt);
    expectAt(3.0 * kDt * firstFrames + static_cast<double>(faster) * kDt * 90);
}

// A carrier keeps its rotation from frame to frame along straight rope without writing it
// again; one turned by anything else is turned back to the rope's heading at the next frame.
TEST_F(LiftTest, ACarrierTurnedAwayFromTheRopeIsTurnedBackAtTheNextFrame) {
    Lift& l = Build({0, 0, 0}, 1);
    for (int f = 0; f < 30; ++f) world->Step(kDt);
    SnowLiftClientSlot& s = l.Slot(0);
    const eng::Quat before = s.transform().localRotation();
    // Carrier 0 is about 1.5 units along the first side, where the heading is the same from one
    // frame to the next. Comparing headings alone would therefore miss this turn; the carrier's
    // real rotation has to be looked at. A quarter turn brings the dot product below to 0 if
    // nothing corrects it.
    s.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), eng::kVec3Up) * before);
    world->Step(kDt);
    eng::Vec3 dir = l.lift->path->DirectionAtDistance(s.PathDistance);
    dir.y = 0.0f;
    EXPECT_GT(glm::dot(s.transform().right(), glm::normalize(dir)), 0.999f);
}

TEST_F(LiftTest, SlotsLevelSwitchesBetweenChairsAndCabins) {
    Lift& l = Build({0, 0, 0}, 2);
    auto& chairsDressing = world->CreateObject("ChairsDressing", l.root);
    auto& cabinsDressing = world->CreateObject("CabinsDressing", l.root);
    l.lift->clientsContainerChairs = &chairsDressing;
    l.lift->clientsContainerGondola = &cabinsDressing;
    struct Row {
        int level;
        bool chairs;
        int openPlaces;
        size_t seats;
    };
    // Two places exist, so levels 1 and 2 open that many places for chairs, and level 3 goes
    // beyond them: the lift changes to cabins and closes them all.
    for (const Row& r : {Row{1, true, 1, 1}, Row{2, true, 2, 2}, Row{3, false, 0, 3}}) {
        // The level is written straight into the section, which does not tell the lift, so the
        // slots have to be set again by hand.
        l.section->LiftSlotsLevel = r.level;
        l.lift->SetSnowLiftSlots(*l.section);
        SCOPED_TRACE(r.level);
        EXPECT_EQ(l.lift->HasGoals(), r.chairs);
        EXPECT_EQ(chairsDressing.activeSelf(), r.chairs);
        EXPECT_EQ(cabinsDressing.activeSelf(), !r.chairs);
        int open = 0;
        for (SnowLiftGoal* g : l.goals) open += g->gameObject().activeInHierarchy() ? 1 : 0;
        EXPECT_EQ(open, r.openPlaces);
        ASSERT_EQ(l.lift->slots.size(), 4u);  // the carriers are made once
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(l.Slot(i).clientLocators.size(), r.seats);
        if (r.chairs) {
            // The exit markers are centred on the open places.
            eng::SceneObject* row = l.lift->snowLiftGoalExitLocators.Get();
            // One open place puts its marker at 0, and two put them at -0.175 and 0.175. Closed
            // places must not shift the centre.
            for (int i = 0; i < r.openPlaces; ++i)
                EXPECT_NEAR(row->GetChild(static_cast<size_t>(i))->transform().localPosition().x,
                            0.35f * (static_cast<float>(i) + 0.5f - static_cast<float>(r.openPlaces) / 2.0f), 1e-5f);
        }
    }
}

// ------------------------------------------------------------------------------ chairs

TEST_F(LiftTest, ASectionOnTheUpperFloorSendsTheClientToTheLiftAndIsRemembered) {
    Lift& l = Build({0, 0, 0}, 1);
    sections->Sections = {l.section};
    ProgressableObjective& bar = UpperBar();
    ClientAgent& c = Client({-6.0f, 0.0f, -12.0f});
    // The client stands on floor zero and the bar is on floor one, so the target becomes the gate
    // of the lift between them while the bar's type is kept for later.
    c.SetProgressableObjective(&bar, false);
    EXPECT_EQ(c.ProgressableTarget.Get(), l.gate);
    EXPECT_EQ(c.SectionToReuseAfterChangeFloor, SectionType::Bar);
    EXPECT_EQ(c.CurrentFloorType(), FloorType::Zero);
    // At the top the remembered section is targeted on the new floor.
    c.ChangeFloorAndReuseProgressableObjective(FloorType::One);
    EXPECT_EQ(c.ProgressableTarget.Get(), &bar);
    EXPECT_EQ(c.SectionToReuseAfterChangeFloor, SectionType::None);

    // Without a lift up there, a client sent upstairs goes home instead of standing for ever.
    sections->Sections = {sections->Sections.back()};  // the bar alone
    auto& exitObject = world->CreateObject("Exit");
    auto& exit = exitObject.AddComponent<NonSectionUsableObjective>();
    exit.type = NonUsableObjectiveType::ExitFromPark;
    auto& counter = world->CreateObject("Counter", &exitObject).AddComponent<CountingStep>();
    exit.useActions = {&counter};
    sections->NonSectionUsableObjectives = {&exit};
    ClientAgent& stranded = Client({-6.0f, 0.0f, -12.0f});
    stranded.HasOwnSkis = true;
    stranded.SetProgressableObjective(&bar, false);
    EXPECT_EQ(stranded.SectionToReuseAfterChangeFloor, SectionType::None);
    // No frame has been stepped since the call, so the exit's action has to be requested within
    // it.
    EXPECT_EQ(counter.runs, 1);
}

TEST_F(LiftTest, ClientBoardsAChairRidesUpAndGoesOnToItsTargetOnTheUpperFloor) {
    Lift& l = Build({0, 0, 0}, 1);
    sections->Sections = {l.section};
    ProgressableObjective& bar = UpperBar();
    ClientAgent& c = Client({-6.0f, 0.0f, -12.0f});
    // Sets up by hand what passing the gate would leave behind: the gate as the previous target
    // and the bar as the section to go on to. The ride can then start without the walk through the
    // gate.
    c.PreviousProgressableTarget = l.gate;
    c.SectionToReuseAfterChangeFloor = SectionType::Bar;
    int completed = 0;
    EventsController::RegisterListener(UseObjectiveAfterCompleteLiftPathActionEventType::ClientCompleteLiftPath,
                                       Listener(&completed, [&completed](const Payload&) { ++completed; }));
    // Read before the ride starts, so that a walking speed changed for boarding and not put back
    // shows up in the later check.
    const float walkSpeed = c.Agent()->speed;
    const eng::RoutineHandle ride = c.StartRoutine(l.ride->GetActionEnumerator(c));

    ASSERT_TRUE(RunUntil([&] { return l.goals[0]->CurrentAgent == &c; }, 5.0));
    ASSERT_TRUE(RunUntil([&] { return c.IsAgentUsingSnowLiftChairs; }, 60.0));
    SnowLiftClientSlot* chair = RidingIn(l, c);
    ASSERT_NE(chair, nullptr);
    EXPECT_TRUE(chair->IsBusy);
    EXPECT_FALSE(l.goals[0]->CurrentAgent);  // given back when the client stepped forward
    EXPECT_FALSE(c.Agent()->enabled());
    EXPECT_FLOAT_EQ(c.Agent()->speed, walkSpeed);
    // The client rides on its seat while the chair moves.
    Run(1.0);
    EXPECT_LT(glm::length(c.transform().position() - chair->clientLocators[0]->transform().position()), 1e-3f);
    // A quaternion and its negative describe the same rotation, so the absolute value is compared.
    EXPECT_GT(std::fabs(glm::dot(c.transform().rotation(), chair->clientLocators[0]->transform().rotation())), 0.9999f);

    ASSERT_TRUE(RunUntil([&] { return !c.IsRoutineRunning(ride); }, 40.0));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(chair->IsBusy);
    EXPECT_EQ(c.gameObject().parent(), nullptr);
    EXPECT_TRUE(c.Agent()->enabled());
    EXPECT_FALSE(c.IsAgentUsingSnowLiftChairs);
    EXPECT_LT(glm::length(c.transform().position() - l.exit->transform().position()), 0.3f);
    EXPECT_EQ(c.CurrentFloorType(), FloorType::One);
    EXPECT_EQ(c.ProgressableTarget.Get(), &bar);
    EXPECT_EQ(c.SectionToReuseAfterChangeFloor, SectionType::None);
    EXPECT_TRUE(l.lift->ClientAgentsOrderList.empty());
}

TEST_F(LiftTest, ClientsInLineTakeDistinctPlacesShareTheNextChairAndKeepTheirSeatsOnAnUpgrade) {
    Lift& l = Build({0, 0, 0}, 3);
    // Level 2 on a lift with three places: two open with two-seat chairs, and one level is left to
    // upgrade to without leaving chairs.
    l.section->LiftSlotsLevel = 2;
    l.lift->SetSnowLiftSlots(*l.section);
    ClientAgent& a = Client({-6.0f, 0.0f, -12.0f});
    ClientAgent& b = Client({-5.0f, 0.0f, -12.0f});
    a.StartRoutine(l.ride->GetActionEnumerator(a));
    b.StartRoutine(l.ride->GetActionEnumerator(b));
    ASSERT_TRUE(RunUntil([&] { return l.lift->GetGoalByClientAgent(&a) && l.lift->GetGoalByClientAgent(&b); }, 5.0));
    const int placeOfA = l.lift->GetIndexOfGoal(l.lift->GetGoalByClientAgent(&a));
    const int placeOfB = l.lift->GetIndexOfGoal(l.lift->GetGoalByClientAgent(&b));
    EXPECT_NE(placeOfA, placeOfB);
    EXPECT_FALSE(l.goals[2]->gameObject().activeInHierarchy());
    ASSERT_TRUE(RunUntil([&] { return a.IsAgentUsingSnowLiftChairs && b.IsAgentUsingSnowLiftChairs; }, 60.0));
    SnowLiftClientSlot* chair = RidingIn(l, a);
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(RidingIn(l, b), chair);
    // Looks up the locator on each call, because the upgrade below replaces the chair's seats and
    // a kept pointer would refer to the old ones.
    auto onSeat = [&](const ClientAgent& c, int seat) {
        return glm::length(c.transform().position() -
                           chair->clientLocators.at(static_cast<size_t>(seat))->transform().position()) < 1e-3f;
    };
    Run(0.5);
    // The index of the place where a client waited is also the index of its seat. That is why two
    // clients with distinct places can share a chair without landing on the same seat.
    EXPECT_TRUE(onSeat(a, placeOfA));
    EXPECT_TRUE(onSeat(b, placeOfB));

    // A seats upgrade within the chair range rebuilds the chair models under the riders.
    ASSERT_TRUE(l.section->UpgradeLiftSlotsLevel());
    EXPECT_TRUE(l.lift->HasGoals());
    Run(0.5);
    ASSERT_EQ(chair->clientLocators.size(), 3u);
    EXPECT_EQ(RidingIn(l, a), chair);
    EXPECT_TRUE(onSeat(a, placeOfA));
    EXPECT_TRUE(onSeat(b, placeOfB));
    EXPECT_TRUE(l.goals[2]->gameObject().activeInHierarchy());
}

// ------------------------------------------------------------------------------ cabins

TEST_F(LiftTest, ClientBoardsTheNextCabinWithAFreeSeatAndIsShownAtTheTop) {
    Lift& l = Build({0, 0, 0}, 0, Boarding::Cabins);
    ASSERT_FALSE(l.lift->HasGoals());
    ClientAgent& c = Client({-2.0f, 0.0f, 3.0f});
    c.SetRenderersEnabled(false);
    // The carrier that reaches the boarding point first is full.
    l.Slot(0).busyLocatorsCount = static_cast<int>(l.Slot(0).clientLocators.size());
    const eng::RoutineHandle ride = c.StartRoutine(l.ride->GetActionEnumerator(c));
    ASSERT_TRUE(RunUntil([&] { return RidingIn(l, c) != nullptr; }, 30.0));
    EXPECT_EQ(RidingIn(l, c), &l.Slot(3));
    EXPECT_EQ(l.Slot(3).busyLocatorsCount, 1);
    EXPECT_TRUE(l.Slot(3).IsBusy);
    ASSERT_TRUE(RunUntil([&] { return !c.IsRoutineRunning(ride); }, 40.0));
    EXPECT_EQ(c.gameObject().parent(), nullptr);
    EXPECT_TRUE(c.Agent()->enabled());
    // The seat is handed back on getting off; a count left at 1 would keep this one-seat cabin
    // full for the rest of its rounds.
    EXPECT_EQ(l.Slot(3).busyLocatorsCount, 0);
    EXPECT_LT(glm::length(c.transform().position() - l.exit->transform().position()), 0.3f);
}

TEST_F(LiftTest, TwoLiftsDoNotTakeEachOthersClients) {
    Lift& a = Build({0, 0, 0}, 0, Boarding::Cabins);
    Lift& b = Build({15, 0, 0}, 0, Boarding::Cabins);
    a.lift->SetSnowLiftSpeed(0.0f);  // no cabin of A comes by
    ClientAgent& c = Client({-2.0f, 0.0f, 3.0f});
    c.StartRoutine(a.ride->GetActionEnumerator(c));
    // At speed 3 this is 75 units, more than one loop, so no cabin of B is left out.
    Run(25.0);  // every cabin of B passes its boarding point
    EXPECT_EQ(RidingIn(b, c), nullptr);
    EXPECT_EQ(RidingIn(a, c), nullptr);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(b.Slot(i).busyLocatorsCount, 0);
    a.lift->SetSnowLiftSpeed(3.0f);
    // The client's routine is still waiting from before. It has to board as soon as its own lift
    // moves again, without being started anew.
    EXPECT_TRUE(RunUntil([&] { return RidingIn(a, c) != nullptr; }, 30.0));
}

TEST_F(LiftTest, UpgradeToCabinsHidesAClientWaitingForAChairWhoThenRidesInACabin) {
    // One place and both triggers: level 1 runs chairs, and the first upgrade already leads to
    // cabins that board at the same point.
    Lift& l = Build({0, 0, 0}, 1, Boarding::Both);
    // Stopped so that no chair can pick up the client before the upgrade.
    l.lift->SetSnowLiftSpeed(0.0f);
    ClientAgent& c = Client({-6.0f, 0.0f, -12.0f});
    eng::Renderer* body = c.gameObject().GetComponentInChildren<eng::Renderer>();
    const eng::RoutineHandle ride = c.StartRoutine(l.ride->GetActionEnumerator(c));
    const eng::Vec3 place = l.goals[0]->EnterLocator()->transform().position();
    ASSERT_TRUE(RunUntil([&] { return glm::length(c.transform().position() - place) < 0.3f; }, 20.0));
    Run(0.5);
    ASSERT_TRUE(body->enabled());
    ASSERT_TRUE(l.section->UpgradeLiftSlotsLevel());
    EXPECT_FALSE(l.lift->HasGoals());
    EXPECT_FALSE(l.goals[0]->gameObject().activeSelf());
    // The upgrade closes the place at once, but the waiting client's own routine needs a few
    // frames to notice, hide the client and give the place back.
    Run(0.1);
    EXPECT_FALSE(body->enabled());
    EXPECT_FALSE(l.goals[0]->CurrentAgent);
    l.lift->SetSnowLiftSpeed(3.0f);
    ASSERT_TRUE(RunUntil([&] { return RidingIn(l, c) != nullptr; }, 30.0));
    ASSERT_TRUE(RunUntil([&] { return !c.IsRoutineRunning(ride); }, 40.0));
    EXPECT_TRUE(body->enabled());
    EXPECT_LT(glm::length(c.transform().position() - l.exit->transform().position()), 0.3f);
}

// ------------------------------------------------------------------------------ top station

TEST_F(LiftTest, AtTheTopAClientGoesOnUpstairsOrRidesDownThroughSlalomOrSlope) {
    struct Row {
        const char* name;
        bool cameByLift;
        bool remembersSection;
        bool slalomAllowed;
        FloorType floor;
        int slalomRuns, slopeRuns;
    };
    // The cases show the order of choice. A remembered section wins even where slalom is allowed,
    // then comes slalom, and the slope is what remains. A client that did not come by lift takes
    // the slope even though it remembers a section.
    const Row rows[] = {
        {"on to the bar upstairs", true, true, true, FloorType::One, 0, 0},
        {"slalom", true, false, true, FloorType::Zero, 1, 0},
        {"slope", true, false, false, FloorType::Zero, 0, 1},
        {"not from a lift: down again", false, true, false, FloorType::Zero, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh world for each row, so that run counts, busy flags and listeners from one case
        // cannot leak into the next.
        Reset();
        Lift& l = Build({0, 0, 0}, 1);
        sections->Sections = {l.section};
        ProgressableObjective& bar = UpperBar();
        auto& slalomObject = world->CreateObject("Slalom");
        SectionData slalomData;
        slalomData.type = SectionType::Slalom;
        auto& slalom = slalomObject.AddComponent<SectionSlalom>();
        slalom.data = &slalomData;
        sections->Sections.emplace_back(&slalom);
        auto& steps = world->CreateObject("DownSteps");
        auto& slalomStep = steps.AddComponent<CountingStep>();
        auto& slopeStep = world->CreateObject("SlopeStep", &steps).AddComponent<CountingStep>();
        auto& slalomRun = world->CreateObject("SlalomRun", &steps).AddComponent<ActionSequencer>();
        slalomRun.sequence = {&slalomStep};
        l.slope->sequence = {&slopeStep};
        auto& condition = steps.AddComponent<FixedCondition>();
        condition.value = r.slalomAllowed;
        l.atTop->skiSlalomSequencer = &slalomRun;
        l.atTop->canUseSlalomCondition = &condition;

        ClientAgent& c = Client({8.0f, 0.0f, 20.0f});
        // The previous target is what tells whether the client came by lift: the lift's gate means
        // yes, the bar means no.
        c.PreviousProgressableTarget = r.cameByLift ? l.gate : &bar;
        if (r.remembersSection) c.SectionToReuseAfterChangeFloor = SectionType::Bar;
        int completed = 0;
        EventsController::RegisterListener(UseObjectiveAfterCompleteLiftPathActionEventType::ClientCompleteLiftPath,
                                           Listener(&completed, [&completed](const Payload&) { ++completed; }));
        const eng::RoutineHandle top = c.StartRoutine(l.atTop->GetActionEnumerator(c));
        ASSERT_TRUE(RunUntil([&] { return !c.IsRoutineRunning(top); }, 1.0));
        // The event is expected in every row, whichever way the client goes on, including the one
        // that did not come by lift.
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(c.CurrentFloorType(), r.floor);
        // Compares two truth values, so the rows that must not target the bar are checked as
        // strictly as the one that must.
        EXPECT_EQ(c.ProgressableTarget.Get() == &bar, r.remembersSection && r.cameByLift);
        EXPECT_EQ(slalomStep.runs, r.slalomRuns);
        EXPECT_EQ(slopeStep.runs, r.slopeRuns);
        // The slalom is claimed for the client when its run is chosen, and nothing in the counting
        // step gives it back, so the claim can still be seen here.
        EXPECT_EQ(slalom.IsBusyByClient, r.slalomRuns > 0);
    }
}

// ------------------------------------------------------------------------------ stopping

TEST_F(LiftTest, AStoppedBoardingStepGivesBackItsPlace) {
    // Stopped while walking to the place, and while waiting at the place for a chair (the
    // rope stands still, so none comes).
    for (const bool atThePlace : {false, true}) {
        SCOPED_TRACE(atThePlace);
        Reset();
        Lift& l = Build({0, 0, 0}, 1);
        l.lift->SetSnowLiftSpeed(0.0f);
        ClientAgent& c = Client({-6.0f, 0.0f, -12.0f});
        const float walkSpeed = c.Agent()->speed;
        const eng::RoutineHandle ride = c.StartRoutine(l.ride->GetActionEnumerator(c));
        ASSERT_TRUE(RunUntil([&] { return l.goals[0]->CurrentAgent == &c; }, 5.0));
        if (atThePlace) {
            const eng::Vec3 place = l.goals[0]->EnterLocator()->transform().position();
            ASSERT_TRUE(RunUntil([&] { return glm::length(c.transform().position() - place) < 0.3f; }, 20.0));
            Run(0.5);
            // The place is still held after half a second of standing there, so the release
            // checked below can only come from stopping.
            ASSERT_EQ(l.goals[0]->CurrentAgent.Get(), &c);
        }
        // No frame is stepped between this call and the checks, so the place, the spot in line,
        // the waiting flag and the walking speed have to be restored while the routine is being
        // stopped. Cleaning up on a later frame would be too late.
        c.StopRoutine(ride);
        EXPECT_FALSE(l.goals[0]->CurrentAgent);
        EXPECT_TRUE(l.lift->ClientAgentsOrderList.empty());
        EXPECT_FALSE(c.IsWaitingForFreeLiftGoal);
        EXPECT_FLOAT_EQ(c.Agent()->speed, walkSpeed);
        // The next client gets the place.
        ClientAgent& next = Client({-5.0f, 0.0f, -12.0f});
        next.StartRoutine(l.ride->GetActionEnumerator(next));
        // Only one place exists, so the second client can get it only if the first one really gave
        // it back.
        EXPECT_TRUE(RunUntil([&] { return l.goals[0]->CurrentAgent == &next; }, 5.0));
    }
}

}  // namespace lift_test
