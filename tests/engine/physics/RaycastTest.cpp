/*
 * Builds scenes of box colliders and checks what ray and line queries report about them: which
 * objects are hit, in what order, how far away and on which face. The queries are static and name
 * no world, so they act on the current one, which here is the fixture's. Changes to transforms,
 * layers and colliders are usually followed by a cast with no step between, since a query must see
 * the scene as it stands. Most tests use hand-worked distances; the large random one compares with
 * a plain loop over every box, and the last reads a collider's fields from JSON.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "TestSupport.h"
#include "engine/content/JsonReader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"

using eng::BoxCollider;
using eng::LayerMask;
using eng::Physics;
using eng::RaycastHit;
using eng::SceneObject;
using eng::Vec3;

namespace {

// Each test gets a new fixture and so an empty world. As a member, the world is constructed before
// the constructor's body resets the clock.
class RaycastTest : public ::testing::Test {
protected:
    RaycastTest() { eng::Time::Reset(); }

    // The position is set in world space after parenting, so a parent's pose does not shift it,
    // while the size still takes the parent's scale. The layer is given before the collider is
    // added; the size and trigger flag change after it, on a collider that already exists.
    SceneObject& Box(const std::string& name, Vec3 position, Vec3 size, int layer = 0, bool trigger = false,
                     SceneObject* parent = nullptr) {
        SceneObject& o = world.CreateObject(name, parent);
        o.SetLayer(layer);
        o.transform().SetPosition(position);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(trigger);
        return o;
    }
    // A hit without an object gives "?", so a wrong result fails a name comparison instead of
    // dereferencing null.
    static std::string NameOf(const RaycastHit& h) { return h.gameObject() ? h.gameObject()->name() : "?"; }

    eng::World world;
};

// The boxes are created out of depth order, so creation order cannot pass for distance order.
// "Behind" spans z -6 to -4, before the ray's start, and "Beside" spans x 4 to 6, which a ray
// along x = 0 never meets.
TEST_F(RaycastTest, RaycastAllIsNearestFirstAndHonoursTheMask) {
    Box("Far", {0, 0, 15}, {2, 2, 2}, 2);
    Box("Near", {0, 0, 5}, {2, 2, 2}, 1);
    Box("Middle", {0, 0, 10}, {2, 2, 2}, 0);
    Box("Behind", {0, 0, -5}, {2, 2, 2}, 0);
    Box("Beside", {5, 0, 10}, {2, 2, 2}, 0);
    const eng::Ray ray{{0, 0, 0}, {0, 0, 3}};  // not unit: distances are still in world units

    struct Case {
        LayerMask mask;
        float maxDistance;
        std::vector<std::pair<std::string, float>> hits;
    };
    // Each box is 2 deep, so its near face lies one unit before its centre: 5, 10 and 15 give 4, 9
    // and 14. The limit of 9.5 therefore keeps Middle and drops Far.
    const std::vector<Case> cases{
        {LayerMask::Everything(), Physics::kInfinity, {{"Near", 4}, {"Middle", 9}, {"Far", 14}}},
        {LayerMask::Of({0, 2}), Physics::kInfinity, {{"Middle", 9}, {"Far", 14}}},
        {LayerMask::Layer(1), Physics::kInfinity, {{"Near", 4}}},
        {LayerMask::Nothing(), Physics::kInfinity, {}},
        {LayerMask::Everything(), 9.5f, {{"Near", 4}, {"Middle", 9}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, float>> got;
        for (const RaycastHit& h : Physics::RaycastAll(ray, c.maxDistance, c.mask)) {
            got.emplace_back(NameOf(h), h.distance);
            // The ray starts at the origin and runs along +z, so the z of the hit point is the
            // distance itself.
            EXPECT_NEAR(h.point.z, h.distance, 1e-4f);
            EXPECT_EQ(h.normal, Vec3(0, 0, -1));
        }
        EXPECT_EQ(got, c.hits) << "mask " << c.mask.value << " max " << c.maxDistance;

        RaycastHit first;
        const bool any = Physics::Raycast(ray, c.maxDistance, c.mask, first);
        // The single-hit query must agree with the full list: it finds something exactly when the
        // list is not empty, and then the list's first entry.
        ASSERT_EQ(any, !c.hits.empty());
        if (any) {
            EXPECT_EQ(NameOf(first), c.hits.front().first);
        }
    }
}

TEST_F(RaycastTest, LayersShapesAndFlagsChangedAfterEnablingAreSeen) {
    SceneObject& car = Box("Car", {0, 0, 5}, {2, 2, 2}, 0);
    Box("Wall", {0, 0, 10}, {2, 2, 2}, 3);
    const eng::Ray ray{{0, 0, 0}, {0, 0, 1}};
    // Runs a new query on each call, so successive calls show the effect of the changes made
    // between them.
    const auto names = [&](LayerMask mask, eng::QueryTriggers triggers = eng::QueryTriggers::Hit) {
        std::vector<std::string> out;
        for (const RaycastHit& h : Physics::RaycastAll(ray, 20.0f, mask, triggers)) out.push_back(NameOf(h));
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(LayerMask::Layer(0)), Names{"Car"});
    car.SetLayer(10);
    EXPECT_EQ(names(LayerMask::Layer(0)), Names{});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(names(LayerMask::Of({3, 10})), (Names{"Car", "Wall"}));
    // Moved while outside the mask, then cast at with it: seen where it is now.
    car.transform().SetPosition({0, 0, 15});
    EXPECT_EQ(names(LayerMask::Of({3, 10})), (Names{"Wall", "Car"}));
    auto* box = car.GetComponent<BoxCollider>();
    // The object stays at z 15 but its box now sits around z 5, so Car is hit at 4, ahead of Wall
    // at 9. No transform is touched: the shape change alone must be noticed.
    box->SetCenter({0, 0, -10});
    EXPECT_EQ(names(LayerMask::Everything()), (Names{"Car", "Wall"}));
    box->SetTrigger(true);
    EXPECT_EQ(names(LayerMask::Everything(), eng::QueryTriggers::Ignore), Names{"Wall"});
}

// A tree built outside the world (as a template's copy is) sets its layers before any collider
// of it registers: that costs the world's layer filter no refresh, and the colliders still
// join the masks of the layers they were given.
TEST_F(RaycastTest, ACopyBuiltOutsideTheWorldJoinsItsLayersMask) {
    Box("Wall", {0, 0, 10}, {2, 2, 2}, 3);
    const eng::Ray ray{{0, 0, 0}, {0, 0, 1}};
    using Names = std::vector<std::string>;
    const auto names = [&](LayerMask mask) {
        Names out;
        for (const RaycastHit& h : Physics::RaycastAll(ray, 20.0f, mask)) out.push_back(NameOf(h));
        return out;
    };
    EXPECT_EQ(names(LayerMask::Layer(7)), Names{});  // the layer-7 list exists before the copy

    // The counter is static and shared by all objects, so the test compares with a saved value and
    // not with zero.
    const uint64_t before = SceneObject::layerChanges();
    auto tree = std::make_unique<SceneObject>("Car");
    tree->SetLayer(7);
    tree->transform().SetPosition({0, 0, 5});
    tree->AddComponent<BoxCollider>().SetSize({2, 2, 2});
    auto child = std::make_unique<SceneObject>("Bumper");
    child->SetLayer(3);
    // Local z 10 under a parent at z 5 puts the bumper at world z 15. With a size of 1 it is hit
    // at 14.5, behind Wall at 9.
    child->transform().SetLocalPosition({0, 0, 10});
    child->AddComponent<BoxCollider>().SetSize({1, 1, 1});
    tree->AddChild(std::move(child));
    EXPECT_EQ(SceneObject::layerChanges(), before);

    // Ownership passes to the world here and leaves `tree` null; the returned reference is what
    // the rest of the test uses.
    SceneObject& car = world.Adopt(std::move(tree), nullptr);
    EXPECT_EQ(names(LayerMask::Layer(7)), Names{"Car"});
    EXPECT_EQ(names(LayerMask::Layer(3)), (Names{"Wall", "Bumper"}));
    // Once in the world, a change of layer is counted and seen.
    car.SetLayer(3);
    EXPECT_EQ(SceneObject::layerChanges(), before + 1);
    EXPECT_EQ(names(LayerMask::Layer(7)), Names{});
    // The near faces are at 4, 9 and 14.5. Bumper had layer 3 already, so only the car's own
    // change was counted.
    EXPECT_EQ(names(LayerMask::Layer(3)), (Names{"Car", "Wall", "Bumper"}));
}

TEST_F(RaycastTest, TriggersAreHitUnlessIgnored) {
    Box("TapZone", {0, 0, 5}, {2, 2, 2}, 0, true);
    Box("Wall", {0, 0, 10}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::kInfinity, LayerMask::Everything(), hit));
    EXPECT_EQ(NameOf(hit), "TapZone");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::kInfinity, LayerMask::Everything(), hit,
                                 eng::QueryTriggers::Ignore));
    EXPECT_EQ(NameOf(hit), "Wall");
}

TEST_F(RaycastTest, TurnedAndScaledBoxIsHitOnItsRealFaces) {
    // A cube of size 2 turned 45 degrees about the vertical, under a parent that doubles it:
    // world half diagonal 2 * sqrt(2).
    SceneObject& parent = world.CreateObject("Parent");
    parent.transform().SetLocalScale({2, 2, 2});
    parent.transform().SetPosition({0, 0, 10});
    parent.transform().SetRotation(eng::QuatFromEulerDegrees({0, 45, 0}));
    Box("Cube", {0, 0, 10}, {2, 2, 2}, 0, false, &parent);
    // The side is 2 * 2 = 4, so half the diagonal is about 2.828 and the front edge stands at z
    // 7.172. A ray at x meets the sloping face |x| further on: x = 2.5 gives about 9.672, while
    // 2.9 passes the side corner.
    const float corner = 10.0f - 2.0f * std::sqrt(2.0f);
    const float s = std::sqrt(0.5f);

    struct Case {
        float x;
        bool hit;
        float distance;
        Vec3 normal;
    };
    const std::vector<Case> cases{
        {0.5f, true, corner + 0.5f, {s, 0, -s}},   // the faces slope at 45 degrees from the front corner
        {-1.0f, true, corner + 1.0f, {-s, 0, -s}},
        {2.5f, true, corner + 2.5f, {s, 0, -s}},   // beyond an unturned cube's side, inside the turned one
        {2.9f, false, 0, {}},                      // past the side corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        RaycastHit hit;
        ASSERT_EQ(Physics::Raycast({c.x, 0, 0}, {0, 0, 1}, 100.0f, LayerMask::Everything(), hit), c.hit);
        // A miss has no distance or normal to compare; the zeros in its row only fill the fields.
        if (!c.hit) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f);
    }
}

TEST_F(RaycastTest, ARayDoesNotHitTheBoxItStartsIn) {
    // A car's obstacle ray starts inside the car's own box.
    Box("Car", {0, 0, 0}, {2, 2, 4});
    // This box spans z 2 to 6 and shares the face at z 2 with Car, which the ray leaves there.
    // From 1.5 that is a hit at 0.5, and it must be credited to CarAhead alone.
    Box("CarAhead", {0, 0, 4}, {2, 2, 4});
    const auto hits = Physics::RaycastAll({{0, 0, 1.5f}, {0, 0, 1}}, 1.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(NameOf(hits[0]), "CarAhead");
    EXPECT_NEAR(hits[0].distance, 0.5f, 1e-5f);
}

TEST_F(RaycastTest, QueriesSeeObjectsWhereTheyAreNow) {
    SceneObject& box = Box("Box", {0, 0, 5}, {1, 1, 1});
    world.Step(0.02f);
    box.transform().SetPosition({0, 0, 20});  // moved after the fixed step, in the same frame
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, LayerMask::Everything(), hit));
    // The near face is at 20 - 0.5. A box left where the step last saw it would give 4.5.
    EXPECT_NEAR(hit.distance, 19.5f, 1e-5f);

    // Disabling takes effect on the very next query, with no step needed.
    box.GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, LayerMask::Everything(), hit));
}

TEST_F(RaycastTest, LinecastStopsAtTheSegmentsEnd) {
    Box("Post", {0, 0, 10}, {2, 2, 2});
    RaycastHit hit;
    // The near face is at z 9, so a segment ending at 8.9 falls short and one ending at 9.1
    // reaches it.
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 8.9f}));
    ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 9.1f}, LayerMask::Everything(), hit));
    EXPECT_NEAR(hit.distance, 9.0f, 1e-5f);
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 20}, LayerMask::Layer(3)));
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 0})) << "an empty segment hits nothing";
}

TEST_F(RaycastTest, RaysAmongParkedAndDrivingBoxesFindWhatTestingEveryBoxFinds) {
    // A car park: most boxes stand, some drive (alone or by their parent), some leave, come
    // and change layer; rays of every length and direction (along an axis, vertical, endless)
    // must give the hits of testing every box, in the same order.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-60.0f, 60.0f), unit(0.0f, 1.0f), sz(0.5f, 4.0f);
    std::vector<SceneObject*> parents{&world.CreateObject("Convoy"), &world.CreateObject("Ferry")};
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 300; ++i) {
        // Every tenth box gets a parent, alternating between the two: 0 goes to Convoy, 10 to
        // Ferry, 20 to Convoy again.
        SceneObject* parent = i % 10 == 0 ? parents[static_cast<size_t>(i / 10) % 2] : nullptr;
        SceneObject& o = Box("Car" + std::to_string(i), {pos(rng), 0, pos(rng) * 0.3f}, {sz(rng), 1.5f, sz(rng)},
                             i % 7 == 0 ? 11 : 10, i % 13 == 0, parent);
        o.transform().SetRotation(eng::QuatFromEulerDegrees({0, unit(rng) * 360.0f, 0}));
        boxes.push_back(o.GetComponent<BoxCollider>());
    }
    const LayerMask vehicles = LayerMask::Of({10, 11});
    // The reference answer: recomputes every box from its present state and keeps nothing between
    // calls. Checking enabled() is enough because this test never deactivates an object.
    const auto expected = [&](const eng::Ray& ray, float maxDistance, eng::QueryTriggers triggers) {
        std::vector<std::pair<float, size_t>> found;
        const Vec3 dir = ray.direction / glm::length(ray.direction);  // as the query normalises it
        for (size_t i = 0; i < boxes.size(); ++i) {
            const BoxCollider* b = boxes[i];
            if (!b->enabled() || !vehicles.Contains(b->gameObject().layer())) continue;
            if (triggers == eng::QueryTriggers::Ignore && b->isTrigger()) continue;
            float t;
            Vec3 n;
            if (b->ComputeWorldBox().Raycast(ray.origin, dir, maxDistance, t, n)) found.emplace_back(t, i);
        }
        // Equal distances in the order the boxes were first enabled: the order of `boxes`.
        std::sort(found.begin(), found.end());
        std::vector<std::pair<float, std::string>> out;
        for (const auto& [t, i] : found) out.emplace_back(t, boxes[i]->gameObject().name());
        return out;
    };
    const std::vector<Vec3> directions{{1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {1, 0, 1}, {-0.3f, 0.05f, 1}};
    int hits = 0;
    for (int round = 0; round < 40; ++round) {
        // Every other round the list of boxes stays the same: only moves.
        const bool churn = round % 2 == 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const float r = unit(rng);
            // About 1% of the boxes are switched on or off in such a round and 0.5% change layer.
            // Layer 3 lies outside the queried mask, so a box going from 10 to 3 must vanish from
            // the results, and come back when it returns to 10.
            if (churn && r < 0.01f) boxes[i]->SetEnabled(!boxes[i]->enabled());
            else if (churn && r < 0.015f) boxes[i]->gameObject().SetLayer(boxes[i]->gameObject().layer() == 10 ? 3 : 10);
        }
        if (round % 4 == 0) parents[static_cast<size_t>(round / 4) % 2]->transform().SetPosition({pos(rng), 0, pos(rng)});
        // Only every third round steps, so most rays are cast while moves are still waiting for a
        // step.
        if (round % 3 == 0) world.Step(0.02f);
        for (int k = 0; k < 60; ++k) {
            // Between rays some drive on, a few stop or start.
            for (size_t i = static_cast<size_t>(k % 4); i < boxes.size(); i += 4) {
                SceneObject& o = boxes[i]->gameObject();
                // Boxes with i % 5 == 1 drive whenever their turn comes, others once in a hundred.
                // The start at k % 4 with a stride of 4 gives each box a turn once in four rays.
                if (i % 5 == 1 || unit(rng) < 0.01f)
                    o.transform().SetLocalPosition(o.transform().localPosition() + Vec3{0.4f, 0, 0.1f});
            }
            const Vec3 d = k % 3 == 0 ? directions[static_cast<size_t>(k / 3) % directions.size()]
                                      : Vec3{unit(rng) - 0.5f, 0, unit(rng) - 0.5f};
            // The boxes are 1.5 high with centres at y 0, so they reach from -0.75 to 0.75. A
            // start at 0.5 is within that height; from 5, only the downward direction can hit.
            const eng::Ray ray{{pos(rng), k % 7 == 0 ? 5.0f : 0.5f, pos(rng) * 0.3f}, d};
            const float maxDistance = k % 4 == 0 ? Physics::kInfinity : 1.0f + unit(rng) * 30.0f;
            const auto triggers = k % 2 ? eng::QueryTriggers::Hit : eng::QueryTriggers::Ignore;
            const auto want = expected(ray, maxDistance, triggers);
            std::vector<std::pair<float, std::string>> got;
            for (const RaycastHit& h : Physics::RaycastAll(ray, maxDistance, vehicles, triggers))
                got.emplace_back(h.distance, NameOf(h));
            // Distances are compared exactly, with no tolerance, so the reference must do the same
            // arithmetic as the query, its normalising included.
            ASSERT_EQ(got, want) << "round " << round << " ray " << k;
            RaycastHit first;
            ASSERT_EQ(Physics::Raycast(ray, maxDistance, vehicles, first, triggers), !want.empty());
            if (!want.empty()) {
                EXPECT_EQ(NameOf(first), want.front().second);
            }
            hits += static_cast<int>(want.size());
        }
    }
    // Two empty lists also agree, so the 2400 rays must yield enough hits for the comparison to
    // mean something.
    EXPECT_GT(hits, 500);
}

TEST_F(RaycastTest, BoxColliderReadsItsAuthoredFields) {
    eng::TypeRegistry registry;
    eng::RegisterPhysicsTypes(registry);
    const auto* type = registry.FindComponent("BoxCollider");
    ASSERT_NE(type, nullptr);
    SceneObject& o = world.CreateObject("Gate");
    // The registry hands back a general component; the downcast holds because the type was looked
    // up as BoxCollider.
    auto& c = static_cast<BoxCollider&>(type->add(o));
    const eng::Json json = eng::Json::parse(R"({"center": [1, 2, 3], "size": [4, 5, 6], "isTrigger": true})");
    std::vector<eng::JsonReader::Deferred> deferred;
    const std::string file = "gate.json";
    eng::JsonReader reader(file, json, "", deferred);
    type->read(c, reader);
    reader.CheckNoUnknownKeys();
    // All six numbers differ, so swapped axes, or centre and size exchanged, would show.
    EXPECT_EQ(c.center(), Vec3(1, 2, 3));
    EXPECT_EQ(c.size(), Vec3(4, 5, 6));
    EXPECT_TRUE(c.isTrigger());
}

}  // namespace
