#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "TestSupport.h"
#include "engine/nav/NavMesh.h"
#include "game/GameHost.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"
#include "game/simulation/BusController.h"
#include "game/simulation/CarsController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/ProgressableObjective.h"

using namespace slopeside;

namespace {

// A small resort (entrance, automat, bar on one floor) where clients are dropped off and walk
// through it on the navigation mesh.
class VisitorLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventsController::ClearForTesting();
        LaunchOptions o;
        o.contentDir = testing_support::SourceDir() / "tests/scenarios/fixtures/visitors";
        o.dataDir = dir.path();
        o.seed = 11;
        host = std::make_unique<GameHost>(o);
        host->RunFor(2.0);
        sections = SectionsController::Instance();
        clients = ClientsController::Instance();
        ASSERT_TRUE(sections && clients && eng::NavMesh::Active());
        for (SectionType t : {SectionType::ParkEntrance, SectionType::Automat, SectionType::Bar})
            if (SectionBase* s = sections->GetSectionByType(t); s && !s->IsBought) sections->BuySection(*s);
    }
    void TearDown() override {
        host.reset();
        EventsController::ClearForTesting();
    }
    std::vector<ClientAgent*> Drop(int n) {
        std::vector<ClientAgent*> out;
        for (int i = 0; i < n; ++i) {
            ClientAgent* c = clients->SpawnClient({static_cast<float>(i) - 3.0f, 0.0f, -12.0f}, eng::kQuatIdentity,
                                                  clients->Data().clientTemplates);
            c->Set(true);
            out.push_back(c);
        }
        return out;
    }
    testing_support::TempDir dir;
    std::unique_ptr<GameHost> host;
    SectionsController* sections = nullptr;
    ClientsController* clients = nullptr;
};

TEST_F(VisitorLoopTest, ClientsQueuePayAndMoveOn) {
    GameController* wallet = GameController::Instance();
    const double before = wallet->TotalEarnedMoney;
    auto dropped = Drop(6);
    // Everyone heads for the entrance; its two stands share the clients by queue length.
    host->RunFor(0.1);
    for (ClientAgent* c : dropped) {
        ASSERT_TRUE(c->ProgressableTarget);
        EXPECT_EQ(c->ProgressableTarget->ParentSectionBase()->Type(), SectionType::ParkEntrance);
    }
    // Queue places: distinct indexes per stand once they have arrived.
    host->RunFor(4.0);
    std::map<ProgressableObjective*, std::set<int>> indexes;
    for (ClientAgent* c : dropped) {
        if (ProgressableObjective* p = c->ProgressableTarget.Get()) {
            EXPECT_TRUE(indexes[p].insert(p->GetQueueIndexByArrivalTimeAndDistance(c)).second);
        }
    }
    host->RunFor(120.0);
    long served = 0;
    double earned = 0.0;
    for (const auto& [type, s] : clients->services) {
        served += s.served;
        earned += s.earned;
    }
    EXPECT_GE(clients->services[SectionType::ParkEntrance].served, 6);
    EXPECT_GT(clients->services[SectionType::Automat].served + clients->services[SectionType::Bar].served, 0);
    EXPECT_GT(served, 6);
    // Every coin came from a paid service.
    EXPECT_DOUBLE_EQ(wallet->TotalEarnedMoney - before, earned);
    for (ClientAgent* c : dropped) EXPECT_GE(c->completedServices, 2);
    if (std::getenv("SLOPESIDE_TRACE"))
        for (const auto& [type, st] : clients->services)
            std::printf("%d served %ld earned %.1f\n", static_cast<int>(type), st.served, st.earned);
}

}  // namespace

namespace {

// The shipped content launched in a fresh data directory, past its launch sequence.
struct ShippedResort {
    explicit ShippedResort(uint64_t seed) {
        EventsController::ClearForTesting();
        LaunchOptions o;
        o.contentDir = testing_support::SourceDir() / "content";
        o.dataDir = dir.path();
        o.seed = seed;
        host = std::make_unique<GameHost>(o);
        host->RunFor(2.0);
    }
    ~ShippedResort() {
        host.reset();
        EventsController::ClearForTesting();
    }
    // `n` clients dropped in front of the entrance, `perRow` abreast.
    static void Drop(ClientsController& clients, int n, int perRow) {
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>(i % perRow) - static_cast<float>(perRow / 2);
            ClientAgent* c = clients.SpawnClient({x, 0.0f, -24.0f}, eng::kQuatIdentity, clients.Data().clientTemplates);
            ASSERT_NE(c, nullptr);
            c->Set(true);
        }
    }
    testing_support::TempDir dir;
    std::unique_ptr<GameHost> host;
};

