// The shipped first resort: a client sent to the ski school, the jacuzzi or the restaurant
// uses what the level objects and the level scene hold for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "TestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Renderer.h"
#include "engine/nav/NavAgent.h"
#include "game/GameHost.h"
#include "game/economy/SectionSkiSchool.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionUniversal.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/DoorCollider.h"
#include "game/simulation/AgentItems.h"
#include "game/simulation/AgentLook.h"
#include "game/simulation/Furniture.h"
#include "game/simulation/LevelObjectHandOver.h"
#include "game/simulation/NonSectionUsableObjective.h"
#include "game/simulation/RoutingActions.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/simulation/ServiceSteps.h"
#include "game/simulation/SkiSchool.h"
#include "game/simulation/SkiTrail.h"

using namespace slopeside;

namespace {

// Each test gets a fresh game on the shipped content with a temporary data folder, sends clients
// to chosen stands or waits for some to arrive, and steps the game until a condition holds. The
// two controllers are borrowed from the running game and are good only while host lives.
class DefaultResortFurnitureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The listener table is static and outlives a test, so it is emptied before the game is
        // built and can register its own.
        EventsController::ClearForTesting();
        LaunchOptions o;
        o.contentDir = testing_support::SourceDir() / "content";
        o.dataDir = dir.path();
        // A fixed seed keeps random choices alike from run to run; the counts of colours and looks
        // further down depend on that.
        o.seed = 7;
        host = std::make_unique<GameHost>(o);
        host->RunFor(2.0);
        sections = SectionsController::Instance();
        clients = ClientsController::Instance();
        ASSERT_TRUE(sections && clients);
    }
    void TearDown() override {
        // The game is destroyed before the listeners are cleared, so its objects can still
        // unsubscribe as they go.
        host.reset();
        EventsController::ClearForTesting();
    }
    template <class T = SectionUniversal> T& Bought(SectionType type) {
        T* s = sections->GetSectionByType<T>(type);
        EXPECT_NE(s, nullptr);
        // A section that the resort already owns is left as it is, so a test need not know which
        // ones it starts with.
        if (!s->IsBought) sections->BuySection(*s);
        return *s;
    }
    // A client with its own skis, dropped at `at` and sent straight to `point`.
    ClientAgent& SendTo(ProgressableObjective& point, eng::Vec3 at) {
        ClientAgent* c = clients->SpawnClient(at, eng::kQuatIdentity, clients->Data().clientTemplates);
        c->HasOwnSkis = true;
        // Dropped on the point's floor, so that it walks straight there.
        if (const SectionBase* s = point.ParentSectionBase()) c->SetCurrentFloorType(s->FloorType());
        // The true sends the client straight into the stand's queue; the toilets test passes false
        // to go through the check before it.
        c->SetProgressableObjective(&point, true);
        return *c;
    }
    // The condition is tested before each step and once more after the last, so one that already
    // holds costs no step. A step counts as 1/60 s: 20 seconds allow about 1200. Tests also sample
    // passing states inside the condition, which works because it runs on every step.
    template <class F> bool RunUntil(F done, double seconds) {
        for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
            if (done()) return true;
            host->Step();
        }
        return done();
    }
    static float Distance(eng::Vec3 a, eng::Vec3 b) { return glm::length(a - b); }

    testing_support::TempDir dir;
    std::unique_ptr<GameHost> host;
    SectionsController* sections = nullptr;
    ClientsController* clients = nullptr;
};

