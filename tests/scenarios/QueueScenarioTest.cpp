// Clients queueing at the service points of a small resort: who is served next, where everyone
// stands, giving up a long queue, level objects replaced under a queue, and the way home.
//
//   bar (-12,0,0)          entrance (0,0,0)          automat (12,0,0)
//                exit (0,0,-20)  ski return (10,0,-16)
//   car spawner (-25,0,-24) ──> parking slot (-15,0,-24) ──> destroy point (25,0,-24)
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "game/GameHost.h"
#include "game/economy/Parking.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionUniversal.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"
#include "game/simulation/CarAgent.h"
#include "game/simulation/CarSpawner.h"
#include "game/simulation/CarsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/ProgressableObjective.h"

using namespace slopeside;

namespace {

constexpr float kSpacing = 0.6f;  // clientsQueueSpacing of the fixture; 3 clients per row

float Flat(const eng::Vec3& a, const eng::Vec3& b) { return glm::length(eng::Vec3(a.x - b.x, 0.0f, a.z - b.z)); }

class QueueScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventsController::ClearForTesting();
        LaunchOptions o;
        o.contentDir = testing_support::SourceDir() / "tests/scenarios/fixtures/queues";
        o.dataDir = dir.path();
        o.seed = 3;
        host = std::make_unique<GameHost>(o);
        host->RunFor(2.0);
        sections = SectionsController::Instance();
        clients = ClientsController::Instance();
        wallet = GameController::Instance();
        ASSERT_TRUE(sections && clients && wallet && eng::NavMesh::Active());
        automat = sections->GetSectionByType<SectionUniversal>(SectionType::Automat);
        ASSERT_TRUE(automat && automat->IsBought);
    }
    void TearDown() override {
        host.reset();
        EventsController::ClearForTesting();
    }

    ClientAgent* Client(eng::Vec3 at) {
        ClientAgent* c = clients->SpawnClient(at, eng::kQuatIdentity, clients->Data().clientTemplates);
        c->Set(true);
        return c;
    }
    // A client that skips the entrance and heads straight for `point`.
    ClientAgent* ClientFor(ProgressableObjective* point, eng::Vec3 at) {
        ClientAgent* c = Client(at);
        c->SetProgressableObjective(point, false);
        return c;
    }
    ProgressableObjective* Stand(SectionType type, int index) {
        return sections->GetSectionByType(type)
            ->AsProgressable()
            ->ProgressableObjectives.at(static_cast<size_t>(index))
            .Get();
    }
    static SectionType TypeOf(ProgressableObjective* p) {
        return p ? p->ParentSectionBase()->Type() : SectionType::None;
    }

    // What every frame must hold: lists keep living clients only, each client in one list at
    // most, and only in the list of the point it targets.
    std::string ListsProblem() const {
        std::map<const ClientAgent*, int> seen;
        for (ProgressableObjective* p : host->world().FindAll<ProgressableObjective>(true)) {
            for (const auto& c : p->GetClients()) {
                const std::string at = p->ParentSectionBase()->name() + "/" + p->gameObject().name();
                if (!c) return "a list keeps a removed client at " + at;
                if (++seen[c.Get()] > 1) return "a client is listed twice, again at " + at;
                if (c->ProgressableTarget.Get() != p)
                    return "a client is listed at " + at + " which it no longer targets";
            }
        }
        return {};
    }
    // Steps frames, checking the lists after each, until `done` holds or the time is up.
    template <class F>
    bool RunUntil(F done, double seconds) {
        for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Run(double seconds) {
        RunUntil([] { return false; }, seconds);
    }
    void Step() {
        host->Step();
        for (Seen& s : lastSeen)
            if (s.ref) s.at = s.ref->transform().position();
        if (const std::string p = ListsProblem(); !p.empty() && listsProblem.empty()) {
            listsProblem = p;
            ADD_FAILURE() << p << " (at " << eng::Time::time() << " s)";
        }
    }
    // Remembers where the client was last seen alive.
    void Track(ClientAgent* c) { lastSeen.push_back({c, eng::Ref<ClientAgent>(c), c->transform().position()}); }
    eng::Vec3 LastSeen(const ClientAgent* c) const {
        for (const Seen& s : lastSeen)
            if (s.id == c) return s.at;
        return eng::Vec3(0.0f);
    }
    bool Alive(const ClientAgent* c) const {
        for (const auto& a : clients->Agents())
            if (a.Get() == c) return true;
        return false;
    }
    double Earned(SectionType type) { return clients->services[type].earned; }
    long Served(SectionType type) { return clients->services[type].served; }

    testing_support::TempDir dir;
    std::unique_ptr<GameHost> host;
    SectionsController* sections = nullptr;
    ClientsController* clients = nullptr;
    GameController* wallet = nullptr;
    SectionUniversal* automat = nullptr;
    struct Seen {
        const ClientAgent* id;
        eng::Ref<ClientAgent> ref;
        eng::Vec3 at;
    };
    std::vector<Seen> lastSeen;
    std::string listsProblem;
};

