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
        eng::SceneObject& item = c.parented ? holder.CreateChild("Cup") : world.CreateObject("Cup");
        eng::SceneObject& twin = c.parented ? holder.CreateChild("Twin") : world.CreateObject("Twin");
        auto& tracking = item.AddComponent<BoneTracking>();
        tracking.bone = &body;
        tracking.positionOffset = {0.3f, 1.0f, 0.35f};
        tracking.rotationOffset = c.rotationOffset;
        tracking.hasPositionTracking = c.position;
        tracking.hasRotationTracking = c.rotation;
        for (int frame = 0; frame < 3; ++frame) {
            client.transform().SetLocalPosition(client.transform().localPosition() + eng::Vec3(0.37f, 0.0f, -0.11f));
            tracking.Follow();
            eng::Transform& t = twin.transform();
            if (c.position) {
                t.SetPosition(body.transform().position());
                t.SetLocalPosition(t.localPosition() + tracking.positionOffset);
            }
            if (c.rotation) t.SetRotation(body.transform().rotation() * eng::QuatFromEulerDegrees(c.rotationOffset));
            EXPECT_TRUE(SameBits(item.transform().localPosition(), t.localPosition())) << "frame " << frame;
            EXPECT_TRUE(SameBits(item.transform().localRotation(), t.localRotation())) << "frame " << frame;
        }
    }
}

}  // namespace
