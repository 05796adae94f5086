#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <set>

#include "TestSupport.h"
#include "engine/content/JsonReader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

using eng::BoxCollider;
using eng::SceneObject;
using eng::Vec3;

namespace {

// Writes "<own object> enter|exit <other object>" for every trigger callback it receives.
struct Recorder : eng::Component {
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(eng::Collider& other) override { Write("enter", other); }
    void OnTriggerExit(eng::Collider& other) override { Write("exit", other); }
    void Write(const char* what, const eng::Collider& other) {
        log->push_back(name() + " " + what + " " + other.gameObject().name());
    }
};

class TriggerTest : public ::testing::Test {
protected:
    TriggerTest() { eng::Time::Reset(); }

    SceneObject& Box(const std::string& name, Vec3 position, Vec3 size, bool trigger, SceneObject* parent = nullptr) {
        SceneObject& o = world.CreateObject(name, parent);
        o.transform().SetPosition(position);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(trigger);
        o.AddComponent<Recorder>().log = &log;
        return o;
    }
    // One frame of one fixed step.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(0.02f);
    }
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    eng::World world;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Reads a shape into a collider as content does.
void ReadShape(BoxCollider& box, Vec3 center, Vec3 size) {
    eng::Json json = {{"center", {center.x, center.y, center.z}}, {"size", {size.x, size.y, size.z}}};
    std::vector<eng::JsonReader::Deferred> deferred;
    const std::string file = "box.json";
    eng::JsonReader reader(file, json, "", deferred);
    box.Reflect(reader);
}

TEST_F(TriggerTest, ObjectMovedByItsTransformEntersAndLeavesOnBothSides) {
    Box("Gate", {5, 0, 0}, {2, 2, 2}, true);
    SceneObject& car = Box("Car", {0, 0, 0}, {1, 1, 1}, false);
    std::vector<std::pair<int, std::string>> seen;
    for (int x = 0; x <= 9; ++x) {
        car.transform().SetPosition({float(x), 0, 0});
        Step();
        for (auto& line : TakeLog()) seen.emplace_back(x, line);
    }
    // The boxes overlap while |x - 5| <= 1.5; touching counts.
    const std::vector<std::pair<int, std::string>> expected{
        {4, "Gate enter Car"}, {4, "Car enter Gate"}, {7, "Gate exit Car"}, {7, "Car exit Gate"}};
    EXPECT_EQ(seen, expected);
}

TEST_F(TriggerTest, ColliderOnAChildMovesWithItsParent) {
    Box("Seat", {0, 10, 0}, {1, 1, 1}, true);
    SceneObject& chair = world.CreateObject("Chair");
    Box("Rider", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false, &chair);
    Step();
    EXPECT_TRUE(TakeLog().empty());
    chair.transform().SetPosition({0, 10, 0});
    Step();
    EXPECT_EQ(TakeLog(), (Log{"Seat enter Rider", "Rider enter Seat"}));
    // Turning the parent swings the child out of the seat: the child sits 3 units off the pivot.
    chair.transform().SetPosition({0, 10, -3});
    chair.GetChild(0)->transform().SetLocalPosition({0, 0, 3});
    Step();
    EXPECT_TRUE(TakeLog().empty());
    chair.transform().SetRotation(eng::QuatFromEulerDegrees({0, 90, 0}));
    Step();
    EXPECT_EQ(TakeLog(), (Log{"Seat exit Rider", "Rider exit Seat"}));
}

TEST_F(TriggerTest, TurnedBoxesAreTestedAsTheyAreNotAsTheirBounds) {
    // A cube turned 45 degrees: its bounds reach the probe, its corner does not.
    SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.transform().SetRotation(eng::QuatFromEulerDegrees({0, 45, 0}));
    SceneObject& probe = Box("Probe", {1.25f, 0, 1.25f}, {0.4f, 0.4f, 0.4f}, false);
    Box("Far", {50, 0, 50}, {1, 1, 1}, false);
    Step(3);
    EXPECT_TRUE(TakeLog().empty());
    // On the turned face's side: inside the box, though outside where an unturned cube would end.
    probe.transform().SetPosition({1.2f, 0, 0});
    Step();
    EXPECT_EQ(TakeLog(), (Log{"Zone enter Probe", "Probe enter Zone"}));
}

TEST_F(TriggerTest, WhichPairsReport) {
    struct Case {
        const char* what;
        bool firstTrigger, secondTrigger, sameObject;
        Log expected;
    };
    const std::vector<Case> cases{
        {"trigger and collider", true, false, false, {"A enter B", "B enter A"}},
        {"collider and trigger", false, true, false, {"B enter A", "A enter B"}},
        {"two triggers, once each", true, true, false, {"A enter B", "B enter A"}},
        {"two colliders", false, false, false, {}},
        {"a trigger and a collider of one object", true, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& a = Box("A", {0, 0, 0}, {1, 1, 1}, c.firstTrigger);
        SceneObject* b = &a;
        if (c.sameObject) {
            auto& extra = a.AddComponent<BoxCollider>();
            extra.SetTrigger(c.secondTrigger);
        } else {
            b = &Box("B", {0.5f, 0, 0}, {1, 1, 1}, c.secondTrigger);
        }
        Step(2);
        EXPECT_EQ(TakeLog(), c.expected);
        world.DestroyImmediate(a);
        if (b != &a) world.DestroyImmediate(*b);
        TakeLog();
    }
}

TEST_F(TriggerTest, ACollidersDepartureWhileInsideSendsTheExitAtOnce) {
    struct Case {
        const char* what;
        bool triggerLeaves;  // otherwise the visitor does
        std::function<void(eng::World&, SceneObject&)> leave;
        Log expected;
    };
    auto disable = [](eng::World&, SceneObject& o) { o.GetComponent<BoxCollider>()->SetEnabled(false); };
    auto deactivate = [](eng::World&, SceneObject& o) { o.SetActive(false); };
    auto destroyNow = [](eng::World& w, SceneObject& o) { w.DestroyImmediate(o); };
    auto destroyCollider = [](eng::World& w, SceneObject& o) { w.Destroy(*o.GetComponent<BoxCollider>()); };
    auto destroyParent = [](eng::World& w, SceneObject& o) { w.Destroy(*o.parent()); };
    const std::vector<Case> cases{
        // The object stays: both sides hear of it.
        {"collider disabled", false, disable, {"Zone exit Client", "Client exit Zone"}},
        {"collider destroyed", false, destroyCollider, {"Zone exit Client", "Client exit Zone"}},
        {"trigger disabled", true, disable, {"Zone exit Client", "Client exit Zone"}},
        // The object goes: only the other side hears.
        {"object deactivated", false, deactivate, {"Zone exit Client"}},
        {"object destroyed at once", false, destroyNow, {"Zone exit Client"}},
        {"parent destroyed at the end of the frame", false, destroyParent, {"Zone exit Client"}},
        {"trigger's object destroyed", true, destroyNow, {"Client exit Zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& holder = world.CreateObject("Holder");
        SceneObject& zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true, c.triggerLeaves ? &holder : nullptr);
        SceneObject& client = Box("Client", {0, 0, 0}, {1, 1, 1}, false, c.triggerLeaves ? nullptr : &holder);
        Step();
        ASSERT_EQ(TakeLog().size(), 2u);
        const eng::ObjectId zoneId = zone.Id(), clientId = client.Id(), holderId = holder.Id();
        c.leave(world, c.triggerLeaves ? zone : client);
        Step();  // deferred destruction happens at the end of this frame
        EXPECT_EQ(TakeLog(), c.expected);
        Step(2);
        EXPECT_TRUE(TakeLog().empty()) << "no second exit, nothing sent to a destroyed object";
        // Clean up whatever is left.
        for (eng::ObjectId id : {zoneId, clientId, holderId})
            if (auto* o = static_cast<SceneObject*>(eng::Object::Resolve(id))) world.DestroyImmediate(*o);
        TakeLog();
    }
}

TEST_F(TriggerTest, ReenabledColliderEntersAgain) {
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    SceneObject& client = Box("Client", {0, 0, 0}, {1, 1, 1}, false);
    Step();
    client.SetActive(false);
    Step();
    TakeLog();
    client.SetActive(true);
    Step();
    EXPECT_EQ(TakeLog(), (Log{"Zone enter Client", "Client enter Zone"}));
}

// On entering, sends the visitor away.
struct Bouncer : eng::Component {
    enum Mode { Deactivate, Destroy, DisableCollider } mode = Deactivate;
    void OnTriggerEnter(eng::Collider& other) override {
        switch (mode) {
            case Deactivate: other.gameObject().SetActive(false); break;
            case Destroy: world().DestroyImmediate(other.gameObject()); break;
            case DisableCollider: other.SetEnabled(false); break;
        }
    }
};

TEST_F(TriggerTest, CallbacksMayRemoveObjectsWhileEventsAreDelivered) {
    for (auto mode : {Bouncer::Deactivate, Bouncer::Destroy, Bouncer::DisableCollider}) {
        SCOPED_TRACE(mode);
        SceneObject& door = Box("Door", {0, 0, 0}, {4, 4, 4}, true);
        door.AddComponent<Bouncer>().mode = mode;
        Box("A", {0, 0, 0}, {1, 1, 1}, false);
        Box("B", {0.5f, 0, 0}, {1, 1, 1}, false);
        Step();
        // Each visitor leaves inside the door's enter call: the door hears the exit at once;
        // the visitor, whose turn had not come, hears neither enter nor exit.
        EXPECT_EQ(TakeLog(), (Log{"Door enter A", "Door exit A", "Door enter B", "Door exit B"}));
        Step();
        EXPECT_TRUE(TakeLog().empty());
        EXPECT_EQ(eng::Physics::Current()->contactCount(), 0u);
        world.DestroyImmediate(door);
        for (const char* n : {"A", "B"})
            for (auto& r : world.activeScene()->rootObjects())
                if (r->name() == n) {
                    world.DestroyImmediate(*r);
                    break;
                }
    }
}

TEST_F(TriggerTest, EventsComeInAFixedOrderExitsFirst) {
    // Pairs are ordered by the order the colliders were first enabled.
    Box("T1", {0, 0, 0}, {2, 2, 2}, true);
    Box("T2", {10, 0, 0}, {2, 2, 2}, true);
    SceneObject& v1 = Box("V1", {10, 0, 0}, {1, 1, 1}, false);
    SceneObject& v2 = Box("V2", {20, 0, 0}, {1, 1, 1}, false);
    Step();
    EXPECT_EQ(TakeLog(), (Log{"T2 enter V1", "V1 enter T2"}));
    v2.transform().SetPosition({10, 0, 0});
    v1.transform().SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(TakeLog(), (Log{"T2 exit V1", "V1 exit T2", "T1 enter V1", "V1 enter T1", "T2 enter V2", "V2 enter T2"}));
}

TEST_F(TriggerTest, FindsTheSamePairsAsTestingEveryPair) {
    // Random turned boxes of mixed sizes, some triggers (one very large), moved between steps,
    // including across negative coordinates and cell edges.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-30.0f, 30.0f), size(0.2f, 6.0f), angle(0.0f, 360.0f);
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 300; ++i) {
        SceneObject& o = world.CreateObject("B" + std::to_string(i));
        auto& b = o.AddComponent<BoxCollider>();
        b.SetTrigger(i % 5 == 0);
        b.SetSize(i == 0 ? Vec3{80, 2, 80} : Vec3{size(rng), size(rng), size(rng)});
        b.SetCenter({0.1f, 0, -0.2f});
        boxes.push_back(&b);
    }
    eng::PhysicsWorld& physics = *eng::Physics::Current();
    for (int round = 0; round < 5; ++round) {
        for (BoxCollider* b : boxes) {
            b->transform().SetPosition({pos(rng), pos(rng) * 0.1f, pos(rng)});
            b->transform().SetRotation(eng::QuatFromEulerDegrees({angle(rng), angle(rng), angle(rng)}));
        }
        Step();
        size_t expected = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                if (!boxes[i]->isTrigger() && !boxes[j]->isTrigger()) continue;
                const bool touching = boxes[i]->ComputeWorldBox().Overlaps(boxes[j]->ComputeWorldBox());
                expected += touching;
                ASSERT_EQ(physics.AreTouching(*boxes[i], *boxes[j]), touching) << i << " and " << j;
            }
        EXPECT_EQ(physics.contactCount(), expected);
        EXPECT_GT(expected, 20u);
    }
}

TEST_F(TriggerTest, ChangesMadeBetweenStepsReportAtTheNextStep) {
    SceneObject& gate = Box("Gate", {5, 0, 0}, {2, 2, 2}, true);
    SceneObject& car = Box("Car", {0, 0, 0}, {1, 1, 1}, false);
    Step();
    // A ray cast brings the moved car's box up to date before the step: the step still sees
    // that it moved.
    car.transform().SetPosition({5, 0, 0});
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast(eng::Ray{{5, 0, -10}, {0, 0, 1}}, 20.0f, eng::LayerMask::Everything(), hit,
                                     eng::QueryTriggers::Ignore));
    EXPECT_EQ(hit.gameObject(), &car);
    Step();
    EXPECT_EQ(TakeLog(), (Log{"Gate enter Car", "Car enter Gate"}));
    // Shrinking the gate's box, with no transform touched, ends the overlap; growing it again
    // starts it.
    auto* box = gate.GetComponent<BoxCollider>();
    box->SetSize({0.2f, 0.2f, 0.2f});
    box->SetCenter({0, 0, 3});
    Step();
    EXPECT_EQ(TakeLog(), (Log{"Gate exit Car", "Car exit Gate"}));
    box->SetCenter({0, 0, 0});
    box->SetSize({2, 2, 2});
    Step();
    EXPECT_EQ(TakeLog(), (Log{"Gate enter Car", "Car enter Gate"}));
    // A trigger that stops being one leaves two plain colliders: the pair exits.
    box->SetTrigger(false);
    Step();
    EXPECT_EQ(TakeLog(), (Log{"Gate exit Car", "Car exit Gate"}));
    Step(3);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(TriggerTest, KeepsEveryPairRightWhileOnlySomeCollidersChange) {
    // Unchanged pairs are carried over from step to step: move a few colliders and parents at
    // a time, resize some, flip some trigger flags, disable and enable some, and compare with
    // testing every pair.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-20.0f, 20.0f), size(0.3f, 5.0f), unit(0.0f, 1.0f);
    std::vector<SceneObject*> parents;
    for (int i = 0; i < 8; ++i) parents.push_back(&world.CreateObject("P" + std::to_string(i)));
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 240; ++i) {
        SceneObject* parent = i % 3 == 0 ? parents[static_cast<size_t>(i / 3) % parents.size()] : nullptr;
        SceneObject& o = world.CreateObject("B" + std::to_string(i), parent);
        o.transform().SetLocalPosition({pos(rng), pos(rng) * 0.1f, pos(rng)});
        auto& b = o.AddComponent<BoxCollider>();
        b.SetTrigger(i % 4 == 0);
        b.SetSize({size(rng), size(rng), size(rng)});
        boxes.push_back(&b);
    }
    eng::PhysicsWorld& physics = *eng::Physics::Current();
    for (int round = 0; round < 12; ++round) {
        for (BoxCollider* b : boxes) {
            const float r = unit(rng);
            if (r < 0.08f) b->transform().SetLocalPosition({pos(rng), pos(rng) * 0.1f, pos(rng)});
            else if (r < 0.10f) b->SetSize({size(rng), size(rng), size(rng)});
            else if (r < 0.11f) b->SetTrigger(!b->isTrigger());
            else if (r < 0.13f) b->SetEnabled(!b->enabled());
        }
        if (round % 3 == 1) parents[static_cast<size_t>(round) % parents.size()]->transform().SetPosition({pos(rng), 0, pos(rng)});
        if (round % 4 == 2)
            parents[static_cast<size_t>(round + 1) % parents.size()]->transform().SetRotation(
                eng::QuatFromEulerDegrees({0, unit(rng) * 360.0f, 0}));
        Step();
        size_t expected = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const bool both = boxes[i]->enabled() && boxes[j]->enabled();
                const bool anyTrigger = boxes[i]->isTrigger() || boxes[j]->isTrigger();
                const bool touching =
                    both && anyTrigger && boxes[i]->ComputeWorldBox().Overlaps(boxes[j]->ComputeWorldBox());
                expected += touching;
                ASSERT_EQ(physics.AreTouching(*boxes[i], *boxes[j]), touching) << "round " << round << ": " << i << " and " << j;
            }
        EXPECT_EQ(physics.contactCount(), expected);
        EXPECT_GT(expected, 10u);
    }
}

}  // namespace

