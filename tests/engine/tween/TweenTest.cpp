// Timing, loops, callbacks and lifetime of tweens.
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/routine/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenFixture.h"

using eng::Tween;
using eng::Tweens;
using eng::Vec3;

namespace {

class TweenTest : public testing_support::TweenFixture {};

TEST_F(TweenTest, MoveLandsExactlyOnTargetWhenItsScaledDurationHasPassed) {
    eng::Time::SetTimeScale(2.0f);
    eng::SceneObject& o = Object();
    o.transform().SetPosition({1, 2, 3});
    const Vec3 to{3.1f, -0.7f, 6.3f};
    int completions = 0;
    Tween t = Tweens::Move(o, to, 1.0f).OnComplete([&] { ++completions; });

    // 1 s of game time at a time scale of 2 is 30 frames of 1/60 s.
    Frames(15);
    const Vec3 half = o.transform().position();
    // The default ease (OutQuad) is three quarters of the way at half time.
    EXPECT_VEC3_NEAR(half, Vec3(1, 2, 3) + 0.75f * (to - Vec3(1, 2, 3)), 1e-4f);
    Frames(14);
    EXPECT_NE(o.transform().position(), to);
    EXPECT_TRUE(t.IsActive());
    Frames(1);
    EXPECT_NEAR(eng::Time::time(), 1.0, 1e-6);
    EXPECT_EQ(o.transform().position(), to);  // exactly, not nearly
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());  // auto-killed
}

