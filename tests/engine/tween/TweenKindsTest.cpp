// What each kind of tween does to its target on the way and at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenFixture.h"
#include "engine/tween/Tweens.h"

using eng::Ease;
using eng::Quat;
using eng::Tween;
using eng::Tweens;
using eng::Vec3;

namespace {

class TweenKindsTest : public testing_support::TweenFixture {};

TEST_F(TweenKindsTest, JumpArcsAboveTheLineAndLandsOnTheTarget) {
    eng::SceneObject& one = Object("One");
    eng::SceneObject& two = Object("Two");
    const Vec3 to{4, 1, 0};
    Tweens::Jump(one, to, 2.0f, 1, 1.0f).SetEase(Ease::Linear);
    Tweens::Jump(two, to, 2.0f, 2, 1.0f).SetEase(Ease::Linear);
    Frames(15);  // a quarter: the top of the first of two jumps
    EXPECT_NEAR(two.transform().position().y, 0.25f + 2.0f, 1e-3f);
    Frames(15);  // half way: top of the single jump, between the two jumps
    EXPECT_VEC3_NEAR(one.transform().position(), Vec3(2, 0.5f + 2.0f, 0), 1e-3f);
    EXPECT_NEAR(two.transform().position().y, 0.5f, 1e-3f);
    Frames(30);
    EXPECT_EQ(one.transform().position(), to);
    EXPECT_EQ(two.transform().position(), to);
}

TEST_F(TweenKindsTest, JumpUnderARotatedParentLandsOnTheWorldPoint) {
    eng::SceneObject& carrier = Object("Carrier");
    carrier.transform().SetPosition({10, 0, 0});
    carrier.transform().SetEulerAngles({0, 90, 0});
    eng::SceneObject& rider = world->CreateObject("Rider", &carrier);
    const Vec3 seat{12, 3, 1};
    Tweens::Jump(rider, seat, 0.2f, 1, 0.1f);
    Frames(6);
    EXPECT_VEC3_NEAR(rider.transform().position(), seat, 1e-4f);
}

TEST_F(TweenKindsTest, LookAtTurnsTheForwardAxisOrOnlyTheYaw) {
    const Vec3 point{3, 5, 3};
    eng::SceneObject& full = Object("Full");
    eng::SceneObject& yaw = Object("Yaw");
    // Pitched down by 10 degrees: a yaw-only turn keeps that pitch.
    yaw.transform().SetEulerAngles({10, 0, 0});
    Tweens::LookAt(full, point, 0.3f);
    Tweens::LookAt(yaw, point, 0.3f, true);
    Frames(20);
    EXPECT_VEC3_NEAR(full.transform().forward(), glm::normalize(point), 1e-4f);
    EXPECT_GT(full.transform().up().y, 0.0f);  // not upside down
    const Vec3 e = yaw.transform().eulerAngles();
    EXPECT_NEAR(e.x, 10.0f, 1e-3f);
    EXPECT_NEAR(e.y, 45.0f, 1e-3f);
    EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-3f);

    // A point straight above leaves a yaw-only turn where it was.
    eng::SceneObject& still = Object("Still");
    still.transform().SetEulerAngles({0, 30, 0});
    const Quat before = still.transform().rotation();
    Tweens::LookAt(still, {0, 10, 0}, 0.2f, true);
    Frames(15);
    EXPECT_NEAR(glm::dot(still.transform().rotation(), before), 1.0f, 1e-6f);
}

TEST_F(TweenKindsTest, RotateTakesTheShorterWayAndEndsExactly) {
    eng::SceneObject& o = Object();
    Tween t = Tweens::Rotate(o, Vec3{0, 350, 0}, 1.0f).SetEase(Ease::Linear);
    Frames(30);
    // From 0 to 350 the short way is 10 degrees backwards.
    EXPECT_NEAR(o.transform().eulerAngles().y, 355.0f, 1e-2f);
    Frames(30);
    EXPECT_FALSE(t.IsActive());
    EXPECT_NEAR(std::fabs(glm::dot(o.transform().rotation(), eng::QuatFromEulerDegrees({0, 350, 0}))), 1.0f, 1e-6f);
}

