// A client's walking flag and walking look follow its agent: set when it starts walking, cleared
// when it stops, shown again after a service cleared it, and a new look shown while it walks. A
// walking client turns to its heading, and a turn at rest still answers anything that turns it.
#include <gtest/gtest.h>

#include <cmath>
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

// The client keeps the animator's flag beside its per-frame fields; it must stay the animator's
// answer whoever writes the parameter, and read false once the animator is gone.
TEST_F(ClientWalkingLookTest, TheWalkingFlagIsTheAnimatorsWhoeverWritesIt) {
    ASSERT_TRUE(agent->SetDestination({6.0f, 0.0f, 6.0f}));
    Frames(1);
    ASSERT_TRUE(client->IsWalking());

    struct Write {
        const char* what;
        void (*apply)(eng::Animator&);
        bool expected;
    };
    const Write writes[] = {
        {"by name", [](eng::Animator& a) { a.SetBool("IsWalking", false); }, false},
        {"as a float", [](eng::Animator& a) { a.SetFloat("IsWalking", 0.5f); }, true},
        {"as an integer", [](eng::Animator& a) { a.SetInteger("IsWalking", 0); }, false},
        {"as a trigger", [](eng::Animator& a) { a.SetTrigger("IsWalking"); }, true},
        {"trigger reset", [](eng::Animator& a) { a.ResetTrigger("IsWalking"); }, false},
    };
    for (const Write& w : writes) {
        w.apply(*animator);
        EXPECT_EQ(client->IsWalking(), w.expected) << w.what;
        EXPECT_EQ(client->IsWalking(), animator->GetBool("IsWalking")) << w.what;
    }

    // A client gone before its animator leaves it nothing to write into (the sanitizer build
    // catches a write to the freed client).
    world->Destroy(*client);
    Frames(1);
    animator->SetBool("IsWalking", false);
    animator->SetBool("IsWalking", true);
}

TEST_F(ClientWalkingLookTest, AClientWhoseAnimatorIsGoneDoesNotWalk) {
    ASSERT_TRUE(agent->SetDestination({6.0f, 0.0f, 6.0f}));
    Frames(1);
    ASSERT_TRUE(client->IsWalking());
    world->DestroyImmediate(animator->gameObject());
    EXPECT_FALSE(client->IsWalking());
    Frames(2);  // the client goes on without its animator
    EXPECT_FALSE(client->IsWalking());
}

// Walking straight, a client's turn comes to rest and it stops writing its rotation; whatever
// else turns it (the agent at a corner, a lift, a tween) sets it turning again from there.
TEST_F(ClientWalkingLookTest, AClientWhoseTurnIsAtRestTurnsAgainAfterAnOutsideTurn) {
    ASSERT_TRUE(agent->SetDestination({6.0f, 0.0f, 6.0f}));
    Frames(40);
    eng::Transform& t = client->transform();
    const eng::Quat rest = t.rotation();
    Frames(1);
    ASSERT_EQ(t.rotation(), rest) << "a straight walk comes to rest";
    auto near = [](const eng::Quat& a, const eng::Quat& b) { return 1.0f - std::abs(glm::dot(a, b)) < 1e-6f; };

    struct Turn {
        const char* what;
        void (*apply)(eng::Transform&);
    };
    const Turn turns[] = {
        {"world rotation", [](eng::Transform& tf) { tf.SetRotation(glm::angleAxis(1.0f, eng::kVec3Up)); }},
        {"local rotation", [](eng::Transform& tf) { tf.SetLocalRotation(glm::angleAxis(-2.0f, eng::kVec3Up)); }},
        {"euler angles", [](eng::Transform& tf) { tf.SetEulerAngles({0.0f, 10.0f, 0.0f}); }},
    };
    for (const Turn& turn : turns) {
        turn.apply(t);
        const eng::Quat put = t.rotation();
        Frames(1);
        // Half the way back to the heading (one frame at 1/60 s turns half the way).
        EXPECT_TRUE(near(t.rotation(), glm::slerp(put, rest, 0.5f))) << turn.what;
        Frames(30);
        EXPECT_TRUE(near(t.rotation(), rest)) << turn.what;
    }
}

}  // namespace