// The shipped first resort: clients dropped at the parking walk through the bought sections.
TEST(DefaultResortVisitorsTest, ClientsUseTheBoughtSectionsAndEveryCoinIsAPaidService) {
    ShippedResort resort(5);
    ClientsController* clients = ClientsController::Instance();
    ASSERT_NE(clients, nullptr);
    GameController* wallet = GameController::Instance();
    const double before = wallet->TotalEarnedMoney;
    ShippedResort::Drop(*clients, 20, 5);
    resort.host->RunFor(300.0);
    double earned = 0.0;
    for (const auto& [type, s] : clients->services) earned += s.earned;
    EXPECT_GE(clients->services[SectionType::ParkEntrance].served, 20);
    EXPECT_GT(clients->services[SectionType::Automat].served, 0);
    EXPECT_DOUBLE_EQ(wallet->TotalEarnedMoney - before, earned);
    if (std::getenv("SLOPESIDE_TRACE"))
        for (const auto& [type, st] : clients->services)
            std::printf("%d served %ld earned %.1f\n", static_cast<int>(type), st.served, st.earned);
}

// The shipped first resort with everything bought: clients ride the lift (as chairs and, after
// the slots upgrades, as cabins), reach the sections on the plateau and ski back down.
TEST(DefaultResortVisitorsTest, ClientsRideUpReachThePlateauAndSkiDown) {
    for (const int slotsLevel : {1, 4}) {
        SCOPED_TRACE(slotsLevel);
        ShippedResort resort(7);
        SectionsController* sections = SectionsController::Instance();
        ClientsController* clients = ClientsController::Instance();
        ASSERT_TRUE(sections && clients);
        for (SectionBase* s : sections->SectionsSorted())
            if (!s->IsBought) sections->BuySection(*s);
        SectionBase* lift = sections->GetSectionByType(SectionType::DefaultSnowLift);
        ASSERT_NE(lift, nullptr);
        for (int level = 1; level < slotsLevel; ++level) ASSERT_TRUE(sections->UpgradeSnowLiftSlotsLevel(*lift));
        ShippedResort::Drop(*clients, 30, 6);
        resort.host->RunFor(600.0);
        EXPECT_GT(clients->liftRides, 10);
        EXPECT_GT(clients->descents, 10);
        EXPECT_GT(clients->slalomRuns, 0);
        EXPECT_GT(clients->services[SectionType::Restaurant].served + clients->services[SectionType::ObservationTower].served, 0);
        EXPECT_GT(clients->leftCount, 5);  // and the first of them have gone home
    }
}

// The bus, started from code as its bonus would: it stops at the station on the road, lets its
// group out, and the group walks to the entrance while the cars behind wait and go on.
TEST(DefaultResortVisitorsTest, TheBusLetsItsGroupOutAtTheStation) {
    ShippedResort resort(3);
    BusController* bus = BusController::Instance();
    ClientsController* clients = ClientsController::Instance();
    CarsController* cars = CarsController::Instance();
    ASSERT_TRUE(bus && clients && cars);
    ASSERT_GE(bus->RandomCustomersCount(), 2);
    bus->IsBusReadyToSpawn = true;
    resort.host->RunFor(90.0);
    EXPECT_EQ(bus->busVisits, 1);
    EXPECT_EQ(bus->busClients, bus->CustomersCountToSpawn);
    EXPECT_FALSE(bus->CurrentBusAgent);  // gone at the destroy point
    EXPECT_GT(clients->services[SectionType::ParkEntrance].served, bus->CustomersCountToSpawn / 2);
    EXPECT_GT(cars->spawnedCars, 5);  // arrivals went on around the visit
}

}  // namespace