TEST_F(DefaultResortFurnitureTest, ASkiSchoolPupilRidesTheBeltAndSkisDownBehindItsTeacher) {
    auto& school = Bought<SectionSkiSchool>(SectionType::SkiSchool);
    ProgressableObjective& stand = *school.ProgressableObjectives.at(0);
    auto* teacher = school.GetTeacherByProgressableIndex(stand)->GetComponent<TeacherAgent>();
    ASSERT_NE(teacher, nullptr);
    const eng::Vec3 post = teacher->transform().position();
    auto* lesson = stand.GetComponentInChildren<LearnHowToSkiAction>(true);
    ASSERT_NE(lesson, nullptr);
    const SkiTrail& trail = *lesson->skiTrail;
    const long lessonsBefore = clients->lessons;

    ClientAgent& pupil = SendTo(stand, stand.transform().position() + eng::Vec3(0, 0, 3));
    // A Ref turns false when its client is destroyed. The pupil may leave the park during these
    // runs, so its members are read only after this has been checked.
    const eng::Ref<ClientAgent> alive(&pupil);
    // The teacher has to take the pupil first: a teacher not yet busy could count as free and end
    // the long run below at once.
    ASSERT_TRUE(RunUntil([&] { return teacher->TargetClientAgent.Get() == &pupil; }, 20.0));
    float highest = 0.0f;
    bool rodeTheBelt = false, teacherRodeTheBelt = false, skiedTheTrail = false, teacherSkiedBackwards = false;
    int laps = 0, falls = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!alive) return true;
            highest = std::max(highest, pupil.transform().position().y);
            // A disabled navigation agent marks a ride, during which something else moves the
            // character. The flags gather with |= because each state lasts only a part of the
            // lesson.
            rodeTheBelt |= !pupil.Agent()->enabled();
            teacherRodeTheBelt |= !teacher->Agent()->enabled();
            for (const auto& d : trail.pathProcesses) {
                skiedTheTrail |= d->agent.Get() == pupil.Agent();
                teacherSkiedBackwards |= d->agent.Get() == teacher->Agent() && d->ReverseDirection;
            }
            // CurrentLesson can be null, so laps and falls keep the last values seen; with laps at
            // 2, a third fall may already have been counted.
            if (const auto* l = lesson->CurrentLesson()) laps = l->laps, falls = l->falls;
            return teacher->IsFree();
        },
        240.0));
    ASSERT_TRUE(alive);
    EXPECT_TRUE(rodeTheBelt && teacherRodeTheBelt);
    EXPECT_GT(highest, 1.2f);  // up on the practice slope's platform
    EXPECT_TRUE(skiedTheTrail && teacherSkiedBackwards);
    EXPECT_GE(laps, 1);
    // At most one fall a lap; the last sample may see the fall of a lap not yet counted as done.
    EXPECT_LE(falls, laps + 1);
    EXPECT_EQ(clients->lessons, lessonsBefore + 1);
    EXPECT_EQ(pupil.completedServices, 1);
    // The teacher is back at its post in front of the stand; the pupil has gone on.
    EXPECT_LT(Distance(teacher->transform().position(), post), 0.3f);
    EXPECT_FALSE(teacher->TargetClientAgent);
    EXPECT_TRUE(stand.CanUse());
    // Gone, with a new target or on a path all count as moved on. The test for alive comes first,
    // so a destroyed pupil is not read.
    EXPECT_TRUE(RunUntil([&] { return !alive || pupil.ProgressableTarget || pupil.Agent()->hasPath(); }, 5.0));
    if (alive) {
        EXPECT_NE(pupil.ProgressableTarget.Get(), &stand);
    }
}

