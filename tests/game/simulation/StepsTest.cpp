/*
 * Runs single behaviour steps as routines on a client and checks what they leave behind: targets,
 * seats, clothes, shown items, particles and the time taken. A test creates a step on an object of
 * its own, sets its fields, starts it on the client and moves the world on by a fixed time or
 * until the routine ends. Starting a step already runs it up to its first wait, so some effects
 * are checked before any frame has passed. Where several cases share one world, each case destroys
 * its clients and resets the counters or lists it reuses, so that the next one starts clean.
 */
#include <gtest/gtest.h>

#include <functional>

#include "StepsFixture.h"
#include "game/economy/SectionToiToi.h"
#include "game/simulation/ClientSteps.h"
#include "game/simulation/NonSectionUsableObjective.h"
#include "game/simulation/ServiceSteps.h"

using namespace slopeside;
using namespace steps_test;

namespace {

class StepsTest : public economy_test::EconomyTest {
protected:
    // The routine belongs to the client, while its body works on the step by reference, so both
    // must stay alive until it ends. The handle is what tells later whether it is still running
    // and what stops it.
    eng::RoutineHandle Start(BehaviourAction& step, ClientAgent& client) {
        return client.StartRoutine(step.GetActionEnumerator(client));
    }
    // Each call makes a new object owned by the world, so the reference stays valid for the rest
    // of the test and two steps of the same type do not share fields.
    template <class T> T& Step() { return world.CreateObject("Step").AddComponent<T>(); }
    void Run(double seconds) { world.RunFor(seconds); }
};

// ----------------------------------------------------------------------------- the toilets

TEST_F(StepsTest, ToiletsSendClientsHomeWhenMoreAreListedThanTheQueueLevel) {
    auto& curve = cat.Add<UpgradeToiToiProcessingData>();
    curve.baseProcessingTime = 30;
    BonusData b;
    b.level = 1;
    b.sceneTemplates = {cat.Template("Toilets", 1)};
    curve.bonusDatas.push_back(b);
    auto& toilets = AddSection<SectionToiToi>(cat.Section(SectionType::ToiToi, {&curve, &cat.Stands(1)}, true));
    // Every exit gets its own counting step, so the exit a client was sent to can be read from the
    // counters.
    std::map<NonUsableObjectiveType, CountingStep*> exits;
    for (auto type : {NonUsableObjectiveType::ExitFromPark, NonUsableObjectiveType::SkiRentalReturnBeforeExitFromPark,
                      NonUsableObjectiveType::VipExit}) {
        auto& o = world.CreateObject("Exit");
        auto& place = o.AddComponent<NonSectionUsableObjective>();
        place.type = type;
        exits[type] = &o.AddComponent<CountingStep>();
        place.useActions = {exits[type]};
    }
    Load();
    // The limit itself is still accepted: with 3 clients listed a newcomer joins, with 4 it is
    // sent away. The newcomer is not part of the count.
    toilets.QueueLevel = 3;
    ProgressableObjective* point = toilets.ProgressableObjectives.at(0).Get();
    auto& check = world.CreateObject("Line").AddComponent<GoToToiToiAndCheckQueueOccupacy>();
    auto& angry = world.CreateObject("Angry").AddComponent<PlayClientAgentParticlesAction>();
    angry.type = ClientAgentParticles::Angry;
    auto& happy = world.CreateObject("Happy").AddComponent<PlayClientAgentParticlesAction>();
    happy.type = ClientAgentParticles::Happy;
    check.playClientAgentParticlesAngry = &angry;
    check.playClientAgentParticlesHappy = &happy;
    // With this action set, the point is only the client's potential target until the check has
    // decided; joining the queue is the check's work.
    point->ActionBeforeGoToQueue = &check;

    struct Case {
        int listed;
        bool vip, rented;
        NonUsableObjectiveType exit;  // None: joins the queue
    };
    // The last row has both flags set and shows their order: being a VIP decides the exit before
    // the rented skis do.
    const Case cases[] = {
        {3, false, false, NonUsableObjectiveType::None},
        {4, false, false, NonUsableObjectiveType::ExitFromPark},
        {4, false, true, NonUsableObjectiveType::SkiRentalReturnBeforeExitFromPark},
        {5, true, true, NonUsableObjectiveType::VipExit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listed << " listed, vip " << c.vip << ", rented " << c.rented);
        std::vector<eng::SceneObject*> others;
        for (int i = 0; i < c.listed; ++i) {
            auto& o = world.CreateObject("Other");
            // These clients only fill the list, so they need nothing beyond the agent component.
            point->AddClient(&o.AddComponent<ClientAgent>());
            others.push_back(&o);
        }
        // The exits are shared by all cases, so their counters start again from zero here.
        for (auto& [type, step] : exits) step->runs = 0;
        TestClient client = MakeClient(world);
        client.agent->IsVipClient = c.vip;
        client.agent->HasRentSkis = c.rented;
        client.agent->SetProgressableObjective(point, false);
        EXPECT_EQ(client.agent->ProgressableTarget.Get(), nullptr);  // not before the check
        Run(0.1);  // still turning to the cabin
        EXPECT_EQ(client.agent->PotentialProgressableTarget.Get(), point);
        EXPECT_EQ(client.agent->ProgressableTarget.Get(), nullptr);
        // Together with the 0.1 s above this makes 2 s, enough for the turn, the decision and the
        // particles.
        Run(1.9);
        if (c.exit == NonUsableObjectiveType::None) {
            EXPECT_EQ(client.agent->ProgressableTarget.Get(), point);
            EXPECT_TRUE(point->ContainsClientAgent(client.agent));
            EXPECT_EQ(client.Played(ClientAgentParticles::Happy), 1);
            EXPECT_EQ(client.Played(ClientAgentParticles::Angry), 0);
        } else {
            // A client sent away must be gone from both sides: it has no target, and the point
            // does not list it.
            EXPECT_EQ(client.agent->ProgressableTarget.Get(), nullptr);
            EXPECT_FALSE(point->ContainsClientAgent(client.agent));
            EXPECT_EQ(client.Played(ClientAgentParticles::Angry), 1);
            EXPECT_EQ(client.Played(ClientAgentParticles::Happy), 0);
        }
        // For a client that joined, no key equals None, so all three counters must be zero. For
        // one sent away, exactly one exit has run, and only once.
        for (auto& [type, step] : exits) EXPECT_EQ(step->runs, type == c.exit ? 1 : 0) << static_cast<int>(type);
        // The client in the cabin and the listed ones go; the next case starts empty.
        for (const auto& a : eng::PooledVector<eng::Ref<ClientAgent>>(point->GetClients())) point->RemoveClient(a.Get());
        point->CurrentAgent.Reset();
        for (eng::SceneObject* o : others) world.Destroy(*o);
        world.Destroy(client.agent->gameObject());
        world.Step(1.0f / 60.0f);
    }
}

// --------------------------------------------------------------------------- the restaurant

struct Table {
    // The tray fields are overwritten for every seat built, so on a table with several seats they
    // belong to the last one.
    RestaurantTable* table = nullptr;
    eng::SceneObject* tray = nullptr;
    PartialItems* trayParts = nullptr;
};

// Seats stand one unit apart along x. Each has a place to stand at z = 1 and a place to sit at z =
// 2, half a unit higher, with a tray of its own.
Table MakeTable(eng::World& world, int seats) {
    Table t;
    auto& o = world.CreateObject("Table");
    t.table = &o.AddComponent<RestaurantTable>();
    for (int i = 0; i < seats; ++i) {
        RestaurantTable::Point p;
        auto& stand = o.CreateChild("Stand");
        stand.transform().SetLocalPosition({static_cast<float>(i), 0, 1});
        auto& sit = o.CreateChild("Sit");
        sit.transform().SetLocalPosition({static_cast<float>(i), 0.5f, 2});
        auto& tray = o.CreateChild("TableTray");
        auto& parts = tray.AddComponent<PartialItems>();
        for (int g = 0; g < 2; ++g) {
            PartialItems::PartialItem item;
            // Gives the values 1 and 2, the same ones MakeClient gives the dishes on the carried
            // tray, so that the dishes of the two trays can be matched by group.
            item.type = static_cast<PartialItemGroup>(g + 1);
            item.itemObject = {&tray.CreateChild("Dish")};
            parts.partialItems.push_back(item);
        }
        // Hidden from the start, so the tray can only appear because a client uses the seat.
        tray.SetActive(false);
        p.destinationTransform = &stand;
        p.sitTransform = &sit;
        p.tableTray = &parts;
        t.table->points.push_back(p);
        t.tray = &tray;
        t.trayParts = &parts;
    }
    return t;
}

TEST_F(StepsTest, RestaurantSeatIsHeldWhileEatingAndFreedHoweverTheStepEnds) {
    // One seat is enough to make the table full, which the second client below depends on.
    Table t = MakeTable(world, 1);
    auto& eat = Step<UseRestaurantTableAction>();
    eat.restaurantTables = {t.table};
    eat.animatorStateName = "Eat";
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped while eating" : "eats to the end");
        TestClient c = MakeClient(world);
        c.agent->SetCurrentActiveItem(AgentItem::ItemType::RestaurantTray);
        // The two dishes now differ, so copying the state of the carried tray can be told apart
        // from showing a full one.
        c.dishes[0]->SetActive(false);  // the first course is eaten
        const eng::RoutineHandle h = Start(eat, *c.agent);
        // Lands in the middle of the meal, as the Eat state alone lasts 2 s.
        Run(1.0);
        EXPECT_TRUE(t.table->points[0].IsBusy);
        EXPECT_FALSE(t.table->HasFreeAnyPlace());
        // A full table gives a null point, so a caller has to be ready for that.
        EXPECT_EQ(t.table->GetRandomFreePoint(), nullptr);
        EXPECT_TRUE(c.animator->IsInState(0, "Eat"));
        EXPECT_FALSE(c.tray->gameObject().activeSelf());
        // Layer 1 is the carry layer. Its weight is taken away along with the tray, so the
        // carrying pose does not lie over the eating one.
        EXPECT_EQ(c.animator->GetLayerWeight(1), 0.0f);
        // The table shows the tray as the client carried it.
        EXPECT_TRUE(t.tray->activeSelf());
        // While in use the tray is detached from the table; it becomes the table's child again
        // when the seat is freed.
        EXPECT_EQ(t.tray->parent(), nullptr);
        EXPECT_FALSE(t.trayParts->partialItems[0].itemObject[0]->activeSelf());
        EXPECT_TRUE(t.trayParts->partialItems[1].itemObject[0]->activeSelf());
        // A second client finds no seat and skips eating.
        TestClient other = MakeClient(world, "Client2");
        // The step ends almost at once rather than waiting for the seat to become free.
        EXPECT_LT(RunUntilDone(world, *other.agent, Start(eat, *other.agent)), 0.1);
        // A stopped routine never reaches the code after its current wait, so freeing the seat
        // must not depend on that code. When it runs on, about 1.5 s remain after the first
        // second: some 2.5 s in all, half a second more than the Eat state.
        if (stopped) c.agent->StopRoutine(h);
        else EXPECT_NEAR(RunUntilDone(world, *c.agent, h), 1.5, 0.2);
        EXPECT_FALSE(c.agent->IsRoutineRunning(h));
        EXPECT_FALSE(t.table->points[0].IsBusy);
        EXPECT_FALSE(t.tray->activeSelf());
        EXPECT_EQ(t.tray->parent(), &t.table->gameObject());
        // Only a client that finished eating gets its tray back in its hands; after a stop it
        // stays hidden.
        EXPECT_EQ(c.tray->gameObject().activeSelf(), !stopped);
        world.Destroy(c.agent->gameObject());
        world.Destroy(other.agent->gameObject());
        world.Step(1.0f / 60.0f);
    }
}