TEST_F(TweenTest, DelayWaitsAndStartValuesAreReadWhenTheTweenStarts) {
    eng::SceneObject& o = Object();
    Tween t = Tweens::LocalMove(o, {10, 0, 0}, 1.0f).SetEase(eng::Ease::Linear).SetDelay(0.5f);
    Frames(15);
    EXPECT_EQ(o.transform().localPosition(), Vec3(0, 0, 0));
    // Moved by someone else during the delay: the tween starts from here.
    o.transform().SetLocalPosition({4, 0, 0});
    Frames(15);  // delay over
    EXPECT_NEAR(o.transform().localPosition().x, 4.0f, 1e-4f);
    Frames(30);  // half way
    EXPECT_NEAR(o.transform().localPosition().x, 7.0f, 1e-3f);
    Frames(30);
    EXPECT_EQ(o.transform().localPosition().x, 10.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    struct Case {
        eng::LoopType type;
        int loops;
        int frames;  // 1/60 s each; one loop is 60 frames
        float x;
        bool active;
    };
    const Case cases[] = {
        {eng::LoopType::Restart, 3, 90, 0.5f, true},   // half way through the second loop
        {eng::LoopType::Restart, 3, 180, 1.0f, false}, // ends at the target
        {eng::LoopType::Yoyo, 3, 90, 0.5f, true},      // on the way back
        {eng::LoopType::Yoyo, 3, 120, 0.0f, true},     // back at the start after two loops
        {eng::LoopType::Yoyo, 2, 120, 0.0f, false},    // an even number of yoyo loops ends at the start
        {eng::LoopType::Yoyo, -1, 60 * 41, 1.0f, true},  // endless: an odd loop count is at the far end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loops " << c.loops << " frames " << c.frames);
        eng::SceneObject& o = Object();
        Tween t = Tweens::LocalMove(o, {1, 0, 0}, 1.0f).SetEase(eng::Ease::Linear).SetLoops(c.loops, c.type);
        Frames(c.frames);
        EXPECT_NEAR(o.transform().localPosition().x, c.x, 1e-3f);
        EXPECT_EQ(t.IsActive(), c.active);
        t.Kill();
    }
}

TEST_F(TweenTest, OnCompleteRunsOncePerCompletion) {
    eng::SceneObject& o = Object();
    int calls = 0;
    Tween kept = Tweens::Scale(o, 2.0f, 0.5f).SetAutoKill(false).OnComplete([&] { ++calls; });
    Frames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(kept.IsActive());
    EXPECT_TRUE(kept.IsComplete());
    kept.Complete();  // already complete: nothing
    EXPECT_EQ(calls, 1);

    // Rewind returns to the start values and waits; Restart plays (and completes) again.
    kept.Rewind();
    EXPECT_EQ(o.transform().localScale(), Vec3(1.0f));
    Frames(60);
    EXPECT_EQ(o.transform().localScale(), Vec3(1.0f));
    EXPECT_EQ(calls, 1);
    kept.Restart();
    Frames(60);
    EXPECT_EQ(o.transform().localScale(), Vec3(2.0f));
    EXPECT_EQ(calls, 2);

    // Complete() on a running tween jumps to the end and calls back once.
    int early = 0;
    eng::SceneObject& p = Object();
    Tween t = Tweens::Move(p, {5, 5, 5}, 10.0f).SetDelay(3.0f).OnComplete([&] { ++early; });
    t.Complete();
    EXPECT_EQ(p.transform().position(), Vec3(5, 5, 5));
    EXPECT_EQ(early, 1);
    Frames(5);
    EXPECT_EQ(early, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillStopsWhereItStandsUnlessAskedToComplete) {
    eng::SceneObject& a = Object("A");
    eng::SceneObject& b = Object("B");
    int calls = 0;
    Tween ta = Tweens::Move(a, {6, 0, 0}, 1.0f).OnComplete([&] { ++calls; });
    Tween tb = Tweens::Move(b, {6, 0, 0}, 1.0f).OnComplete([&] { ++calls; });
    Frames(30);
    const Vec3 stopped = a.transform().position();
    ta.Kill();
    tb.Kill(true);
    Frames(60);
    EXPECT_EQ(a.transform().position(), stopped);
    EXPECT_EQ(b.transform().position(), Vec3(6, 0, 0));
    EXPECT_EQ(calls, 1);  // only the completed kill calls back
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());

    // Killing a target's tweens by object.
    Tweens::Move(a, {0, 0, 0}, 1.0f);
    Tweens::Scale(a, 3.0f, 1.0f);
    EXPECT_EQ(Tweens::Kill(a), 2);
    EXPECT_EQ(Tweens::Engine().ActiveCount(), 0u);
}

// Records what a setter sees; destroyed with its object.
struct Gauge : eng::Component {
    float value = 0.0f;
};

TEST_F(TweenTest, DestroyedTargetEndsTheTweenWithoutTouchingIt) {
    eng::SceneObject& o = Object();
    int calls = 0;
    Tween move = Tweens::Move(o, {1, 1, 1}, 1.0f).OnComplete([&] { ++calls; });

    // A sequence over two objects plays on when one of them goes; linked to an object, the
    // whole sequence goes with it.
    eng::SceneObject& survivor = Object("Survivor");
    Tween lost = Tweens::Scale(o, 2.0f, 1.0f).OnComplete([&] { ++calls; });
    eng::Sequence both = Tweens::NewSequence();
    both.Append(lost).Join(Tweens::Scale(survivor, 2.0f, 1.0f));
    int bothDone = 0;
    both.OnComplete([&] { ++bothDone; });
    eng::Sequence linked = Tweens::NewSequence();
    linked.Append(Tweens::Move(survivor, {0, 5, 0}, 1.0f)).SetLink(o).OnComplete([&] { ++calls; });

    // A value tween whose setter writes into a component, guarded by a link to it.
    eng::SceneObject& holder = Object("Holder");
    Gauge* gauge = &holder.AddComponent<Gauge>();
    Tween value = Tweens::Float([gauge] { return gauge->value; }, [gauge](float v) { gauge->value = v; }, 1.0f, 1.0f)
                      .SetLink(*gauge)
                      .OnComplete([&] { ++calls; });
    Frames(10);
    world->Destroy(o);
    world->Destroy(holder);
    Frames(1);  // destruction happens at the end of the frame, after the tweens ran
    const Vec3 survivorAt = survivor.transform().position();
    Frames(120);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(lost.IsActive());
    EXPECT_FALSE(linked.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(bothDone, 1);
    EXPECT_EQ(survivor.transform().localScale(), Vec3(2.0f));
    EXPECT_EQ(survivor.transform().position(), survivorAt);  // the linked sequence stopped
    EXPECT_EQ(Tweens::Engine().ActiveCount(), 0u);
}

struct RoutineHost : eng::Component {};

eng::Routine AwaitTween(Tween t, int64_t* resumedAt) {
    co_await eng::WaitTween(t);
    *resumedAt = eng::Time::frameCount();
}

TEST_F(TweenTest, RoutineWaitingOnATweenResumesTheFrameAfterItCompletes) {
    eng::SceneObject& o = Object();
    RoutineHost& host = o.AddComponent<RoutineHost>();
    int64_t completedAt = -1, resumedAt = -1, killedResumedAt = -1;
    Tween t = Tweens::Move(o, {0, 3, 0}, 0.5f).OnComplete([&] { completedAt = eng::Time::frameCount(); });
    host.StartRoutine(AwaitTween(t, &resumedAt));
    // A killed tween also ends the wait.
    Tween doomed = Tweens::Scale(o, 2.0f, 5.0f);
    host.StartRoutine(AwaitTween(doomed, &killedResumedAt));

    Frames(10);
    doomed.Kill();
    const int64_t killedFrame = eng::Time::frameCount();
    Frames(40);
    ASSERT_GT(completedAt, 0);
    // Tweens run after routines, so the waiting routine sees the completion one frame later.
    EXPECT_EQ(resumedAt, completedAt + 1);
    EXPECT_EQ(killedResumedAt, killedFrame + 1);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsStopped) {
    eng::Time::SetTimeScale(0.0f);
    eng::SceneObject& o = Object();
    Tween scaled = Tweens::Move(o, {1, 0, 0}, 0.5f);
    Tween unscaled = Tweens::Scale(o, 2.0f, 0.5f).SetUnscaled(true);
    Frames(31);
    EXPECT_EQ(o.transform().position(), Vec3(0, 0, 0));
    EXPECT_TRUE(scaled.IsActive());
    EXPECT_EQ(o.transform().localScale(), Vec3(2.0f));
    EXPECT_FALSE(unscaled.IsActive());
}

TEST_F(TweenTest, SteadyChurnReusesThePoolAndAWorldsEndKillsItsTweens) {
    eng::Application::tweenCapacity = 500;
    eng::Application::sequenceCapacity = 50;
    eng::SceneObject& o = Object();
    std::vector<Tween> live;
    for (int i = 0; i < 500; ++i) live.push_back(Tweens::LocalMove(o, {float(i), 0, 0}, 100.0f));
    const size_t slots = Tweens::Engine().SlotCount();
    EXPECT_GE(slots, 550u);
    // Every frame ten tweens end and ten new ones start.
    for (int frame = 0; frame < 200; ++frame) {
        for (int k = 0; k < 10; ++k) {
            Tween& t = live[(frame * 10 + k) % live.size()];
            t.Kill();
            t = Tweens::LocalMove(o, {1, 2, 3}, 100.0f);
        }
        Frames(1);
    }
    EXPECT_EQ(Tweens::Engine().SlotCount(), slots);
    EXPECT_EQ(Tweens::Engine().ActiveCount(), 500u);

    // The world's end kills its tweens without calling back; a new world starts clean.
    int calls = 0;
    Tween last = Tweens::Move(o, {1, 1, 1}, 1.0f).OnComplete([&] { ++calls; });
    world.reset();
    EXPECT_FALSE(last.IsActive());
    EXPECT_EQ(calls, 0);
    world = std::make_unique<eng::World>();
    eng::SceneObject& fresh = Object();
    Tween next = Tweens::Move(fresh, {1, 0, 0}, 0.1f);
    EXPECT_EQ(Tweens::Engine().ActiveCount(), 1u);
    Frames(10);
    EXPECT_EQ(fresh.transform().position(), Vec3(1, 0, 0));
    EXPECT_FALSE(next.IsActive());
    eng::Application::tweenCapacity = 200;
}

}  // namespace