TEST_F(TriggerTest, BoxesFollowEveryChangeUpTheirChainsAndAcrossNewParents) {
    // Standing colliders are not looked at until something they depend on changes: a
    // transform anywhere up a three-level chain (moved, turned or scaled), a new parent (with
    // or without keeping the world pose, whole branches moved at once), a branch switched off
    // and on, a shape changed through its setter or read from content, colliders leaving and
    // coming while others wait for their new box. After every step the pairs, and between
    // steps the rays, must be those of recomputing every box.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-15.0f, 15.0f), size(0.5f, 4.0f), unit(0.0f, 1.0f);
    std::vector<SceneObject*> nodes;
    for (int i = 0; i < 4; ++i) nodes.push_back(&world.CreateObject("G" + std::to_string(i)));
    for (int i = 0; i < 12; ++i) nodes.push_back(&world.CreateObject("P" + std::to_string(i), nodes[size_t(i) % 4]));
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 150; ++i) {
        SceneObject* parent = i % 5 == 4 ? nullptr : nodes[4 + size_t(i) % 12];
        SceneObject& o = Box("B" + std::to_string(i), {pos(rng), pos(rng) * 0.1f, pos(rng)},
                             {size(rng), size(rng), size(rng)}, i % 4 == 0, parent);
        boxes.push_back(o.GetComponent<BoxCollider>());
        // Some boxes carry children of their own, so that a box can also stand above others.
        if (i % 10 == 3) nodes.push_back(&o);
    }
    eng::PhysicsWorld& physics = *eng::Physics::Current();
    const auto checkPairs = [&](int round) {
        size_t expected = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const bool live = boxes[i]->isActiveAndEnabled() && boxes[j]->isActiveAndEnabled();
                const bool touching = live && (boxes[i]->isTrigger() || boxes[j]->isTrigger()) &&
                                      boxes[i]->gameObject().Id() != boxes[j]->gameObject().Id() &&
                                      boxes[i]->ComputeWorldBox().Overlaps(boxes[j]->ComputeWorldBox());
                expected += touching;
                ASSERT_EQ(physics.AreTouching(*boxes[i], *boxes[j]), touching) << "round " << round << ": " << i << ", " << j;
            }
        EXPECT_EQ(physics.contactCount(), expected);
    };
    const auto checkRay = [&](int round) {
        const eng::Ray ray{{pos(rng), 0.0f, pos(rng)}, {unit(rng) - 0.5f, 0.0f, unit(rng) - 0.5f}};
        const Vec3 dir = ray.direction / glm::length(ray.direction);  // as the query normalises it
        std::vector<std::pair<float, std::string>> want, got;
        for (const BoxCollider* b : boxes) {
            float t;
            Vec3 n;
            if (b->isActiveAndEnabled() && b->ComputeWorldBox().Raycast(ray.origin, dir, 40.0f, t, n))
                want.emplace_back(t, b->gameObject().name());
        }
        std::stable_sort(want.begin(), want.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const eng::RaycastHit& h : eng::Physics::RaycastAll(ray, 40.0f)) got.emplace_back(h.distance, h.gameObject()->name());
        ASSERT_EQ(got, want) << "round " << round;
    };
    const auto node = [&] { return nodes[static_cast<size_t>(unit(rng) * float(nodes.size())) % nodes.size()]; };
    for (int round = 0; round < 30; ++round) {
        for (int k = 0; k < 6; ++k) {
            eng::Transform& t = node()->transform();
            const float r = unit(rng);
            if (r < 0.3f) t.SetLocalPosition(t.localPosition() + Vec3{pos(rng), 0, pos(rng)} * 0.2f);
            else if (r < 0.5f) t.SetLocalRotation(eng::QuatFromEulerDegrees({0, unit(rng) * 360.0f, 0}));
            else if (r < 0.6f) t.SetLocalScale(Vec3{0.5f + unit(rng)});
            else if (r < 0.8f) {
                // A new parent, never one below itself (SetParent refuses those).
                SceneObject* to = unit(rng) < 0.2f ? nullptr : node();
                t.gameObject().SetParent(to, unit(rng) < 0.5f);
            } else if (r < 0.9f) {
                t.gameObject().SetActive(!t.gameObject().activeSelf());
            }
        }
        for (BoxCollider* b : boxes) {
            const float r = unit(rng);
            if (r < 0.03f) b->transform().SetLocalPosition({pos(rng), 0, pos(rng)});
            else if (r < 0.04f) b->SetSize({size(rng), size(rng), size(rng)});
            else if (r < 0.045f) b->SetCenter({unit(rng), 0, unit(rng)});
            else if (r < 0.05f) ReadShape(*b, {unit(rng) * 3, 0, 0}, {size(rng), 1, size(rng)});
            else if (r < 0.055f) b->gameObject().SetParent(nullptr);
            else if (r < 0.075f) b->SetEnabled(!b->enabled());  // moves others in the list
        }
        checkRay(round);
        Step();
        checkPairs(round);
        TakeLog();
    }
}