// ------------------------------------------------------------------------------ animations

TEST_F(StepsTest, AnimationStepsWaitForTheirAuthoredStates) {
    struct Case {
        const char* what;
        // A function rather than a ready step, so that each step is created only when its own case
        // runs.
        std::function<BehaviourAction&()> make;
        double seconds;  // until the step ends
    };
    // The return type is written out because a deduced one would drop the reference and return the
    // step by value, not the object that lives in the world.
    auto play = [this](const char* state, bool wait) -> BehaviourAction& {
        auto& s = Step<PlayClientAgentAnimatorStateAction>();
        s.animatorStateName = state;
        s.waitForFinish = wait;
        return s;
    };
    auto item = [this](const char* state, bool wait) -> BehaviourAction& {
        auto& s = Step<ActivateClientAgentItemAction>();
        s.itemType = AgentItem::ItemType::Cup;
        s.animatorStateName = state;
        s.waitForFinishAnimation = wait;
        return s;
    };
    auto dress = [this](float delay) -> BehaviourAction& {
        auto& s = Step<ClientAgentDressUpAction>();
        s.animatorStateName = "Wave";
        s.changeDelay = delay;
        return s;
    };
    // The cross-fade may shift the end of a state, so it is part of the tolerance below.
    const float fade = settings.animatorCrossFadeDuration;
    // The times follow from the state lengths in MakeClient: Wave 1.5 s, Spin 0.5 s for one round,
    // Pose 1 s. A name the animator does not know ends the step at once instead of blocking it.
    // Dressing lasts as long as the later of the state and the change: 1.5 s with a delay of 0.5,
    // but 2 s with a delay of 2.
    const Case cases[] = {
        {"state that leads on", [&]() -> BehaviourAction& { return play("Wave", true); }, 1.5},
        {"without waiting", [&]() -> BehaviourAction& { return play("Wave", false); }, 0.0},
        {"looping state, once", [&]() -> BehaviourAction& { return play("Spin", true); }, 0.5},
        {"state holding its pose", [&]() -> BehaviourAction& { return play("Pose", true); }, 1.0},
        {"unknown state", [&]() -> BehaviourAction& { return play("Nope", true); }, 0.0},
        {"item around a state", [&]() -> BehaviourAction& { return item("Wave", true); }, 1.5},
        {"item without a state", [&]() -> BehaviourAction& { return item("", true); }, 0.0},
        {"dressing", [&]() -> BehaviourAction& { return dress(0.5f); }, 1.5},
        // The state is over before the change: the step ends with the change.
        {"dressing, late change", [&]() -> BehaviourAction& { return dress(2.0f); }, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestClient client = MakeClient(world);
        // Gives the new client one frame of its own, which is not counted in the step's time.
        world.Step(1.0f / 60.0f);
        BehaviourAction& step = c.make();
        // Start is evaluated as an argument, before RunUntilDone notes the time, but no frame
        // passes in between, so the result covers the whole step.
        const double took = RunUntilDone(world, *client.agent, Start(step, *client.agent));
        EXPECT_NEAR(took, c.seconds, fade + 0.1);
        world.Destroy(client.agent->gameObject());
        world.Step(1.0f / 60.0f);
    }
}

TEST_F(StepsTest, DressingChangesClothesAfterTheDelayAndUndressingRemembersThePlace) {
    TestClient c = MakeClient(world);
    // Puts the client in its base clothes first, so that the later change is visible in both sets.
    c.clothes->SetCurrentClothesType(ClientAgentClothes::ClothesType::Base);
    auto& undress = Step<ClientAgentUndressAction>();
    undress.animatorStateName = "Wave";
    undress.changeDelay = 0.5f;
    Start(undress, *c.agent);
    // Set as soon as the step starts, before any frame: the remembered place is the undressing
    // step's own object.
    EXPECT_EQ(c.agent->TemporaryLocator.Get(), &undress.gameObject());
    // Checks at 0.4 s and then at 0.6 s enclose the 0.5 s delay, while the Wave state runs on to
    // 1.5 s. The clothes thus change during the animation, not at its end.
    Run(0.4);
    EXPECT_TRUE(c.clothes->baseClothes[0]->activeSelf());
    EXPECT_EQ(c.Played(ClientAgentParticles::ClothesParticles), 0);
    Run(0.2);
    EXPECT_FALSE(c.clothes->baseClothes[0]->activeSelf());
    EXPECT_TRUE(c.clothes->naked[0]->activeSelf());
    EXPECT_EQ(c.Played(ClientAgentParticles::ClothesParticles), 1);
}

// -------------------------------------------------------------------------------- items

TEST_F(StepsTest, ItemStepsShowAndHideItemsAroundTheirAnimation) {
    struct Case {
        bool after, hide;
        bool shownDuring, shownAfter;
    };
    // Without the first flag the cup shows from the start of the animation, with it only from the
    // end; the second flag decides whether the cup is still there afterwards.
    const Case cases[] = {
        {false, true, true, false},
        {false, false, true, true},
        {true, false, false, true},
        {true, true, false, false},  // shown and hidden at once at the end
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "after " << k.after << ", hide " << k.hide);
        TestClient c = MakeClient(world);
        // The client starts with the tray in hand, so the cup has something to replace.
        c.agent->SetCurrentActiveItem(AgentItem::ItemType::RestaurantTray);
        auto& s = Step<ActivateClientAgentItemAction>();
        s.itemType = AgentItem::ItemType::Cup;
        s.animatorStateName = "Wave";
        s.activateItemAfterAnimation = k.after;
        s.hideAfterAnimation = k.hide;
        const eng::RoutineHandle h = Start(s, *c.agent);
        // A third of the way through the 1.5 s Wave state.
        Run(0.5);
        EXPECT_EQ(c.cup->gameObject().activeSelf(), k.shownDuring);
        // Only one of the two items shows at a time: the tray stays until the cup takes its place.
        EXPECT_EQ(c.tray->gameObject().activeSelf(), !k.shownDuring);
        RunUntilDone(world, *c.agent, h);
        EXPECT_EQ(c.cup->gameObject().activeSelf(), k.shownAfter);
        // The tray is gone in every case, even when the cup is shown and hidden at the same
        // moment: activating the cup puts the tray away, and hiding the cup does not bring it
        // back.
        EXPECT_FALSE(c.tray->gameObject().activeSelf());
        world.Destroy(c.agent->gameObject());
        world.Step(1.0f / 60.0f);
    }
}

