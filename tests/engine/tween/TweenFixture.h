#pragma once
// A fresh world and clock per test, and frame stepping.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"

namespace testing_support {

class TweenFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        eng::Time::Reset();
        world = std::make_unique<eng::World>();
    }
    void TearDown() override {
        world.reset();
        eng::Time::Reset();
    }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world->Step(dt);
    }
    eng::SceneObject& Object(const char* name = "Target") { return world->CreateObject(name); }

    std::unique_ptr<eng::World> world;
};

}  // namespace testing_support

// Vector comparison with a tolerance, naming the components on failure.
#define EXPECT_VEC3_NEAR(a, b, tol)                  \
    do {                                             \
        const eng::Vec3 va_ = (a), vb_ = (b);        \
        EXPECT_NEAR(va_.x, vb_.x, tol) << "x";       \
        EXPECT_NEAR(va_.y, vb_.y, tol) << "y";       \
        EXPECT_NEAR(va_.z, vb_.z, tol) << "z";       \
    } while (0)