TEST_F(TweenKindsTest, PunchSwingsOutAndBackAndRestsAtItsStart) {
    struct Case {
        float elasticity;
        float lowest;  // the least scale seen on the way
    };
    // One vibration: out by the full punch, back past the start by half a punch times elasticity.
    for (const Case c : {Case{1.0f, 1.0f - 0.15f}, Case{0.0f, 1.0f}}) {
        SCOPED_TRACE(c.elasticity);
        eng::SceneObject& o = Object();
        Tweens::PunchScale(o, Vec3(0.3f), 0.6f, 1, c.elasticity).SetEase(Ease::Linear);
        float lo = 1.0f, hi = 1.0f;
        for (int i = 0; i < 36; ++i) {
            Frames(1);
            lo = std::min(lo, o.transform().localScale().x);
            hi = std::max(hi, o.transform().localScale().x);
        }
        EXPECT_NEAR(hi, 1.3f, 2e-3f);
        EXPECT_NEAR(lo, c.lowest, 2e-3f);
        EXPECT_EQ(o.transform().localScale(), Vec3(1.0f));
    }

    // Position punches work on the local position and keep their start.
    eng::SceneObject& p = Object();
    p.transform().SetLocalPosition({0, 20, 0});
    Tweens::PunchPosition(p, {0, 20, 0}, 1.0f, 3, 1.0f);
    Frames(20);
    EXPECT_NE(p.transform().localPosition(), Vec3(0, 20, 0));
    Frames(41);
    EXPECT_EQ(p.transform().localPosition(), Vec3(0, 20, 0));
}

TEST_F(TweenKindsTest, ShakeStaysWithinItsStrengthAndEndsWhereItStarted) {
    eng::SceneObject& o = Object();
    o.transform().SetLocalEulerAngles({0, 0, 10});
    const Quat start = o.transform().localRotation();
    Tweens::ShakeRotation(o, 2.0f, {0, 0, 45}, 4, 90.0f, true);
    float widest = 0.0f;
    for (int i = 0; i < 119; ++i) {
        Frames(1);
        const Quat offset = glm::inverse(start) * o.transform().localRotation();
        widest = std::max(widest, glm::degrees(glm::angle(offset)));
        // Only the z axis has strength: the forward axis stays put.
        EXPECT_VEC3_NEAR(offset * Vec3(0, 0, 1), Vec3(0, 0, 1), 1e-4f);
    }
    EXPECT_GT(widest, 10.0f);
    EXPECT_LE(widest, 45.0f + 1e-3f);
    Frames(1);
    EXPECT_NEAR(std::fabs(glm::dot(o.transform().localRotation(), start)), 1.0f, 1e-6f);
}

TEST_F(TweenKindsTest, PathSpreadsProgressOverItsLength) {
    eng::SceneObject& line = Object("Line");
    const std::vector<Vec3> corners{{1, 0, 0}, {1, 0, 3}};  // lengths 1 and 3
    Tweens::Path(line, corners, 1.0f).SetEase(Ease::Linear);

    // A Bezier arc from the origin to (4,0,0) with both controls raised: it bulges upwards.
    eng::SceneObject& curve = Object("Curve");
    const std::vector<Vec3> bezier{{1, 4, 0}, {3, 4, 0}, {4, 0, 0}};
    Tweens::Path(curve, bezier, 1.0f, eng::PathType::CubicBezier).SetEase(Ease::InCubic);
    Frames(15);
    EXPECT_VEC3_NEAR(line.transform().position(), Vec3(1, 0, 0), 1e-3f);
    Frames(15);
    EXPECT_VEC3_NEAR(line.transform().position(), Vec3(1, 0, 1), 1e-3f);
    EXPECT_GT(curve.transform().position().y, 0.0f);
    Frames(30);
    EXPECT_EQ(line.transform().position(), Vec3(1, 0, 3));
    EXPECT_EQ(curve.transform().position(), Vec3(4, 0, 0));
}

TEST_F(TweenKindsTest, ValueTweensReadTheirStartThroughTheGetter) {
    float alpha = 0.25f;
    eng::Vec4 colour{1, 1, 1, 1};
    Tweens::Float([&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.1f);
    Tweens::To([&] { return colour; }, [&](const eng::Vec4& v) { colour = v; }, eng::Vec4(1, 1, 1, 0), 0.5f);
    alpha = 0.5f;  // changed before the tween starts
    Frames(6 + 15);
    EXPECT_NEAR(alpha, 0.75f, 1e-3f);
    Frames(15);
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(colour, eng::Vec4(1, 1, 1, 0));
}

}  // namespace