TEST_F(StepsTest, PartialAndSkisItemSteps) {
    TestClient c = MakeClient(world);
    auto& group2 = Step<ActivateClientAgentPartialItemAction>();
    group2.itemType = AgentItem::ItemType::RestaurantTray;
    group2.partialItemGroup = PartialItemGroup::Group2;
    // The group keeps its default, which matches neither dish, so running this step empties the
    // tray.
    auto& none = Step<ActivateClientAgentPartialItemAction>();
    none.itemType = AgentItem::ItemType::RestaurantTray;
    RunUntilDone(world, *c.agent, Start(none, *c.agent));
    EXPECT_FALSE(c.dishes[0]->activeSelf());
    EXPECT_FALSE(c.dishes[1]->activeSelf());
    // Runs on the emptied tray, so the step has to switch the second dish on and not merely switch
    // the first one off.
    RunUntilDone(world, *c.agent, Start(group2, *c.agent));
    EXPECT_FALSE(c.dishes[0]->activeSelf());
    EXPECT_TRUE(c.dishes[1]->activeSelf());

    auto& onLegs = Step<ActivateClientAgentSkisItemAction>();
    onLegs.itemType = AgentSkisItem::ItemPlaceType::OnLegs;
    onLegs.checkHasSkisCondition = true;
    // Lists the visible models out of the four MakeClient adds, one for each pair of place and
    // kind.
    const auto shown = [&] {
        std::vector<std::pair<AgentSkisItem::ItemPlaceType, AgentSkisItem::ItemGroupType>> out;
        for (const auto& s : c.items->skisItems)
            if (s->gameObject().activeSelf()) out.emplace_back(s->type, s->groupType);
        return out;
    };
    c.agent->ItemGroupType = AgentSkisItem::ItemGroupType::Snowboard;
    // Hides the ski models first, so whatever shows later was put there by the step.
    c.agent->SetCurrentActiveItemPlace(AgentSkisItem::ItemPlaceType::None);
    RunUntilDone(world, *c.agent, Start(onLegs, *c.agent));
    EXPECT_TRUE(shown().empty());  // neither own nor rented equipment
    // Rented equipment alone satisfies the condition. The place then comes from the step and the
    // kind from the client, which leaves exactly one of the four models visible.
    c.agent->HasRentSkis = true;
    RunUntilDone(world, *c.agent, Start(onLegs, *c.agent));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], std::make_pair(AgentSkisItem::ItemPlaceType::OnLegs, AgentSkisItem::ItemGroupType::Snowboard));
}