TEST_F(DefaultResortFurnitureTest, ABatherSitsInTheWaterAndFollowsItsSeatWhenTheRowGrows) {
    auto& jacuzzi = Bought(SectionType::Jacuzzi);
    ProgressableObjective& stand = *jacuzzi.ProgressableObjectives.at(0);
    const auto* bath = stand.GetComponent<UseJacuzziAction>();
    ASSERT_TRUE(bath && bath->useLocator);
    // A reference to the seat itself, not its position: adding a stand moves this same object, and
    // the later checks read it anew.
    const eng::SceneObject& seat = *bath->useLocator;
    auto* basin = jacuzzi.CurrentLevelObject->GetComponentInChildren<JacuzziModularGroup>();
    ASSERT_NE(basin, nullptr);

    ClientAgent& bather = SendTo(stand, stand.transform().position() + eng::Vec3(0, 0, 4));
    // The service having begun is not enough; the agent must also be off, which shows that the
    // bather has left the floor's navigation for the seat.
    ASSERT_TRUE(RunUntil([&] { return stand.IsProgressing(&bather) && !bather.Agent()->enabled(); }, 20.0));
    host->RunFor(0.5);
    EXPECT_LT(Distance(bather.transform().position(), seat.transform().position()), 0.05f);
    // One basin piece, under the seat.
    EXPECT_FLOAT_EQ(basin->insideObjects[0]->transform().position().x, seat.transform().position().x);

    // A second stand: the row re-centres, and the bather moves with its seat.
    const eng::Vec3 before = seat.transform().position();
    ASSERT_TRUE(sections->UpgradeStandsLevel(jacuzzi));
    host->RunFor(0.2);
    // The seat must really have moved, or the next check would pass for a bather that stayed put.
    EXPECT_GT(Distance(seat.transform().position(), before), 0.5f);
    EXPECT_LT(Distance(bather.transform().position(), seat.transform().position()), 0.05f);
    EXPECT_TRUE(basin->insideObjects[1]->activeSelf());
    // Piece i lies under seat i, so the basin's order has to match the order of the stands.
    for (int i = 0; i < 2; ++i) {
        const auto* b = jacuzzi.ProgressableObjectives.at(i)->GetComponent<UseJacuzziAction>();
        EXPECT_FLOAT_EQ(basin->insideObjects[i]->transform().position().x, b->useLocator->transform().position().x);
    }

    // Out at the head of the queue when the service is over.
    ASSERT_TRUE(RunUntil([&] { return bather.completedServices == 1; }, 60.0));
    // The service may count as complete a little before the bather is back on its feet, hence a
    // second wait.
    ASSERT_TRUE(RunUntil([&] { return bather.Agent()->enabled(); }, 2.0));
    host->RunFor(0.5);
    // Back at floor height: a bather still down in the water would be lower.
    EXPECT_GT(bather.transform().position().y, -0.05f);
}

TEST_F(DefaultResortFurnitureTest, ARestaurantClientEatsAtATableSeatAndFreesIt) {
    auto& restaurant = Bought(SectionType::Restaurant);
    ProgressableObjective& stand = *restaurant.ProgressableObjectives.at(0);
    const auto tables = restaurant.CurrentLevelObject->GetComponentsInChildren<RestaurantTable>();
    ASSERT_FALSE(tables.empty());
    // Gives the first busy point of any table, or null when all are free; it is asked anew on each
    // step, since the seat is taken and freed as the game runs.
    auto seatTaken = [&]() -> const RestaurantTable::Point* {
        for (const RestaurantTable* t : tables)
            for (const auto& p : t->points)
                if (p.IsBusy) return &p;
        return nullptr;
    };

    ClientAgent& diner = SendTo(stand, stand.transform().position() + eng::Vec3(0, 0, 4));
    ASSERT_TRUE(RunUntil([&] { return diner.completedServices == 1; }, 40.0));
    // The service ends at the counter, before the meal. The seat may be reserved while the diner
    // still walks, so the disabled agent is what shows it sitting.
    ASSERT_TRUE(RunUntil([&] { return seatTaken() && !diner.Agent()->enabled(); }, 20.0));
    const RestaurantTable::Point& seat = *seatTaken();
    host->RunFor(1.0);
    EXPECT_LT(Distance(diner.transform().position(), seat.sitTransform->transform().position()), 0.05f);
    EXPECT_TRUE(diner.Animator()->IsInState(0, "Eating"));
    ASSERT_TRUE(RunUntil([&] { return !seatTaken(); }, 20.0));
    EXPECT_TRUE(diner.Agent()->enabled());
    // Then it goes on: walking to its next section, or skiing down to one in the valley.
    const eng::Vec3 eatenAt = diner.transform().position();
    EXPECT_TRUE(RunUntil([&] { return Distance(diner.transform().position(), eatenAt) > 1.0f; }, 10.0));
}

TEST_F(DefaultResortFurnitureTest, TheEntranceDoorIsOpenWhileClientsWalkThrough) {
    SectionBase& entrance = *sections->GetSectionByType(SectionType::ParkEntrance);
    auto* door = entrance.CurrentLevelObject->GetComponentInChildren<DoorCollider>();
    ASSERT_NE(door, nullptr);
    eng::SceneObject* open = door->gameObject().GetChild(1);
    // Child 1 is taken by index, so its name is checked in case the order of the children changes.
    ASSERT_EQ(open->name(), "DoorOpen");
    EXPECT_FALSE(open->activeSelf());
    bool openedForAClient = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Client and open door must be seen in the same step. No client is sent here; the test
            // waits for one that arrives by itself.
            openedForAClient |= door->AnyClientInsideCollider() && open->activeSelf();
            return openedForAClient;
        },
        240.0));
    ASSERT_TRUE(RunUntil([&] { return !door->AnyClientInsideCollider(); }, 60.0));
    // The run stops on the very step that finds the collider empty, so the door has to be shut by
    // then.
    EXPECT_FALSE(open->activeSelf());
}