TEST_F(QueueScenarioTest, ClientsLineUpInArrivalOrderAreServedInTurnAndMoveUp) {
    ProgressableObjective* stand = Stand(SectionType::Automat, 0);
    const eng::Vec3 head = stand->QueueLocator()->transform().position();  // (11, 0, -1)

    // Places: along the locator's back in row 0; every later row one unit further right, from
    // the back towards the locator.
    const struct {
        int index;
        eng::Vec3 place;
    } places[] = {{0, head},
                  {2, head + eng::Vec3(0, 0, -2 * kSpacing)},
                  {3, head + eng::Vec3(1, 0, -2 * kSpacing)},
                  {5, head + eng::Vec3(1, 0, 0)},
                  {6, head + eng::Vec3(2, 0, -2 * kSpacing)}};
    for (const auto& p : places) EXPECT_LT(glm::length(stand->GetQueuePosition(p.index) - p.place), 1e-4f) << p.index;

    // Joined in this order, but nearer clients arrive first: 1, 3, 0, 4, 2.
    const float distance[] = {6.5f, 1.5f, 11.5f, 4.0f, 9.0f};
    std::vector<ClientAgent*> c;
    for (int i = 0; i < 5; ++i)
        c.push_back(ClientFor(stand, head + eng::Vec3(i % 2 ? 0.4f : -0.4f, 0, -2.0f - distance[i])));
    const std::vector<ClientAgent*> byArrival = {c[1], c[3], c[0], c[4], c[2]};

    std::vector<ClientAgent*> servedOrder;
    auto noteServed = [&] {
        ClientAgent* now = stand->CurrentAgent.Get();
        if (now && (servedOrder.empty() || servedOrder.back() != now)) servedOrder.push_back(now);
    };
    ASSERT_TRUE(RunUntil(
        [&] {
            noteServed();
            for (ClientAgent* x : c)
                if (!x->WaitsInQueue()) return false;
            return true;
        },
        5.0));
    Run(1.0);  // everyone walks to its place
    noteServed();
    ASSERT_EQ(servedOrder, std::vector<ClientAgent*>{c[1]});
    EXPECT_TRUE(stand->IsProgressing(c[1]));
    // The client being served counts: the first one waiting stands at place 1.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(stand->GetQueueIndexByArrivalTimeAndDistance(byArrival[static_cast<size_t>(i)]), i);
        if (i > 0) {
            EXPECT_LT(Flat(byArrival[static_cast<size_t>(i)]->transform().position(), stand->GetQueuePosition(i)),
                      0.35f)
                << i;
        }
    }

    // The served client pays once and leaves its place (if it comes back, it lines up at the
    // end); everyone moves up one place.
    const double profit = sections->GetProfit(automat);
    ASSERT_TRUE(RunUntil(
        [&] {
            noteServed();
            return Served(SectionType::Automat) == 1;
        },
        5.0));
    EXPECT_EQ(Earned(SectionType::Automat), profit);
    EXPECT_EQ(c[1]->PreviousProgressableTarget.Get(), stand);
    EXPECT_FALSE(c[1]->WaitsInQueue());
    if (stand->ContainsClientAgent(c[1])) {
        EXPECT_EQ(stand->GetQueueIndexByArrivalTimeAndDistance(c[1]), 4);
    }
    Run(1.0);
    noteServed();
    EXPECT_TRUE(stand->IsProgressing(c[3]));
    for (int i = 1; i < 5; ++i) {
        ClientAgent* x = byArrival[static_cast<size_t>(i)];
        EXPECT_EQ(stand->GetQueueIndexByArrivalTimeAndDistance(x), i - 1);
        if (i > 1) {
            EXPECT_LT(Flat(x->transform().position(), stand->GetQueuePosition(i - 1)), 0.35f) << i;
        }
    }

    // (After the automat a client may come back to it while the ski rental is not bought.)
    ASSERT_TRUE(RunUntil(
        [&] {
            noteServed();
            return Served(SectionType::Automat) >= 5;
        },
        30.0));
    servedOrder.resize(5);
    EXPECT_EQ(servedOrder, byArrival);
    EXPECT_EQ(Earned(SectionType::Automat), static_cast<double>(Served(SectionType::Automat)) * profit);
}