TEST_F(TriggerTest, AWorldWhoseNoticesAnotherDroppedForAScanStillSeesItsMoves) {
    // When most colliders move, the notices of every world are dropped for a scan of each
    // world's colliders: a second world that steps later must still find its own moves.
    eng::World other;
    std::vector<std::string> otherLog;
    SceneObject* car = nullptr;
    {
        eng::World::Scope scope(other);
        SceneObject& gate = other.CreateObject("Gate");
        auto& g = gate.AddComponent<BoxCollider>();
        g.SetTrigger(true);
        gate.AddComponent<Recorder>().log = &otherLog;
        car = &other.CreateObject("Car");
        car->transform().SetPosition({10, 0, 0});
        car->AddComponent<BoxCollider>();
        other.Step(0.02f);
    }
    eng::World::Scope scope(world);  // (a new world makes itself current)
    std::vector<SceneObject*> crowd;
    for (int i = 0; i < 200; ++i) crowd.push_back(&Box("C" + std::to_string(i), {float(i) * 3, 0, 0}, {1, 1, 1}, false));
    Step();
    car->transform().SetPosition({0, 0, 0});                              // a notice of the other world
    for (SceneObject* c : crowd) c->transform().SetPosition(c->transform().position() + Vec3{0, 0, 1});
    Step();  // drops every notice and scans this world
    {
        eng::World::Scope inner(other);
        other.Step(0.02f);
    }
    EXPECT_EQ(otherLog, (Log{"Gate enter Car"}));
}

