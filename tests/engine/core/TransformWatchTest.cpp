// Turn notices: a turn-watched transform tells once of the first change that may turn it, and of
// nothing that only moves or scales it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace {

// The handler is a plain function that gets only the transform, so the count has to live outside
// the fixture.
int g_turns = 0;
void CountTurn(eng::Transform&) { ++g_turns; }

// The turn handler is static, shared by all transforms, so the fixture puts back the one it found.
// GoogleTest runs TearDown after a failed ASSERT too, so the counter does not stay installed for
// later tests.
class TransformWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = eng::Transform::turnHandler();
        eng::Transform::SetTurnHandler(&CountTurn);
        g_turns = 0;
    }
    void TearDown() override { eng::Transform::SetTurnHandler(saved_); }

    eng::Transform::TurnHandler saved_ = nullptr;
};

TEST_F(TransformWatchTest, EveryChangeThatMayTurnTellsOnceAndMovesTellNothing) {
    const eng::Quat turned = glm::angleAxis(0.5f, eng::kVec3Up);
    using Owned = std::unique_ptr<eng::SceneObject>;
    struct Change {
        const char* what;
        // The object is passed by its owning pointer because the new parent case hands ownership
        // over to the parent.
        void (*apply)(Owned& object, eng::SceneObject& parent, const eng::Quat& q);
        bool turns;
    };
    const Change changes[] = {
        {"world rotation", [](Owned& o, eng::SceneObject&, const eng::Quat& q) { o->transform().SetRotation(q); }, true},
        {"local rotation", [](Owned& o, eng::SceneObject&, const eng::Quat& q) { o->transform().SetLocalRotation(q); }, true},
        {"euler angles", [](Owned& o, eng::SceneObject&, const eng::Quat&) { o->transform().SetEulerAngles({0.0f, 30.0f, 0.0f}); }, true},
        {"position and rotation",
         [](Owned& o, eng::SceneObject&, const eng::Quat& q) { o->transform().SetPositionAndRotation({1.0f, 0.0f, 0.0f}, q); }, true},
        {"a new parent", [](Owned& o, eng::SceneObject& p, const eng::Quat&) { p.AddChild(std::move(o)); }, true},
        {"world position", [](Owned& o, eng::SceneObject&, const eng::Quat&) { o->transform().SetPosition({2.0f, 0.0f, 1.0f}); }, false},
        {"local position", [](Owned& o, eng::SceneObject&, const eng::Quat&) { o->transform().SetLocalPosition({0.0f, 1.0f, 0.0f}); }, false},
        {"scale", [](Owned& o, eng::SceneObject&, const eng::Quat&) { o->transform().SetLocalScale(eng::Vec3(2.0f)); }, false},
    };
    for (const Change& c : changes) {
        auto parent = std::make_unique<eng::SceneObject>("Parent");
        // Turning the parent by half a radian makes joining it a change that can affect the
        // child's rotation.
        parent->transform().SetRotation(turned);
        auto object = std::make_unique<eng::SceneObject>("Object");
        // This reference is taken before the change, since the new parent case leaves object null.
        // The transform lives on under parent, which outlasts the checks below.
        eng::Transform& t = object->transform();
        t.WatchTurn();
        ASSERT_TRUE(t.turnWatched());
        g_turns = 0;
        c.apply(object, *parent, turned);
        EXPECT_EQ(g_turns, c.turns ? 1 : 0) << c.what;
        EXPECT_EQ(t.turnWatched(), !c.turns) << c.what;
        // A watch that told has ended (the next turn tells nothing); one that did not still holds.
        t.SetRotation(glm::angleAxis(1.0f, eng::kVec3Up));
        // Both kinds of case end at 1: a turning change counts 1 and the later turn 0, a moving or
        // scaling change counts 0 and the later turn 1.
        EXPECT_EQ(g_turns, 1) << c.what;
    }

    // Unwatched, nothing is told; with no handler, nothing can be watched.
    eng::SceneObject object("Object");
    object.transform().WatchTurn();
    object.transform().UnwatchTurn();
    object.transform().SetRotation(turned);
    eng::Transform::SetTurnHandler(nullptr);
    object.transform().WatchTurn();
    EXPECT_FALSE(object.transform().turnWatched());
    // The last case of the loop left the count at 1, so 1 here means that the unwatched turn added
    // nothing.
    EXPECT_EQ(g_turns, 1);
}

}  // namespace