// Seven in a line make the wait long enough (7 x 4 s against 21 s): after 2 s the clients from
// place 4 back leave, until the list is short enough again (5 x 4 s).
struct ChangeCase {
    const char* name;
    SectionType section;
    bool hasChangeStep;  // the automat has none: its clients go home instead
};

class QueueChangeTest : public QueueScenarioTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(QueueChangeTest, TheLastInALongQueueGiveUpAfterAWhile) {
    const ChangeCase& k = GetParam();
    ProgressableObjective* stand = Stand(k.section, 0);
    const eng::Vec3 head = stand->QueueLocator()->transform().position();
    std::vector<ClientAgent*> line;
    for (int i = 0; i < 7; ++i) {
        line.push_back(ClientFor(stand, head + eng::Vec3(i % 2 ? 0.5f : -0.5f, 0, -2.0f - static_cast<float>(i))));
        Track(line.back());
    }
    const double startMoney = wallet->TotalEarnedMoney;

    const double start = eng::Time::time();
    // The clients that leave the line unserved: their place just before, and when.
    struct Left {
        ClientAgent* id;
        int placeBefore;
        double after;
    };
    std::vector<Left> left;
    std::map<ClientAgent*, int> place;
    auto watch = [&] {
        for (ClientAgent* x : line) {
            if (!place.count(x)) continue;
            const bool alive = Alive(x);
            if (alive && x->ProgressableTarget.Get() == stand) {
                place[x] = stand->GetQueueIndexByArrivalTimeAndDistance(x);
            } else if (!alive || x->completedServices == 0) {
                left.push_back({x, place[x], eng::Time::time() - start});
                place.erase(x);
            }
        }
    };
    Step();
    for (ClientAgent* x : line) {
        ASSERT_TRUE(stand->ContainsClientAgent(x));
        place[x] = stand->GetQueueIndexByArrivalTimeAndDistance(x);
    }
    // Stop before the first service ends (4 s): only changes can take a client out of line.
    ASSERT_TRUE(RunUntil(
        [&] {
            watch();
            return stand->IsProgressing() && stand->ProgressValue > 3.5f;
        },
        6.0));
    ASSERT_EQ(left.size(), 2u);
    for (const Left& l : left) {
        EXPECT_GE(l.placeBefore, 4);
        EXPECT_GE(l.after, 2.0);
    }
    EXPECT_EQ(stand->ClientsCount(), 5);
    EXPECT_EQ(Served(k.section), 0);
    EXPECT_EQ(wallet->TotalEarnedMoney, startMoney);  // giving up pays nothing