TEST_F(TriggerTest, EveryBoxIsTheOneItsChainGivesBitForBit) {
    // The step keeps parts of each box while their inputs hold and adds parents that only shift
    // instead of placing through them; it must still give exactly what working the whole box
    // out gives. Poses come from a table of the values where shortcuts go wrong: zeros of both
    // signs (in positions, turns and the centre), turns with zero components, no turn at all,
    // unit and zero and mirrored scales, numbers too large to add, infinities and NaN.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vec3> positions = {{0, 0, 0},     {-0.0f, 0, -0.0f}, {1.5f, -2, 3},   {0, -0.0f, 4},
                                         {-7, 0.25f, 0}, {2, 0, -0.0f},    {3e38f, 0, 0},  {inf, 0, 0}, {0, nan, 0}};
    const std::vector<eng::Quat> turns = {eng::kQuatIdentity,
                                          eng::QuatFromEulerDegrees({0, 90, 0}),
                                          eng::QuatFromEulerDegrees({0, -37, 0}),
                                          eng::QuatFromEulerDegrees({20, 33, -71}),
                                          eng::Quat(1.0f, -0.0f, 0.0f, -0.0f),
                                          eng::Quat(-1.0f, 0.0f, 0.0f, 0.0f),
                                          eng::Quat(0.0f, 0.0f, 1.0f, 0.0f)};
    const std::vector<Vec3> scales = {{1, 1, 1}, {1, 1, 1}, {2, 1, 0.5f}, {0, 1, 1}, {-1, 1, 1}, {1, inf, 1}};
    std::mt19937 rng(11);
    const auto pick = [&](const auto& table) { return table[rng() % table.size()]; };
    // Mostly ordinary values, so that long runs of steps reuse what they kept.
    const auto pose = [&](eng::Transform& t, bool odd) {
        const size_t ordinary = 5;
        t.SetLocalPosition(odd ? pick(positions) : positions[rng() % ordinary] + Vec3{float(rng() % 7), 0, 0});
        if (odd || rng() % 4 == 0) t.SetLocalRotation(pick(turns));
        if (odd || rng() % 8 == 0) t.SetLocalScale(odd ? pick(scales) : scales[rng() % 3]);
    };
    // Every mix of signed zeros along a three-level chain, where a sum's sign of zero turns
    // on which zeros the products of a turn add (a turn with a negative w among them).
    const std::vector<Vec3> zeros = {{0, 0, 0}, {-0.0f, -0.0f, -0.0f}, {-0.0f, 0, -0.0f}, {0, 0, -0.0f}};
    const std::vector<eng::Quat> zeroTurns = {eng::kQuatIdentity, eng::Quat(1.0f, -0.0f, 0.0f, -0.0f), turns[1],
                                              glm::normalize(eng::Quat(-0.76f, -0.06f, 0.35f, -0.54f))};
    std::vector<BoxCollider*> boxes;
    for (const Vec3& top : {zeros[0], zeros[1]})
        for (const Vec3& middle : zeros)
            for (const Vec3& own : zeros)
                for (const Vec3& center : zeros)
                    for (const eng::Quat& turn : zeroTurns) {
                        SceneObject& a = world.CreateObject("A");
                        a.transform().SetLocalPosition(top);
                        SceneObject& b = world.CreateObject("M", &a);
                        b.transform().SetLocalPosition(middle);
                        SceneObject& o = Box("Z", {0, 0, 0}, {1, 1, 1}, false, &b);
                        o.transform().SetLocalPosition(own);
                        o.transform().SetLocalRotation(turn);
                        o.GetComponent<BoxCollider>()->SetCenter(center);
                        boxes.push_back(o.GetComponent<BoxCollider>());
                    }
    const size_t fixed = boxes.size();  // these keep their poses
    std::vector<SceneObject*> nodes;
    for (int i = 0; i < 10; ++i) {
        SceneObject* parent = i < 3 ? nullptr : nodes[rng() % nodes.size()];
        nodes.push_back(&world.CreateObject("N" + std::to_string(i), parent));
        pose(nodes.back()->transform(), false);
    }
    for (int i = 0; i < 40; ++i) {
        SceneObject* parent = i % 4 == 0 ? nullptr : nodes[rng() % nodes.size()];
        SceneObject& o = Box("B" + std::to_string(i), {0, 0, 0}, {1, 2, 3}, i % 3 == 0, parent);
        pose(o.transform(), false);
        auto* b = o.GetComponent<BoxCollider>();
        b->SetCenter(i % 5 == 0 ? Vec3{-0.0f, 0.9f, 0} : Vec3{0.1f, 0, -0.2f});
        boxes.push_back(b);
    }
    eng::PhysicsWorld& physics = *eng::Physics::Current();
    for (int round = 0; round < 200; ++round) {
        const bool odd = round % 10 == 9;
        for (int k = 0; k < 3; ++k) pose(nodes[rng() % nodes.size()]->transform(), odd && k == 0);
        for (size_t i = fixed; i < boxes.size(); ++i) {
            BoxCollider* b = boxes[i];
            const unsigned r = rng() % 16;
            if (r < 6) pose(b->transform(), odd && r == 0);
            else if (r == 6) b->transform().SetLocalPosition(b->transform().localPosition());  // the same again
            else if (r == 7 && odd) b->SetSize({1, 0, 3});
            else if (r == 8 && round % 7 == 0) b->SetCenter({0.3f, -0.0f, 0});
        }
        // Every box back to ordinary values now and then, so that values kept from an odd
        // round meet ordinary ones again.
        if (round % 10 == 0)
            for (SceneObject* n : nodes) pose(n->transform(), false);
        Step();
        for (size_t i = 0; i < boxes.size(); ++i) {
            const eng::OrientedBox* kept = physics.LastBox(*boxes[i]);
            ASSERT_NE(kept, nullptr);
            const eng::OrientedBox want = boxes[i]->ComputeWorldBox();
            ASSERT_EQ(std::memcmp(kept, &want, sizeof want), 0) << "round " << round << ", box " << i;
        }
    }
}

