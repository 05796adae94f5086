// The move and change watches of a transform: move notices (position and parent) and change
// notices (any change of the local pose or parent), each told once per arming and independent.
#include "engine/TestUtil.h"

namespace {
using namespace testutil;

using TransformChangeWatchTest = EngineTest;

struct Told {
    int moves = 0, changes = 0;
    unsigned watches = 0;
};
Told told;

TEST_F(TransformChangeWatchTest, EachWatchIsToldOnceOfWhatItWatches) {
    const auto oldMove = eng::Transform::moveHandler();
    const auto oldChange = eng::Transform::changeHandler();
    eng::Transform::SetMoveHandler([](eng::Transform&) { ++told.moves; });
    eng::Transform::SetChangeHandler([](eng::Transform&, unsigned w) {
        ++told.changes;
        told.watches = w;
    });
    auto& parent = world.CreateObject("parent");
    auto& other = world.CreateObject("other");
    struct Case {
        const char* what;
        void (*change)(eng::SceneObject& o, eng::SceneObject& other);
        bool moves;
    };
    const Case cases[] = {
        {"local position", [](eng::SceneObject& o, eng::SceneObject&) { o.transform().SetLocalPosition({1, 2, 3}); }, true},
        {"world position", [](eng::SceneObject& o, eng::SceneObject&) { o.transform().SetPosition({3, 2, 1}); }, true},
        {"local rotation",
         [](eng::SceneObject& o, eng::SceneObject&) { o.transform().SetLocalRotation(eng::QuatFromEulerDegrees({0, 30, 0})); },
         false},
        {"world rotation",
         [](eng::SceneObject& o, eng::SceneObject&) { o.transform().SetRotation(eng::QuatFromEulerDegrees({0, 60, 0})); }, false},
        {"scale", [](eng::SceneObject& o, eng::SceneObject&) { o.transform().SetLocalScale({2, 2, 2}); }, false},
        {"parent", [](eng::SceneObject& o, eng::SceneObject& to) { o.SetParent(&to, false); }, true},
    };
    for (const Case& c : cases) {
        auto& o = world.CreateObject(c.what, &parent);
        told = {};
        o.transform().Watch();
        o.transform().WatchChanges(2);
        o.transform().WatchChanges(1);
        c.change(o, other);
        c.change(o, other);  // the watches ended at the first
        EXPECT_EQ(told.moves, c.moves ? 1 : 0) << c.what;
        EXPECT_EQ(told.changes, 1) << c.what;
        EXPECT_EQ(told.watches, 3u) << c.what;
        EXPECT_EQ(o.transform().changeWatches(), 0u) << c.what;
        // A mover that writes its own transform ends only its own watch (as agents do).
        told = {};
        o.transform().Watch();
        o.transform().WatchChanges(1);
        o.transform().Unwatch();
        c.change(o, parent);  // (the parent case moves back)
        EXPECT_EQ(told.moves, 0) << c.what;
        EXPECT_EQ(told.changes, 1) << c.what;
        EXPECT_EQ(told.watches, 1u) << c.what;
    }
    // Moving the parent tells neither watch of the child.
    auto& child = world.CreateObject("child", &parent);
    told = {};
    child.transform().Watch();
    child.transform().WatchChanges(1);
    parent.transform().SetPosition({5, 0, 0});
    EXPECT_EQ(told.moves + told.changes, 0);
    eng::Transform::SetMoveHandler(oldMove);
    eng::Transform::SetChangeHandler(oldChange);
}

}  // namespace