    if (k.hasChangeStep) {
        // On to the least occupied point of another section; the left one counts as visited.
        for (const Left& l : left) {
            ASSERT_TRUE(Alive(l.id));
            EXPECT_EQ(l.id->PreviousProgressableTarget.Get(), stand);
            EXPECT_EQ(l.id->TravelledObjectivesCount, 1);
            EXPECT_EQ(TypeOf(l.id->ProgressableTarget.Get()), SectionType::Automat);
        }
        ASSERT_TRUE(RunUntil([&] { return Served(SectionType::Automat) >= 2; }, 20.0));
    } else {
        // No change step: home through the park exit rather than standing for ever.
        ASSERT_TRUE(RunUntil([&] { return clients->leftCount >= 2; }, 20.0));
    }
    // Everyone is served and goes home in the end; nobody stays behind.
    ASSERT_TRUE(RunUntil([&] { return clients->Agents().empty(); }, 120.0));
    EXPECT_GE(Served(k.section), 5);  // those who stayed (some come back after a service)
    EXPECT_EQ(clients->leftCount, 7);
    const eng::Vec3 gate(0, 0, -26);
    for (ClientAgent* x : line) EXPECT_LT(Flat(LastSeen(x), gate), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Sections, QueueChangeTest,
                         ::testing::Values(ChangeCase{"BarChangesToTheAutomat", SectionType::Bar, true},
                                           ChangeCase{"AutomatSendsHome", SectionType::Automat, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two stands of the automat, three clients at each; two profit upgrades reach the next
// milestone while both stands serve.
class MilestoneTest : public QueueScenarioTest {
protected:
    void SetUp() override {
        QueueScenarioTest::SetUp();
        ASSERT_TRUE(automat->UpgradeStandsLevel());
        for (int s = 0; s < 2; ++s) {
            old[s] = Stand(SectionType::Automat, s);
            const eng::Vec3 head = old[s]->QueueLocator()->transform().position();
            for (int i = 0; i < 3; ++i) {
                line[s].push_back(ClientFor(old[s], head + eng::Vec3(0, 0, -2.0f - 1.5f * static_cast<float>(i))));
                Track(line[s].back());
            }
        }
        ASSERT_TRUE(RunUntil(
            [&] { return old[0]->IsProgressing() && old[1]->IsProgressing() && old[0]->ProgressValue > 1.0f; }, 5.0));
        for (int s = 0; s < 2; ++s) served[s] = old[s]->CurrentAgent.Get();
    }
    ProgressableObjective* old[2] = {};
    std::vector<ClientAgent*> line[2];
    ClientAgent* served[2] = {};
};

TEST_F(MilestoneTest, WaitingClientsMoveToTheNewStandsWhichWaitForTheOldOnesToFinish) {
    ASSERT_TRUE(automat->UpgradeProfitLevel());
    EXPECT_EQ(automat->CurrentLevelObject->name(), "Automat_Lv1");  // within the first milestone
    ASSERT_TRUE(automat->UpgradeProfitLevel());
    ASSERT_EQ(automat->CurrentLevelObject->name(), "Automat_Lv3");
    ProgressableObjective* fresh[2] = {Stand(SectionType::Automat, 0), Stand(SectionType::Automat, 1)};
    for (int s = 0; s < 2; ++s) {
        EXPECT_TRUE(old[s]->IsMarkedUnused);
        EXPECT_NE(fresh[s], old[s]);
    }
    EXPECT_EQ(automat->PreviousLevelObjectProgressableObjectivesStillBusy.size(), 2u);

    Step();
    for (int s = 0; s < 2; ++s) {
        for (ClientAgent* c : line[s]) {
            if (c == served[s]) continue;
            EXPECT_EQ(c->ProgressableTarget.Get(), fresh[s]) << s;  // the new stand of the same index
            EXPECT_FALSE(old[s]->ContainsClientAgent(c));
        }
        EXPECT_EQ(old[s]->ClientsCount(), 1);
        EXPECT_TRUE(old[s]->IsProgressing(served[s]));
    }

    // The old stands finish their services (paid at the new level); the new stand of the same
    // index takes nobody before.
    const double profit = sections->GetProfit(automat);
    bool overlap = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (int s = 0; s < 2; ++s) overlap = overlap || (old[s]->IsBusy() && fresh[s]->IsBusy());
            return !old[0]->IsBusy() && !old[1]->IsBusy();
        },
        5.0));
    EXPECT_FALSE(overlap);
    EXPECT_EQ(Served(SectionType::Automat), 2);
    EXPECT_EQ(Earned(SectionType::Automat), 2 * profit);
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(served[s]->PreviousProgressableTarget.Get(), old[s]);
        EXPECT_TRUE(old[s]->GetClients().empty());
    }

    // Everyone waiting is served at the new stands; nobody is left standing.
    std::set<ClientAgent*> servedAtNew[2];
    ASSERT_TRUE(RunUntil(
        [&] {
            for (int s = 0; s < 2; ++s)
                if (ClientAgent* c = fresh[s]->CurrentAgent.Get()) servedAtNew[s].insert(c);
            for (int s = 0; s < 2; ++s)
                for (ClientAgent* c : line[s])
                    if (c != served[s] && !servedAtNew[s].count(c)) return false;
            return true;
        },
        20.0));
    for (int s = 0; s < 2; ++s) EXPECT_TRUE(old[s]->GetClients().empty());
}