TEST_F(TriggerTest, ABoxMovedToAnotherParentIsPlacedThroughItsNewChain) {
    // The step keeps the chain's rotation while no parent changed. Moving the box to a sibling
    // parent whose chain has the same newest change (the shared grandparent's) must still
    // place it through the new parent's turn.
    SceneObject& root = world.CreateObject("Root");
    SceneObject& a = world.CreateObject("A", &root);
    SceneObject& b = world.CreateObject("B", &root);
    a.transform().SetLocalRotation(eng::QuatFromEulerDegrees({0, 30, 0}));
    b.transform().SetLocalRotation(eng::QuatFromEulerDegrees({0, -70, 10}));
    b.transform().SetLocalScale({2, 1, 1});
    SceneObject& o = Box("Carrier", {1, 0, 0}, {1, 2, 3}, false, &a);
    auto* box = o.GetComponent<BoxCollider>();
    eng::PhysicsWorld& physics = *eng::Physics::Current();
    const auto expectPlaced = [&](const char* when) {
        const eng::OrientedBox* kept = physics.LastBox(*box);
        ASSERT_NE(kept, nullptr);
        const eng::OrientedBox want = box->ComputeWorldBox();
        EXPECT_EQ(std::memcmp(kept, &want, sizeof want), 0) << when;
    };
    for (int i = 0; i < 3; ++i) {
        o.transform().SetLocalPosition({1.0f + float(i), 0, 0});
        Step();
        expectPlaced("moving under A");
    }
    root.transform().SetLocalPosition({5, 0, 0});  // the newest change up both chains
    Step();
    o.SetParent(&b, false);
    Step();
    expectPlaced("moved to B");
    o.transform().SetLocalPosition({0, 1, 0});
    Step();
    expectPlaced("moving under B");
}
