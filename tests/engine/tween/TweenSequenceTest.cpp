// Sequences of tweens and callbacks, and the eases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenFixture.h"
#include "engine/tween/Tweens.h"

using eng::Ease;
using eng::Tween;
using eng::Tweens;
using eng::Vec3;

namespace {

class TweenSequenceTest : public testing_support::TweenFixture {};

TEST_F(TweenSequenceTest, PlaysItsPartsOnATimeline) {
    eng::SceneObject& o = Object();
    std::vector<std::string> log;
    eng::Sequence seq = Tweens::NewSequence();
    // 0..1 move right; 1..1.5 nothing; 1.5..2 move up from where the first part left off;
    // a scale joins the up move after its own delay (1.75..2.25); a callback at the end and
    // one inserted at 0.25 s.
    seq.Append(Tweens::Move(o, {2, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("right"); }))
        .AppendInterval(0.5f)
        .Append(Tweens::Move(o, {2, 3, 0}, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::Scale(o, 2.0f, 0.5f).SetDelay(0.25f))
        .AppendCallback([&] { log.push_back("end"); })
        .InsertCallback(0.25f, [&] { log.push_back("quarter"); });
    seq.OnComplete([&] { log.push_back("done"); });

    Frames(30);
    EXPECT_VEC3_NEAR(o.transform().position(), Vec3(1, 0, 0), 1e-3f);
    EXPECT_EQ(log, (std::vector<std::string>{"quarter"}));
    Frames(60);  // 1.5 s: the pause is over, the up move has not begun
    EXPECT_VEC3_NEAR(o.transform().position(), Vec3(2, 0, 0), 1e-4f);
    EXPECT_EQ(o.transform().localScale(), Vec3(1.0f));
    Frames(15);  // 1.75 s: half way up; the joined scale only starts after its own delay
    EXPECT_VEC3_NEAR(o.transform().position(), Vec3(2, 1.5f, 0), 1e-3f);
    EXPECT_NEAR(o.transform().localScale().x, 1.0f, 1e-4f);
    Frames(15);
    EXPECT_EQ(o.transform().position(), Vec3(2, 3, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"quarter", "right"}));
    Frames(15);
    EXPECT_EQ(o.transform().localScale(), Vec3(2.0f));
    EXPECT_EQ(log, (std::vector<std::string>{"quarter", "right", "end", "done"}));
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(Tweens::Engine().ActiveCount(), 0u);  // its parts die with it
}

TEST_F(TweenSequenceTest, LoopingSequenceReplaysItsPartsAndCallbacks) {
    eng::SceneObject& o = Object();
    int ticks = 0;
    eng::Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::LocalMove(o, {1, 0, 0}, 0.5f).SetEase(Ease::Linear)).AppendCallback([&] { ++ticks; });
    seq.SetLoops(3, eng::LoopType::Restart);
    Frames(45);  // half way through the second loop: the part starts from its start again
    EXPECT_NEAR(o.transform().localPosition().x, 0.5f, 1e-3f);
    EXPECT_EQ(ticks, 1);
    Frames(45);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(o.transform().localPosition().x, 1.0f);
    EXPECT_FALSE(seq.IsActive());

    // Killing a sequence kills its parts where they stand.
    eng::Sequence other = Tweens::NewSequence();
    Tween part = Tweens::LocalMove(o, {5, 0, 0}, 1.0f);
    other.Append(part);
    Frames(10);
    other.Kill();
    EXPECT_FALSE(part.IsActive());
}

TEST(TweenEaseTest, EveryEaseRunsFromZeroToOne) {
    for (const auto& [name, ease] : eng::EnumNames<Ease>::values) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(eng::EaseValue(ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(eng::EaseValue(ease, 1.0f), 1.0f, 1e-6f);
    }
}

TEST(TweenEaseTest, ShapesAtHalfTime) {
    struct Case {
        Ease ease;
        float half;
    };
    const Case cases[] = {
        {Ease::Default, 0.75f},  {Ease::OutQuad, 0.75f},   {Ease::Linear, 0.5f},   {Ease::InQuad, 0.25f},
        {Ease::InOutQuad, 0.5f}, {Ease::InCubic, 0.125f},  {Ease::OutCubic, 0.875f}, {Ease::OutQuart, 0.9375f},
        {Ease::OutFlash, 1.0f},  {Ease::OutBounce, 0.765625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(eng::EaseValue(c.ease, 0.5f), c.half, 1e-5f);
    }
    // Elastic overshoots the end on the way; bounce never does.
    float elasticMax = 0.0f, bounceMax = 0.0f;
    for (int i = 0; i <= 100; ++i) {
        elasticMax = std::max(elasticMax, eng::EaseValue(Ease::OutElastic, i / 100.0f));
        bounceMax = std::max(bounceMax, eng::EaseValue(Ease::OutBounce, i / 100.0f));
    }
    EXPECT_GT(elasticMax, 1.05f);
    EXPECT_LE(bounceMax, 1.0f + 1e-6f);
}

}  // namespace
