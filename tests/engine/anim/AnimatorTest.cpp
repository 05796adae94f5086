// Animator state from an authored table: cross-fades, lengths, speed multipliers, layers.
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include "engine/anim/AnimFixture.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/routine/Routine.h"

namespace {

// A client's animator as content authors it: a carry layer, an eating state that hands back
// to idle, and a service state slowed or sped by the "multiplier" parameter.
constexpr const char* kClientAnimator = R"({
  "layers": [{"name": "Base Layer"}, {"name": "CarryLayer", "weight": 1}],
  "states": [
    {"name": "Idle", "length": 1.0, "loop": true},
    {"name": "WalkDefault", "length": 0.8, "loop": true},
    {"name": "Eat", "length": 2.0, "next": "Idle", "nextFade": 0.2},
    {"name": "Massage", "length": 2.0, "speedParameter": "multiplier"},
    {"name": "Carry", "layer": "CarryLayer", "length": 1.0, "loop": true}
  ],
  "parameters": [{"name": "IsWalking", "type": "Bool"}, {"name": "multiplier", "type": "Float", "value": 1}]
})";

// A half-second state given by code after the table was read.
eng::AnimatorStateData AddedState(const char* name, const char* layer = "") {
    eng::AnimatorStateData d;
    d.name = name;
    d.layer = layer;
    d.length = 0.5f;
    return d;
}

class AnimatorTest : public testing_support::AnimFixture {
protected:
    eng::Animator& Client() {
        auto tree = std::make_unique<eng::SceneObject>("Client");
        eng::Animator& a = Read<eng::Animator>(*tree, "Animator", kClientAnimator);
        Adopt(std::move(tree));
        return a;
    }
};

TEST_F(AnimatorTest, LayersStartInTheirFirstStateAndKeepTheirWeights) {
    eng::Animator& a = Client();
    EXPECT_TRUE(a.IsInState(0, "Idle"));
    EXPECT_TRUE(a.IsInState(1, "Carry"));
    const int carry = a.GetLayerIndex("CarryLayer");
    ASSERT_EQ(carry, 1);
    EXPECT_EQ(a.GetLayerIndex("NoSuchLayer"), -1);
    a.SetLayerWeight(carry, 0.0f);
    EXPECT_EQ(a.GetLayerWeight(carry), 0.0f);
    EXPECT_FALSE(a.GetBool("IsWalking"));
    a.SetBool("IsWalking", true);
    EXPECT_TRUE(a.GetBool("IsWalking"));
    // An unknown state changes nothing.
    EXPECT_FALSE(a.Play("Swim"));
    EXPECT_TRUE(a.IsInState(0, "Idle"));
}

TEST_F(AnimatorTest, CrossFadeSwitchesStateWhenTheFadeEndsWhilePlayIsImmediate) {
    eng::Animator& a = Client();
    a.CrossFade("WalkDefault", 0.2f);
    Frames(6);
    EXPECT_TRUE(a.IsInState(0, "Idle"));
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_EQ(a.NextStateName(0), "WalkDefault");
    Frames(6);
    EXPECT_TRUE(a.IsInState(0, "WalkDefault"));
    EXPECT_FALSE(a.IsInTransition(0));
    // The state played on during the fade: 0.2 s of a 0.8 s state.
    EXPECT_NEAR(a.NormalizedTime(0), 0.25f, 1e-3f);

    a.Play("Eat");
    EXPECT_TRUE(a.IsInState(0, "Eat"));
    EXPECT_EQ(a.NormalizedTime(0), 0.0f);
    // A looping state keeps counting its plays.
    a.Play("WalkDefault");
    Frames(120);
    EXPECT_NEAR(a.NormalizedTime(0), 2.5f, 1e-3f);
    EXPECT_TRUE(a.IsInState(0, "WalkDefault"));
}

struct Host : eng::Component {};

// Plays a state and waits for it the way the client's steps do: until it is playing, then
// until it is not or has played through.
// (The predicates are named before the co_await: GCC 12 miscompiles a lambda with a std::string
// capture written inside a co_await expression.)
eng::Routine PlayAndWait(eng::Animator* a, std::string state, double* endedAt) {
    a->CrossFade(state, 0.2f);
    const auto playing = [a, state] { return a->IsInState(0, state); };
    co_await eng::WaitUntil(playing);
    const auto over = [a, state] { return !a->IsInState(0, state) || a->NormalizedTime(0) >= 1.0f; };
    co_await eng::WaitUntil(over);
    *endedAt = eng::Time::time();
}

TEST_F(AnimatorTest, WaitingForAStateLastsItsLengthOverTheSpeedMultiplier) {
    struct Case {
        const char* state;
        float multiplier;
        double seconds;  // from the request until the wait ends
    };
    // Massage is 2 s long; at multiplier 0.5 a 2 s state fills a 4 s service.
    const Case cases[] = {{"Massage", 1.0f, 2.0}, {"Massage", 0.5f, 4.0}, {"Massage", 2.0f, 1.0}, {"Eat", 0.5f, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " x" << c.multiplier);
        eng::Animator& a = Client();
        Host& host = a.gameObject().AddComponent<Host>();
        a.SetFloat("multiplier", c.multiplier);
        double endedAt = -1.0;
        const double start = eng::Time::time();
        host.StartRoutine(PlayAndWait(&a, c.state, &endedAt));
        Frames(static_cast<int>(c.seconds * 60) + 5);
        // The fade's 0.2 s count towards the state's time, and animators advance before
        // routines, so the wait ends in the frame the state plays through (or, when summed
        // frame times fall a hair short, the next).
        EXPECT_GE(endedAt - start, c.seconds - 1e-6);
        EXPECT_LE(endedAt - start, c.seconds + kFrame + 1e-6);
    }
}