TEST_F(StepsTest, ParticleChanceAndOtherAnimatorSpeed) {
    TestClient c = MakeClient(world);
    auto& never = Step<PlayClientAgentParticlesAction>();
    never.type = ClientAgentParticles::Hearth;
    // Fifty starts at a chance of zero must not play once; a comparison that let the edge value
    // through would have many tries to show itself.
    never.chance = 0.0f;
    auto& always = Step<PlayClientAgentRandomParticlesAction>();
    // With a single type in the list the random pick has only one outcome.
    always.types = {ClientAgentParticles::Cool};
    for (int i = 0; i < 50; ++i) {
        Start(never, *c.agent);
        Start(always, *c.agent);
    }
    Run(0.2);
    EXPECT_EQ(c.Played(ClientAgentParticles::Hearth), 0);
    EXPECT_EQ(c.Played(ClientAgentParticles::Cool), 1);  // playing a playing system changes nothing

    auto& point = world.CreateObject("Machine").AddComponent<ProgressableObjective>();
    point.ProgressMaxValue = 10.0f;
    auto& other = Step<PlayOtherAnimatorStateAction>();
    other.animator = c.animator;
    other.stateName = "Spin";
    other.progressable = &point;
    // The multiplier is the states' total time divided by the point's maximum: 5 / 10 = 0.5, so
    // states worth 5 s are stretched over a progress of 10.
    other.statesTotalTime = 5.0f;
    Start(other, *c.agent);
    EXPECT_FLOAT_EQ(c.animator->GetFloat(PlayOtherAnimatorStateAction::MultiplierParameter), 0.5f);
    // A total of zero would give a multiplier of 0 and freeze the animator, so the step falls back
    // to normal speed.
    other.statesTotalTime = 0.0f;
    EXPECT_FLOAT_EQ(other.Multiplier(), 1.0f);
}