TEST_F(MilestoneTest, ClientsOfAStandTheNewObjectLacksGoHome) {
    // Two milestones at once: the last object has a single stand.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(automat->UpgradeProfitLevel());
    ASSERT_EQ(automat->CurrentLevelObject->name(), "Automat_Lv5");
    ASSERT_EQ(automat->ProgressableObjectives.size(), 1u);
    ProgressableObjective* fresh = Stand(SectionType::Automat, 0);
    Run(0.1);
    for (ClientAgent* c : line[0]) {
        if (c != served[0]) {
            EXPECT_EQ(c->ProgressableTarget.Get(), fresh);
        }
    }

    // The served clients finish at the old stands; the others of stand 1 leave by the exit.
    const eng::Vec3 gate(0, 0, -26);
    ASSERT_TRUE(RunUntil(
        [&] {
            for (ClientAgent* c : line[1])
                if (c != served[1] && Alive(c)) return false;
            return true;
        },
        20.0));
    for (ClientAgent* c : line[1]) {
        if (c != served[1]) {
            EXPECT_LT(Flat(LastSeen(c), gate), 1.0f);
        }
    }
    EXPECT_GE(served[1]->completedServices, 1);
    EXPECT_TRUE(old[1]->GetClients().empty());
}

// A client that has done its visits goes home through the exit its equipment calls for.
struct ExitCase {
    const char* name;
    bool ownSkis;
    bool rentedSkis;
    eng::Vec3 gate;
    bool returnsSkis;  // passes the ski return counter first
};

class ExitTest : public QueueScenarioTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, AClientWithItsVisitsDoneLeavesThroughItsExit) {
    const ExitCase& k = GetParam();
    ClientAgent* c = Client({-3, 0, -12});
    c->HasOwnSkis = k.ownSkis;
    c->HasRentSkis = k.rentedSkis;
    Track(c);
    // Skis are given back at the counter, not before: the client carries them until there.
    const eng::Vec3 counter(10, 0, -16);
    bool reachedCounter = false;
    bool returnedBefore = false;
    bool rentedAtTheEnd = k.rentedSkis;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!Alive(c)) return true;
            reachedCounter = reachedCounter || Flat(c->transform().position(), counter) < 0.5f;
            returnedBefore = returnedBefore || (!reachedCounter && k.rentedSkis && !c->HasRentSkis);
            rentedAtTheEnd = c->HasRentSkis;
            return false;
        },
        60.0));
    EXPECT_LT(Flat(LastSeen(c), k.gate), 1.0f);
    EXPECT_EQ(reachedCounter, k.returnsSkis);
    EXPECT_FALSE(returnedBefore);
    EXPECT_FALSE(rentedAtTheEnd);
    EXPECT_EQ(clients->leftCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Equipment, ExitTest,
                         ::testing::Values(ExitCase{"OwnSkis", true, false, {0, 0, -26}, false},
                                           ExitCase{"RentedSkis", false, true, {10, 0, -26}, true},
                                           // It needs skis, but the resort has no rental: home rather than nowhere.
                                           ExitCase{"NoSkisAndNoRental", false, false, {0, 0, -26}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueueScenarioTest, AClientWhoCameByCarWalksBackToItAndTheCarLeaves) {
    CarSpawner* spawner = host->world().FindFirst<CarSpawner>();
    ParkingSlot* slot = host->world().FindFirst<ParkingSlot>();
    ASSERT_TRUE(spawner && slot && CarsController::Instance());
    eng::Ref<CarAgent> car = CarsController::Instance()->SpawnCar(*spawner);
    ASSERT_TRUE(car);
    ASSERT_TRUE(RunUntil([&] { return clients->Agents().size() == 1; }, 5.0));
    ClientAgent* c = clients->Agents()[0].Get();
    EXPECT_EQ(c->Car.Get(), car.Get());
    Track(c);

    // Through the resort and back to the car door (where the car stands while it waits).
    eng::Vec3 door;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (car) door = car->clientLocator->transform().position();
            return !Alive(c);
        },
        60.0));
    EXPECT_EQ(Served(SectionType::ParkEntrance), 1);
    EXPECT_GE(Served(SectionType::Automat) + Served(SectionType::Bar), 2);
    EXPECT_LT(Flat(LastSeen(c), door), 1.0f);
    EXPECT_FALSE(slot->CurrentCarAgent);  // the place is free again
    ASSERT_TRUE(RunUntil([&] { return !car; }, 10.0));
}

}  // namespace
