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

}  // namespace
