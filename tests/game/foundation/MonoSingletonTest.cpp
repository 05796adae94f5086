#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/foundation/MonoSingleton.h"

namespace {

class Probe : public slopeside::MonoSingleton<Probe> {};

// "None" is remembered only while the world's objects are unchanged.
TEST(MonoSingletonTest, AbsentControllerIsFoundOnceItAppears) {
    eng::World world;
    EXPECT_EQ(Probe::Instance(), nullptr);
    EXPECT_EQ(Probe::Instance(), nullptr);
    auto& holder = world.CreateObject("Holder");
    holder.SetActive(false);
    Probe& probe = holder.AddComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), nullptr);  // on an inactive object
    holder.SetActive(true);
    EXPECT_EQ(Probe::Instance(), &probe);
    world.DestroyImmediate(holder);
    EXPECT_EQ(Probe::Instance(), nullptr);
    {
        eng::World other;  // another world is searched afresh
        Probe& there = other.CreateObject("Other").AddComponent<Probe>();
        EXPECT_EQ(Probe::Instance(), &there);
    }
    EXPECT_EQ(Probe::Instance(), nullptr);
}

// Two games in one process: each world finds only its own controller, whichever asked last,
// and a frame of one world runs with that world current.
TEST(MonoSingletonTest, EachWorldFindsOnlyItsOwnController) {
    eng::World a;
    Probe& inA = a.CreateObject("A").AddComponent<Probe>();
    eng::World b;
    EXPECT_EQ(Probe::Instance(), nullptr);  // b is current and has none, though a has one
    Probe& inB = b.CreateObject("B").AddComponent<Probe>();
    for (int round = 0; round < 2; ++round) {
        {
            const eng::World::Scope scope(a);
            EXPECT_EQ(Probe::Instance(), &inA);
        }
        EXPECT_EQ(Probe::Instance(), &inB);
    }

    struct Asker : eng::Component {
        Probe* seen = nullptr;
        void Update() override { seen = Probe::Instance(); }
    };
    Asker* askerA = nullptr;
    {
        const eng::World::Scope scope(a);
        askerA = &a.CreateObject("Asker").AddComponent<Asker>();
    }
    Asker& askerB = b.CreateObject("Asker").AddComponent<Asker>();
    a.Step(1.0f / 60.0f);
    b.Step(1.0f / 60.0f);
    EXPECT_EQ(askerA->seen, &inA);
    EXPECT_EQ(askerB.seen, &inB);
    EXPECT_EQ(eng::World::CurrentOrNull(), &b);  // a's frame left the current world as it was
}

}  // namespace
