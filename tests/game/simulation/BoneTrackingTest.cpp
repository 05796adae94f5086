/*
 * Checks, bit for bit, where BoneTracking::Follow puts an item that tracks a bone. The first test
 * compares it with a twin moved through the plain world setters, over several parents and
 * settings. The second keeps one item following through a chain of changes and compares it with a
 * new component that has never followed, so nothing kept from an earlier follow may show in the
 * result. In both, the change comes first, then the follow, then the comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "game/simulation/AgentLook.h"

using namespace slopeside;

namespace {

// Stricter than ==: 0.0 and -0.0 count as different, while a NaN equals one with the same bits.
// That lets a parent flattened on one axis be compared even if the inverse of its scale is not
// finite.
template <class T> bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

TEST(BoneTrackingTest, AnItemTakesThePoseThatSettingItsWorldPoseOnTheBoneGives) {
    // The item's pose after a follow, against a twin placed through the world setters: first
    // the bone's position, then the offset in the parent's space, then the bone's rotation
    // turned by the offset.
    struct Case {
        const char* what;
        bool parented;
        eng::Vec3 parentScale;
        eng::Vec3 rotationOffset;
        bool position, rotation;
    };
    const Case cases[] = {
        {"turned and stretched parent", true, {1.3f, 0.7f, 2.1f}, {0, 0, 0}, true, true},
        {"rotation offset", true, {1, 1, 1}, {10.0f, -35.0f, 80.0f}, true, true},
        {"parent flattened to nothing on one axis", true, {1, 0, 1}, {0, 90, 0}, true, true},
        {"no parent", false, {1, 1, 1}, {5, 5, 5}, true, true},
        {"position only", true, {2, 2, 2}, {0, 0, 0}, true, false},
        {"rotation only", true, {2, 2, 2}, {0, 45, 0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::World world;
        auto& client = world.CreateObject("Client");
        client.transform().SetLocalPosition({3.0f, 0.5f, -7.0f});
        client.transform().SetLocalRotation(eng::QuatFromEulerDegrees({0.0f, 123.0f, 4.0f}));
        auto& body = client.CreateChild("Body");
        body.transform().SetLocalPosition({0.1f, 1.2f, 0.05f});
        body.transform().SetLocalRotation(eng::QuatFromEulerDegrees({-12.0f, 7.0f, 3.0f}));
        auto& holder = client.CreateChild("Holder");
        holder.transform().SetLocalPosition({-0.2f, 0.3f, 0.4f});
        holder.transform().SetLocalRotation(eng::QuatFromEulerDegrees({20.0f, -50.0f, 0.0f}));
        holder.transform().SetLocalScale(c.parentScale);
        // The twin shares the item's parent, or its lack of one, so equal local poses mean equal
        // world poses.
        eng::SceneObject& item = c.parented ? holder.CreateChild("Cup") : world.CreateObject("Cup");
        eng::SceneObject& twin = c.parented ? holder.CreateChild("Twin") : world.CreateObject("Twin");
        auto& tracking = item.AddComponent<BoneTracking>();
        tracking.bone = &body;
        tracking.positionOffset = {0.3f, 1.0f, 0.35f};
        tracking.rotationOffset = c.rotationOffset;
        tracking.hasPositionTracking = c.position;
        tracking.hasRotationTracking = c.rotation;
        for (int frame = 0; frame < 3; ++frame) {
            // The client moves before each follow and takes bone and holder along; an item without
            // a parent has to cover the whole move itself.
            client.transform().SetLocalPosition(client.transform().localPosition() + eng::Vec3(0.37f, 0.0f, -0.11f));
            tracking.Follow();
            eng::Transform& t = twin.transform();
            if (c.position) {
                t.SetPosition(body.transform().position());
                // The offset is added to the local position, so the parent's scale and turn act on
                // it: under scale 1.3, 0.7, 2.1 the offset 0.3, 1.0, 0.35 spans 0.39, 0.7, 0.735
                // before the turn. The world position must be set first, as it overwrites the
                // local one.
                t.SetLocalPosition(t.localPosition() + tracking.positionOffset);
            }
            // With the bone on the left, the offset turns about the bone's own axes. When a flag
            // is off the twin keeps its former value, and the item must too.
            if (c.rotation) t.SetRotation(body.transform().rotation() * eng::QuatFromEulerDegrees(c.rotationOffset));
            EXPECT_TRUE(SameBits(item.transform().localPosition(), t.localPosition())) << "frame " << frame;
            EXPECT_TRUE(SameBits(item.transform().localRotation(), t.localRotation())) << "frame " << frame;
        }
    }
}

TEST(BoneTrackingTest, AnItemFollowsEveryChangeAsAFreshItemWould) {
    // One item follows frame after frame while something changes between follows (or nothing
    // does); a new item made beside it each time, which has never followed, shows the pose a
    // follow must give.
    eng::World world;
    auto& seat = world.CreateObject("Seat");
    auto& client = seat.CreateChild("Client");
    client.transform().SetLocalPosition({3.0f, 0.5f, -7.0f});
    client.transform().SetLocalRotation(eng::QuatFromEulerDegrees({0.0f, 123.0f, 4.0f}));
    auto& body = client.CreateChild("Body");
    body.transform().SetLocalPosition({0.1f, 1.2f, 0.05f});
    auto& hand = body.CreateChild("Hand");
    hand.transform().SetLocalPosition({0.2f, -0.1f, 0.3f});
    auto& holder = client.CreateChild("Holder");
    holder.transform().SetLocalScale({1.3f, 0.7f, 2.1f});
    eng::SceneObject& item = holder.CreateChild("Cup");
    auto& tracking = item.AddComponent<BoneTracking>();
    tracking.bone = &body;
    tracking.positionOffset = {0.3f, 1.0f, 0.35f};
    tracking.rotationOffset = {0.0f, 30.0f, 0.0f};

    using Change = void (*)(eng::SceneObject& seat, eng::SceneObject& client, eng::SceneObject& body,
                            eng::SceneObject& hand, eng::SceneObject& holder, eng::SceneObject& item, BoneTracking& t);
    struct Step {
        const char* what;
        Change change;
    };
    // The steps build on each other and their order counts: the item leaves the holder only after
    // the holder's scale was tried, and the hand becomes the bone before the body, its parent,
    // moves. Lambdas without captures convert to the plain function pointer.
    const Step steps[] = {
        {"nothing", [](auto&, auto&, auto&, auto&, auto&, auto&, auto&) {}},
        {"the client walks", [](auto&, auto& c, auto&, auto&, auto&, auto&, auto&) {
             // Bone and holder move together, so the item's local pose stays the same but for
             // rounding, which the bit comparison still sees.
             c.transform().SetLocalPosition(c.transform().localPosition() + eng::Vec3(0.37f, 0.0f, -0.11f));
         }},
        {"nothing again", [](auto&, auto&, auto&, auto&, auto&, auto&, auto&) {}},
        {"the seat above the client turns", [](auto& s, auto&, auto&, auto&, auto&, auto&, auto&) {
             s.transform().SetLocalRotation(eng::QuatFromEulerDegrees({5.0f, 40.0f, 0.0f}));
         }},
        {"the bone bends", [](auto&, auto&, auto& b, auto&, auto&, auto&, auto&) {
             b.transform().SetLocalRotation(eng::QuatFromEulerDegrees({-12.0f, 7.0f, 3.0f}));
         }},
        {"the holder is scaled", [](auto&, auto&, auto&, auto&, auto& h, auto&, auto&) {
             h.transform().SetLocalScale({0.5f, 1.5f, 1.0f});
         }},
        {"the item is moved by someone else", [](auto&, auto&, auto&, auto&, auto&, auto& i, auto&) {
             // Neither bone, parent nor settings change here, so a follow that looked only at
             // those would leave the item at 9, 9, 9.
             i.transform().SetLocalPosition({9.0f, 9.0f, 9.0f});
         }},
        {"the item goes to another parent", [](auto& s, auto&, auto&, auto&, auto&, auto& i, auto&) {
             i.SetParent(&s, false);
         }},
        {"another bone", [](auto&, auto&, auto&, auto& hand, auto&, auto&, auto& t) { t.bone = &hand; }},
        {"the new bone's parent moves", [](auto&, auto&, auto& b, auto&, auto&, auto&, auto&) {
             // The hand's own local pose stays as it was; its world pose changes through the body
             // alone.
             b.transform().SetLocalPosition({0.0f, 1.1f, 0.0f});
         }},
        {"a new position offset", [](auto&, auto&, auto&, auto&, auto&, auto&, auto& t) { t.positionOffset.y = 0.8f; }},
        {"a new rotation offset", [](auto&, auto&, auto&, auto&, auto&, auto&, auto& t) { t.rotationOffset.x = 15.0f; }},
        {"rotation no longer followed, then the bone turns", [](auto&, auto&, auto& b, auto&, auto&, auto&, auto& t) {
             t.hasRotationTracking = false;
             // The hand sits off the body's origin, so this turn moves it too: the position must
             // follow while the rotation holds.
             b.transform().SetLocalRotation(eng::QuatFromEulerDegrees({0.0f, 90.0f, 0.0f}));
         }},
        {"rotation followed again", [](auto&, auto&, auto&, auto&, auto&, auto&, auto& t) { t.hasRotationTracking = true; }},
    };
    // A first follow before the chain makes the opening step, where nothing changes, a true
    // repeat.
    tracking.Follow();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const eng::Vec3 before = item.transform().localPosition();
        const eng::Quat turnBefore = item.transform().localRotation();
        step.change(seat, client, body, hand, holder, item, tracking);
        tracking.Follow();
        // The fresh item starts from the pose the followed one had, so that settings not
        // followed (the rotation, once switched off) read the same.
        eng::SceneObject& fresh = item.parent() ? item.parent()->CreateChild("Fresh") : world.CreateObject("Fresh");
        fresh.transform().SetLocalPosition(before);
        fresh.transform().SetLocalRotation(turnBefore);
        auto& f = fresh.AddComponent<BoneTracking>();
        // Settings are copied after the change, so the fresh item sees the new bone, offsets and
        // flags.
        f.bone = tracking.bone;
        f.positionOffset = tracking.positionOffset;
        f.rotationOffset = tracking.rotationOffset;
        f.hasPositionTracking = tracking.hasPositionTracking;
        f.hasRotationTracking = tracking.hasRotationTracking;
        f.Follow();
        EXPECT_TRUE(SameBits(item.transform().localPosition(), fresh.transform().localPosition()));
        EXPECT_TRUE(SameBits(item.transform().localRotation(), fresh.transform().localRotation()));
        // Removed at once, so that no fresh items gather under the parent from step to step.
        world.DestroyImmediate(fresh);
    }
}

}  // namespace