TEST_F(AnimatorTest, AStateThatPlayedThroughHandsOverToItsSuccessor) {
    eng::Animator& a = Client();
    a.Play("Eat");
    Frames(119);
    EXPECT_TRUE(a.IsInState(0, "Eat"));
    Frames(1);
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_EQ(a.NextStateName(0), "Idle");
    Frames(12);
    EXPECT_TRUE(a.IsInState(0, "Idle"));

    // A state without a successor stays, its time past 1.
    a.Play("Massage");
    Frames(180);
    EXPECT_TRUE(a.IsInState(0, "Massage"));
    EXPECT_NEAR(a.NormalizedTime(0), 1.5f, 1e-3f);
}

// A template's copies take the prototype's table as it is: the prototype is never built, and a
// copy's states must neither be copied nor lost.
TEST_F(AnimatorTest, CopiesOfAPrototypeShareItsTableAndPlayItsStates) {
    struct NoReferences : eng::PrototypeMap {
        eng::SceneObject* CopyOfObject(eng::ObjectId) const override { return nullptr; }
        eng::Component* CopyOfComponent(eng::ObjectId) const override { return nullptr; }
    };
    std::unique_ptr<eng::SceneObject> prototypeTree;
    eng::Animator* prototype = nullptr;
    {
        eng::World::NoWorldScope detached;
        prototypeTree = std::make_unique<eng::SceneObject>("Prototype");
        prototype = &Read<eng::Animator>(*prototypeTree, "Animator", kClientAnimator);
    }
    const auto* type = registry.FindComponent("Animator");
    std::vector<eng::Animator*> copies;
    for (int i = 0; i < 3; ++i) {
        auto tree = std::make_unique<eng::SceneObject>("Client");
        eng::Component& c = type->add(*tree);
        type->copy(*prototype, c, NoReferences{});
        Adopt(std::move(tree));
        copies.push_back(&dynamic_cast<eng::Animator&>(c));
    }
    for (eng::Animator* a : copies) {
        EXPECT_EQ(&a->States(), &prototype->States());
        ASSERT_EQ(a->States().size(), 5u);
        EXPECT_TRUE(a->IsInState(1, "Carry"));
        EXPECT_FLOAT_EQ(a->GetFloat("multiplier"), 1.0f);
        EXPECT_TRUE(a->Play("Eat"));
    }
    Frames(150);  // Eat (2 s) hands back to Idle
    EXPECT_TRUE(copies[2]->IsInState(0, "Idle"));
}

TEST_F(AnimatorTest, AnimatorsWithTheSameStatesShareOneTableAndStatesAddedLaterStayTheirOwn) {
    eng::Animator& a = Client();
    eng::Animator& b = Client();
    EXPECT_EQ(&a.States(), &b.States()) << "one table for every client";
    EXPECT_TRUE(a.states.empty());
    ASSERT_EQ(a.States().size(), 5u);
    // A state given by code after the table was read belongs to that animator only.
    b.states.push_back(AddedState("Wave"));
    EXPECT_TRUE(b.Play("Wave"));
    EXPECT_TRUE(b.IsInState(0, "Wave"));
    EXPECT_FALSE(a.HasState("Wave"));
    EXPECT_EQ(a.States().size(), 5u);
    EXPECT_TRUE(a.Play("Eat")) << "the shared table still plays";
}

// A table whose states name no layer keeps them all on the first; a state given later for
// another layer plays there, and the first layer's states stay where they were.
TEST_F(AnimatorTest, StatesAddedForAnotherLayerToATableWithoutLayersPlayOnIt) {
    auto tree = std::make_unique<eng::SceneObject>("Walker");
    eng::Animator& a = Read<eng::Animator>(*tree, "Animator", R"({
      "layers": [{"name": "Base"}, {"name": "Wave"}],
      "states": [{"name": "Idle", "length": 1.0, "loop": true}, {"name": "Walk", "length": 1.0, "loop": true}]})");
    Adopt(std::move(tree));
    EXPECT_TRUE(a.IsInState(0, "Idle"));
    EXPECT_FALSE(a.Play("Walk", 1)) << "no state of the second layer yet";
    a.states.push_back(AddedState("Hello", "Wave"));
    EXPECT_TRUE(a.Play("Hello"));
    EXPECT_TRUE(a.IsInState(1, "Hello"));
    EXPECT_TRUE(a.Play("Walk"));
    EXPECT_TRUE(a.IsInState(0, "Walk"));
    EXPECT_TRUE(a.IsInState(1, "Hello"));
}

}  // namespace