TEST_F(DefaultResortFurnitureTest, AMassageClientUndressesLiesDownAndIsTakenOverByTheNewLevelObject) {
    auto& massages = Bought(SectionType::Massages);
    ProgressableObjective& old = *massages.ProgressableObjectives.at(0);
    // The stand's own staff; after the level object is replaced, a different animator under the
    // new stand is looked up.
    auto* masseur = old.gameObject().FindChild("Staff")->GetComponent<eng::Animator>();
    ClientAgent& client = SendTo(old, old.transform().position() + eng::Vec3(0, 0, 4));
    auto* clothes = client.GetComponentInChildren<ClientAgentClothes>(true);
    ASSERT_NE(clothes, nullptr);
    ASSERT_TRUE(RunUntil([&] { return old.IsProgressing(&client); }, 60.0));
    EXPECT_EQ(clothes->current, ClientAgentClothes::ClothesType::Naked) << "undressed in the cabin first";
    host->RunFor(0.5);
    EXPECT_FALSE(client.Agent()->enabled()) << "lying on the bed";
    EXPECT_TRUE(masseur->IsInState(0, "Massage"));

    // The profit milestone replaces the level object while the client lies on the old bed: the new
    // stand of the same index takes over (its masseur works on), once.
    while (sections->GetSectionByType(SectionType::Massages)->AsProfitable()->ProfitLevel < 10)
        ASSERT_TRUE(sections->UpgradeProfitsLevel(massages));
    ProgressableObjective& now = *massages.ProgressableObjectives.at(0);
    // Without a new stand the checks below would say nothing about the hand-over.
    ASSERT_NE(&now, &old);
    auto* extra = now.GetComponent<NewLevelObjectExtraActions>();
    ASSERT_NE(extra, nullptr);
    // The new stand keeps links to the old one and its client: the running service still belongs
    // to the old stand, which has to live on for now.
    EXPECT_EQ(extra->ProcessingObjective().Get(), &old);
    EXPECT_EQ(extra->Agent().Get(), &client);
    auto* newMasseur = now.gameObject().FindChild("Staff")->GetComponent<eng::Animator>();
    // One step lets the animator react; it may still be fading, so the next state counts as well
    // as the current one.
    host->Step();
    EXPECT_TRUE(newMasseur->IsInState(0, "Massage") || newMasseur->NextStateName(0) == "Massage");
    EXPECT_TRUE(old.GetComponent<InvokeExtraActionsOnNewLevelObject>()->IsInvoked());

    // At the end of the service the new masseur rests, and the client dresses where it undressed.
    ASSERT_TRUE(RunUntil([&] { return client.completedServices == 1; }, 60.0));
    host->RunFor(0.1);
    EXPECT_FALSE(extra->ProcessingObjective());
    EXPECT_TRUE(newMasseur->IsInState(0, "Idle") || newMasseur->NextStateName(0) == "Idle");
    ASSERT_TRUE(RunUntil([&] { return clothes->current == ClientAgentClothes::ClothesType::Base; }, 30.0));
    EXPECT_TRUE(client.Agent()->enabled());
}