TEST_F(StepsTest, RandomLocatorsVisitsOneToMaxPlacesAndRunsTheirSteps) {
    TestClient c = MakeClient(world);
    std::vector<CountingStep*> racks;
    auto& visit = Step<GoToAndUseRandomItemFromLocatorAction>();
    // More visits than there are racks: a total of 3 with two racks means that a rack can be
    // visited more than once in a run.
    visit.maxRandomPlacesCount = 3;
    for (int i = 0; i < 2; ++i) {
        auto& r = world.CreateObject("Rack").AddComponent<CountingStep>();
        racks.push_back(&r);
        visit.locatorsWithBehaviours.emplace_back(&r);
    }
    std::set<int> totals;
    // If the three totals are equally likely, a given one stays away for all 40 runs with a chance
    // of (2/3)^40, less than one in ten million.
    for (int run = 0; run < 40; ++run) {
        // The counters grow through the whole test, so a run's visits are the difference from the
        // value before it.
        const int before = racks[0]->runs + racks[1]->runs;
        RunUntilDone(world, *c.agent, Start(visit, *c.agent));
        totals.insert(racks[0]->runs + racks[1]->runs - before);
    }
    EXPECT_EQ(totals, (std::set<int>{1, 2, 3}));
}

// ----------------------------------------------------------------------- the return counter

