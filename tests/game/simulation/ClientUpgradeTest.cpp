// Clients follow the epic upgrades that change their walking speed, through one listener for
// all of them: those that came later and those still inside after others left are all told,
// those gone are not, and the listener goes with the last client.
#include <gtest/gtest.h>

#include <vector>

#include "../economy/EconomyFixture.h"
#include "engine/nav/NavAgent.h"
#include "game/foundation/Events.h"
#include "game/progression/EpicUpgradesController.h"
#include "game/simulation/ClientsController.h"

using namespace slopeside;

namespace {

class ClientUpgradeTest : public economy_test::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        auto& o = world.CreateObject("Clients");
        clientsData.clientSpeed = 2.0f;
        o.AddComponent<ClientsController>().data = &clientsData;
        bonus.value = 0.25f;
        hungry.epicUpgradeType = EpicUpgradeType::HungrySkiers;
        hungry.bonusValue = &bonus;
        epic = &o.AddComponent<EpicUpgradesController>();
        epic->SetUpgrades({{&hungry, 0}});
    }
    eng::NavAgent& AddClient() {
        auto& o = world.CreateObject("Client");
        auto& nav = o.AddComponent<eng::NavAgent>();
        o.AddComponent<ClientAgent>().SetAgentSpeed();
        return nav;
    }
    void Announce(int level) {
        epic->SetLevel(0, level);
        EventsController::TriggerEvent(EpicUpgradesControllerEventType::EpicUpgradeUpgraded,
                                       epic->GetEpicUpgradeByType(EpicUpgradeType::HungrySkiers));
    }

    ClientsData clientsData;
    BonusFloatVariableData bonus;
    EpicUpgradeData hungry;
    EpicUpgradesController* epic = nullptr;
};

TEST_F(ClientUpgradeTest, LivingClientsTakeTheNewSpeedAndTheListenerGoesWithTheLast) {
    std::vector<eng::NavAgent*> agents;
    for (int i = 0; i < 4; ++i) agents.push_back(&AddClient());
    for (eng::NavAgent* a : agents) EXPECT_FLOAT_EQ(a->speed, 2.0f);

    // The first leaves, the last takes its place among the followers, then leaves from there.
    world.DestroyImmediate(agents[0]->gameObject());
    world.DestroyImmediate(agents[3]->gameObject());
    agents.push_back(&AddClient());
    Announce(2);
    for (size_t i : {1u, 2u, 4u}) EXPECT_FLOAT_EQ(agents[i]->speed, 3.0f) << "client " << i;
    EXPECT_EQ(EventsController::ListenerCount(EpicUpgradesControllerEventType::EpicUpgradeUpgraded), 1u);

    for (size_t i : {1u, 2u, 4u}) world.DestroyImmediate(agents[i]->gameObject());
    EXPECT_EQ(EventsController::ListenerCount(EpicUpgradesControllerEventType::EpicUpgradeUpgraded), 0u);
    Announce(3);  // nobody left to tell
    agents.assign(1, &AddClient());
    EXPECT_FLOAT_EQ(agents[0]->speed, 2.0f * 1.75f);
    Announce(1);
    EXPECT_FLOAT_EQ(agents[0]->speed, 2.5f);
}

}  // namespace