TEST_F(DefaultResortFurnitureTest, TheRentalVisitCountsAndRentedSkisGoBackAtTheReturnCounter) {
    auto& rental = Bought(SectionType::SkiRental);
    ProgressableObjective& stand = *rental.ProgressableObjectives.at(0);
    ClientAgent& client = SendTo(stand, stand.transform().position() + eng::Vec3(0, 0, 4));
    // SendTo gives every client skis of its own; taking them away before the first step makes this
    // one a renter.
    client.HasOwnSkis = false;
    const eng::Ref<ClientAgent> alive(&client);
    ASSERT_TRUE(RunUntil([&] { return client.completedServices == 1; }, 60.0));
    EXPECT_TRUE(client.HasRentSkis);
    EXPECT_EQ(client.TravelledObjectivesCount, 1) << "a rental visit that gave skis counts";
    // The shown skis are read one step later, when the items have caught up with the client's
    // state.
    host->Step();
    const auto* items = client.GetComponentInChildren<AgentItems>(true);
    EXPECT_EQ(items->ShownSkis().placeType, AgentSkisItem::ItemPlaceType::InHands);
    EXPECT_EQ(items->ShownSkis().groupType, client.ItemGroupType);

    NonSectionUsableObjective* counter =
        sections->GetNonSectionUsableObjectiveByType(NonUsableObjectiveType::SkiRentalReturnBeforeExitFromPark);
    ASSERT_NE(counter, nullptr);
    // Whatever the client planned next is stopped and its target dropped, so that only the way
    // home is left to take it to the counter.
    client.StopAllRoutines();
    client.ResetProgressableTarget();
    client.GoHome();
    // The wait also ends if the client is gone, and the assertion after it then fails: it must
    // hand the skis back before leaving.
    ASSERT_TRUE(RunUntil([&] { return !alive || !client.HasRentSkis; }, 60.0));
    ASSERT_TRUE(alive);
    EXPECT_LT(Distance(client.transform().position(), counter->transform().position()), 2.0f) << "handed back at the counter";
}

TEST_F(DefaultResortFurnitureTest, FullToiletsTurnAnArrivingClientAwayUntilTheQueueLevelRises) {
    auto& toilets = Bought<SectionToiToi>(SectionType::ToiToi);
    ProgressableObjective& cabin = *toilets.ProgressableObjectives.at(0);  // one cabin in use
    ASSERT_EQ(toilets.QueueLevel, 1);
    const eng::Vec3 near = cabin.transform().position() + eng::Vec3(0, 0, 6);
    for (int i = 0; i < 2; ++i) SendTo(cabin, near + eng::Vec3(static_cast<float>(i), 0, 0));  // straight into the queue
    host->RunFor(0.5);
    // One in the cabin and one waiting fill queue level 1.
    ASSERT_EQ(cabin.ClientsCount(), 2);

    const long before = clients->turnedAway[SectionType::ToiToi];
    // Not through SendTo, which would skip the check that turns clients away.
    ClientAgent* late = clients->SpawnClient(near + eng::Vec3(-2, 0, 0), eng::kQuatIdentity, clients->Data().clientTemplates);
    late->HasOwnSkis = true;
    late->SetProgressableObjective(&cabin, false);  // through the check before the queue
    ASSERT_TRUE(RunUntil([&] { return clients->turnedAway[SectionType::ToiToi] > before; }, 20.0));
    EXPECT_FALSE(late->ProgressableTarget);
    EXPECT_FALSE(cabin.ContainsClientAgent(late));

    toilets.UpgradeQueueLevel();  // two may wait now
    ClientAgent* next = clients->SpawnClient(near + eng::Vec3(-2, 0, 0), eng::kQuatIdentity, clients->Data().clientTemplates);
    next->HasOwnSkis = true;
    next->SetProgressableObjective(&cabin, false);
    ASSERT_TRUE(RunUntil([&] { return cabin.ContainsClientAgent(next); }, 20.0));
    // The count rose by one in all, so the second arrival was not turned away on its way in.
    EXPECT_EQ(clients->turnedAway[SectionType::ToiToi], before + 1);
}

