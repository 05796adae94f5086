// A client's walking flag and walking look follow its agent: set when it starts walking, cleared
// when it stops, shown again after a service cleared it, and a new look shown while it walks.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/AnimFixture.h"
#include "engine/anim/Animator.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "game/simulation/ClientAgent.h"

using namespace slopeside;
using Walk = ClientAgent::WalkAnimationStateType;

namespace {

constexpr const char* kBody = R"({
  "states": [
    {"name": "Idle", "length": 1.0, "loop": true},
    {"name": "WalkDefault", "length": 1.0, "loop": true},
    {"name": "WalkWithSkisOnArm", "length": 1.0, "loop": true}
  ],
  "parameters": [{"name": "IsWalking", "type": "Bool"}]
})";

class ClientWalkingLookTest : public testing_support::AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        eng::NavGeometry g;
        g.AddFloorRect(0.0f, {-10.0f, -10.0f}, {10.0f, 10.0f});
        ASSERT_TRUE(mesh.Build(g, {}));
        mesh.MakeActive();
        auto tree = std::make_unique<eng::SceneObject>("Client");
        tree->transform().SetPosition({-6.0f, 0.0f, -6.0f});
        agent = &tree->AddComponent<eng::NavAgent>();
        agent->radius = 0.3f;
        agent->stoppingDistance = 0.1f;
        client = &tree->AddComponent<ClientAgent>();
        animator = &Read<eng::Animator>(tree->CreateChild("Body"), "Animator", kBody);
        Adopt(std::move(tree));
    }
    // The state the base layer shows or fades to.
    std::string Look() const {
        const std::string& next = animator->NextStateName(0);
        return next.empty() ? animator->CurrentStateName(0) : next;
    }

    eng::NavMesh mesh;
    eng::NavAgent* agent = nullptr;
    ClientAgent* client = nullptr;
    eng::Animator* animator = nullptr;
};

TEST_F(ClientWalkingLookTest, FlagAndLookFollowTheWalk) {
    client->SetWalkStateType(Walk::WalkWithSkisOnHands);
    Frames(3);
    EXPECT_FALSE(client->IsWalking());
    EXPECT_EQ(Look(), "Idle");  // a look is shown only once the client walks

    ASSERT_TRUE(agent->SetDestination({6.0f, 0.0f, 6.0f}));
    Frames(1);
    EXPECT_TRUE(client->IsWalking());
    EXPECT_EQ(Look(), "WalkWithSkisOnArm");

    // A new look while it walks is shown the next frame.
    client->SetWalkStateType(Walk::WalkDefault);
    Frames(1);
    EXPECT_EQ(Look(), "WalkDefault");

    // A service start clears the flag; still walking, the client shows it again.
    client->OnProgressableStarted();
    EXPECT_FALSE(client->IsWalking());
    Frames(1);
    EXPECT_TRUE(client->IsWalking());

    // Arrived: the flag goes, and comes back with the next walk.
    Frames(600);
    EXPECT_FALSE(client->IsWalking());
    ASSERT_TRUE(agent->SetDestination({-6.0f, 0.0f, 6.0f}));
    Frames(1);
    EXPECT_TRUE(client->IsWalking());
}

}  // namespace