TEST_F(StepsTest, AClientAtTheReturnCounterGoesOnTheFrameAfterTheCounterIsDone) {
    // The client sleeps while the counter works; it carries on the frame after the counter's
    // steps end (its own turn in that frame has passed), as a look every frame would, and a
    // counter with no steps lets it go the next frame.
    auto& counterObject = world.CreateObject("Counter");
    auto& counter = counterObject.AddComponent<NonSectionUsableObjective>();
    counter.type = NonUsableObjectiveType::SkiRentalReturnBeforeGoToSkiRental;
    Load();
    auto& returnFirst = Step<UseSkiRentalReturnObjectiveAction>();
    // The expected frames are always the counter's steps plus one: 0 gives 1, 1 gives 2 and 3
    // gives 4.
    struct Case {
        int counterSteps;  // each takes a frame
        int framesToGo;
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{3, 4}}) {
        SCOPED_TRACE(c.counterSteps);
        std::vector<CountingStep*> made;
        // The counter is shared by the cases and still lists the steps destroyed at the end of the
        // previous one, so the list is emptied before new steps go in.
        counter.useActions.clear();
        for (int i = 0; i < c.counterSteps; ++i) {
            made.push_back(&world.CreateObject("CounterStep").AddComponent<CountingStep>());
            counter.useActions.emplace_back(made.back());
        }
        ClientAgent& client = Client();
        // Gives the client rented skis, so that it has something to hand in at the counter.
        client.HasRentSkis = true;
        const eng::RoutineHandle h = Start(returnFirst, client);
        int frames = 0;
        // The limit of 20 frames keeps a client that never wakes from hanging the test; the count
        // then fails the comparison below.
        while (client.IsRoutineRunning(h) && frames < 20) {
            world.Step(1.0f / 60.0f);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToGo);
        // The counter's steps must have run once each, so the client did not get away by skipping
        // them.
        for (CountingStep* s : made) EXPECT_EQ(s->runs, 1);
        // Removed at once rather than through a world step, so no extra frame runs between two
        // cases.
        world.DestroyImmediate(client.gameObject());
        for (CountingStep* s : made) world.DestroyImmediate(s->gameObject());
    }
}

}  // namespace