TEST_F(DefaultResortFurnitureTest, ClientsWearPaletteColoursDrawTheirSkisLookAndCarryItems) {
    std::set<std::string> colours, skis;
    const auto palette = clients->Data().texturePalette;
    for (int i = 0; i < 12; ++i) {
        ClientAgent* c = clients->SpawnClient({static_cast<float>(i), 0, -24}, eng::kQuatIdentity, clients->Data().clientTemplates);
        c->Set(true);
        host->Step();  // the clothes colour themselves when they start
        const eng::SceneObject* outfit = c->gameObject().FindDescendant("Outfit");
        ASSERT_NE(outfit, nullptr);
        const std::string* tex = outfit->GetComponent<eng::Renderer>()->GetTexture("_BaseMap");
        ASSERT_NE(tex, nullptr);
        EXPECT_NE(std::find(palette.begin(), palette.end(), *tex), palette.end());
        colours.insert(*tex);
        const auto* look = c->GetComponentInChildren<SkisAndSnowboardMeshReplaceComponent>(true);
        const std::string chosen = look->RandomSkisMesh;
        skis.insert(chosen);
        EXPECT_NE(std::find(look->randomSkisArray.begin(), look->randomSkisArray.end(), chosen), look->randomSkisArray.end());
        c->Set(true);
        EXPECT_EQ(look->RandomSkisMesh, chosen) << "the look is drawn once";
        if (i == 0) {
            // Every kind the visits hand out is carried; one they never hand out is not.
            const AgentItems* items = c->ClientAgentItems();
            ASSERT_NE(items, nullptr);
            for (auto type : {AgentItem::ItemType::Cup, AgentItem::ItemType::ShopGloves, AgentItem::ItemType::RestaurantTray}) {
                c->SetCurrentActiveItem(type);
                EXPECT_EQ(items->ShownItem(), type);
            }
            // The tray from the last round was showing, so None proves that asking for a missing
            // kind also hides what was there.
            c->SetCurrentActiveItem(AgentItem::ItemType::ToyBear);
            EXPECT_EQ(items->ShownItem(), AgentItem::ItemType::None);
            EXPECT_EQ(items->ShownSkis().placeType, AgentSkisItem::ItemPlaceType::InHands) << "own skis, in the hands";
        }
    }
    // Sets drop repeats, so these are counts of distinct draws among the 12 clients: at least 3
    // colours and 2 meshes.
    EXPECT_GT(colours.size(), 2u);
    EXPECT_GT(skis.size(), 1u);
}

TEST_F(DefaultResortFurnitureTest, WithoutALiftGateOrAReturnCounterTheClientGoesHome) {
    // No usable gate: a client sent to the lift leaves instead of going elsewhere.
    SectionBase& lift = *sections->GetSectionByType(SectionType::DefaultSnowLift);
    for (const auto& gate : lift.AsProgressable()->ProgressableObjectives) gate->gameObject().SetActive(false);
    auto* next = lift.CurrentLevelObject->GetComponentInChildren<GoToNextTargetOrExit>(true);
    // The action takes the client as an argument, so one from another section's level object
    // serves as well when the lift has none.
    if (!next) next = sections->GetSectionByType(SectionType::Automat)->CurrentLevelObject->GetComponentInChildren<GoToNextTargetOrExit>(true);
    ASSERT_NE(next, nullptr);
    NonSectionUsableObjective* exit = sections->GetNonSectionUsableObjectiveByType(NonUsableObjectiveType::ExitFromPark);
    ASSERT_NE(exit, nullptr);
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant == 0 ? "lift without gate" : "no return counter");
        ClientAgent* c = clients->SpawnClient({0, 0, -24}, eng::kQuatIdentity, clients->Data().clientTemplates);
        c->HasOwnSkis = true;  // not set up: no first step, no previous section
        const eng::Ref<ClientAgent> alive(c);
        if (variant == 0) {
            c->StartRoutine(next->Run(*c));  // no previous target: the first choice is the lift
        } else {
            // Destroy takes effect during a later step, so the game is stepped before the rental
            // is bought and its action looks for the counter.
            host->world().Destroy(
                sections->GetNonSectionUsableObjectiveByType(NonUsableObjectiveType::SkiRentalReturnBeforeGoToSkiRental)->gameObject());
            host->Step();
            auto& rental = Bought(SectionType::SkiRental);
            auto* returnFirst = rental.CurrentLevelObject->GetComponentInChildren<UseSkiRentalReturnObjectiveAction>(true);
            ASSERT_NE(returnFirst, nullptr);
            c->StartRoutine(returnFirst->Run(*c));
        }
        // Alive here first, so the wait below can only end by the client leaving, not by one that
        // was lost at the start.
        ASSERT_TRUE(alive);
        EXPECT_FALSE(c->ProgressableTarget);
        ASSERT_TRUE(RunUntil([&] { return !alive; }, 120.0)) << "it walked out";
    }
}

}  // namespace
