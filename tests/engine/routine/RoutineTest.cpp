// Routines: when their segments run, how waits end, and when they stop.
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/TestUtil.h"

namespace {
using namespace testutil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using RoutineTest = EngineTest;
using Wait = decltype(eng::WaitUntil(nullptr));  // every wait converts to it

// Marks a routine segment as "tag@frame" in Calls().
void Mark(const std::string& tag) { Calls().push_back(tag + "@" + std::to_string(eng::Time::frameCount())); }

// Frame of the first mark with this tag, or -1.
int64_t FrameOf(const std::string& tag) {
    // Matching "tag@" at position 0 compares the whole tag: "a" does not match a mark "a:start@3".
    // Everything after the "@" is parsed as the frame number.
    for (const auto& c : Calls())
        if (c.rfind(tag + "@", 0) == 0) return std::stoll(c.substr(tag.size() + 1));
    return -1;
}

// Adds nothing to a component; the tests need it only as an owner for their routines.
class Host : public eng::Component {};

// Counts its own segments: 1 as soon as it is started, then one more per resume. It has no end of
// its own, and it writes through `count` on each resume, so the counter must stay in place for as
// long as the routine can run.
eng::Routine Ticker(int* count) {
    for (;;) {
        ++*count;
        co_await eng::NextFrame();
    }
}

// Both parameters are taken by value, so the coroutine frame holds its own copies and the second
// mark can still read `tag` after the suspension. `wait` is a factory: the wait object is created
// when the routine reaches the co_await, not when the test builds the routine.
eng::Routine AwaitOnce(std::string tag, std::function<Wait()> wait) {
    Mark(tag + ":start");
    co_await wait();
    Mark(tag + ":resumed");
}

// No frame is stepped here, so a mark at frame 0 can only come from StartRoutine itself.
TEST_F(RoutineTest, FirstSegmentRunsInsideStartRoutine) {
    auto& host = world.CreateObject("host").AddComponent<Host>();
    const eng::RoutineHandle waiting = host.StartRoutine(AwaitOnce("waiting", eng::NextFrame));
    EXPECT_THAT(Calls(), ElementsAre("waiting:start@0"));
    EXPECT_TRUE(host.IsRoutineRunning(waiting));

    auto finishesAtOnce = []() -> eng::Routine {
        Mark("at-once");
        co_return;
    };
    // The handle's truth value and IsRoutineRunning answer different questions: this routine has
    // no wait and is over before StartRoutine returns, yet its handle still tests true.
    const eng::RoutineHandle done = host.StartRoutine(finishesAtOnce());
    EXPECT_EQ(FrameOf("at-once"), 0);
    EXPECT_TRUE(done) << "a routine that ended in its first segment still has a handle";
    EXPECT_FALSE(host.IsRoutineRunning(done));
}

// Starts one routine per wait kind from inside its Update, on a chosen frame.
class StartsDuringUpdate : public eng::Component {
public:
    std::string tag;
    std::function<Wait()> wait;
    int64_t onFrame = 0;
    void Update() override {
        // The comparison is for equality, so the routine starts on one frame only rather than on
        // each Update from that frame on.
        if (eng::Time::frameCount() == onFrame) StartRoutine(AwaitOnce(tag, wait));
    }
};

// The list is built once and returned by reference, so callers can pair its entries with their own
// arrays by index. Each entry is a factory, which gives every routine a wait of its own.
const std::vector<std::pair<std::string, std::function<Wait()>>>& WaitsThatEndAtOnce() {
    static const std::vector<std::pair<std::string, std::function<Wait()>>> waits = {
        {"NextFrame", [] { return eng::NextFrame(); }},
        {"WaitForSeconds(0)", [] { return eng::WaitForSeconds(0.0); }},
        {"WaitForSecondsRealtime(0)", [] { return eng::WaitForSecondsRealtime(0.0); }},
        {"WaitUntil(true)", [] { return eng::WaitUntil([] { return true; }); }},
        {"WaitWhile(false)", [] { return eng::WaitWhile([] { return false; }); }},
    };
    return waits;
}

TEST_F(RoutineTest, WaitThatHasAlreadyEndedResumesOnTheNextFrame) {
    // Started between frames (frame 0) and from an Update (frame 3): the wait is over at once,
    // but the routine already ran this frame, so it resumes exactly one frame later.
    for (const auto& [name, wait] : WaitsThatEndAtOnce()) {
        auto& between = world.CreateObject(name).AddComponent<Host>();
        // The prefixes "between/" and "update/" keep the marks of the two routines apart, as both
        // objects carry the same name.
        between.StartRoutine(AwaitOnce("between/" + name, wait));
        auto& starter = world.CreateObject(name).AddComponent<StartsDuringUpdate>();
        starter.tag = "update/" + name;
        starter.wait = wait;
        starter.onFrame = 3;
    }
    // The later routine starts on frame 3 and is due on frame 4; the frames beyond that let a late
    // resume show up as a wrong number rather than as -1.
    Frames(6);
    for (const auto& [name, wait] : WaitsThatEndAtOnce()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FrameOf("between/" + name + ":resumed"), 1);
        EXPECT_EQ(FrameOf("update/" + name + ":start"), 3);
        EXPECT_EQ(FrameOf("update/" + name + ":resumed"), 4);
    }
}

TEST_F(RoutineTest, LoopingRoutineIsResumedOncePerFrame) {
    // Calls `wait` on each pass, so every iteration awaits a new wait object. The lambda captures
    // nothing: all that the coroutine needs after a suspension is in its parameters, which its
    // frame keeps.
    auto loop = [](int* n, std::function<Wait()> wait) -> eng::Routine {
        for (;;) {
            ++*n;
            co_await wait();
        }
    };
    auto& host = world.CreateObject("host").AddComponent<Host>();
    // Sized in full before any routine starts, because the routines hold pointers to the elements
    // and a growing vector would move them.
    std::vector<int> counts(WaitsThatEndAtOnce().size(), 0);
    for (size_t i = 0; i < counts.size(); ++i) host.StartRoutine(loop(&counts[i], WaitsThatEndAtOnce()[i].second));
    Frames(10);
    // 11 is one segment run inside StartRoutine plus one for each of the 10 frames. A wait that
    // ended within the same frame would give more, one that skipped a frame would give less.
    for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], 11) << WaitsThatEndAtOnce()[i].first;
}

struct ScaleCase {
    float timeScale;
    // The expected frame is 60 / timeScale: 30 at double speed, 120 at half speed. At scale 0
    // scaled time stands still, and -1 is what FrameOf returns for a mark that was not made.
    int64_t scaledFrame;  // frame on which WaitForSeconds(1) ends at 60 frames per second, -1: never
};

class RoutineTimeScaleTest : public EngineTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RoutineTimeScaleTest, WaitForSecondsCountsScaledTimeAndRealtimeDoesNot) {
    // Set before the routines start, so that the whole wait passes under one scale.
    eng::Time::SetTimeScale(GetParam().timeScale);
    auto& host = world.CreateObject("host").AddComponent<Host>();
    host.StartRoutine(AwaitOnce("scaled", [] { return eng::WaitForSeconds(1.0); }));
    host.StartRoutine(AwaitOnce("real", [] { return eng::WaitForSecondsRealtime(1.0); }));
    // Long enough for the slowest wait that does end, on frame 120, with room to show that the one
    // at scale 0 does not.
    Frames(200);
    EXPECT_EQ(FrameOf("scaled:resumed"), GetParam().scaledFrame);
    EXPECT_EQ(FrameOf("real:resumed"), 60);
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineTimeScaleTest,
                         ::testing::Values(ScaleCase{1.0f, 60}, ScaleCase{2.0f, 30}, ScaleCase{0.5f, 120},
                                           ScaleCase{0.0f, -1}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the scale is written in tenths without a decimal point:
                             // 0.5 becomes "x5" and 2.0 becomes "x20".
                             std::string name = "x";
                             name += std::to_string(static_cast<int>(info.param.timeScale * 10));
                             return name;
                         });

TEST_F(RoutineTest, RoutinesStopWhenTheHostIsDisabledOrDestroyed) {
    struct Case {
        std::string name;
        std::function<void(eng::World&, Host&)> act;
        bool deferred;  // destruction at the end of the frame: one more resume is allowed
        // Brings the host back to show that its routines stay stopped. It is null in the
        // destroying cases, where the host pointer must not be used again.
        std::function<void(Host&)> undo;
    };
    const std::vector<Case> cases = {
        {"deactivate object", [](eng::World&, Host& h) { h.gameObject().SetActive(false); }, false,
         [](Host& h) { h.gameObject().SetActive(true); }},
        {"deactivate parent", [](eng::World&, Host& h) { h.gameObject().parent()->SetActive(false); }, false,
         [](Host& h) { h.gameObject().parent()->SetActive(true); }},
        {"disable component", [](eng::World&, Host& h) { h.SetEnabled(false); }, false,
         [](Host& h) { h.SetEnabled(true); }},
        {"destroy object", [](eng::World& w, Host& h) { w.Destroy(h.gameObject()); }, true, nullptr},
        {"destroy component", [](eng::World& w, Host& h) { w.Destroy(h); }, true, nullptr},
        {"destroy immediately", [](eng::World& w, Host& h) { w.DestroyImmediate(h.gameObject()); }, false, nullptr},
    };
    std::vector<Host*> hosts;
    std::vector<eng::RoutineHandle> handles;
    std::vector<int> counts(cases.size(), 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        // Every case has a parent of its own, so deactivating one parent does not stop the
        // routines of the other cases.
        auto& host = world.CreateObject("parent").CreateChild(cases[i].name).AddComponent<Host>();
        hosts.push_back(&host);
        handles.push_back(host.StartRoutine(Ticker(&counts[i])));
    }
    Frames(2);
    // A snapshot taken between frames, just before the actions; only resumes after this point
    // count against a case.
    const std::vector<int> before = counts;
    for (size_t i = 0; i < cases.size(); ++i) cases[i].act(world, *hosts[i]);
    Frames(1);
    // Runs after a full frame in the stopped state, and the three frames that follow would expose
    // a routine that came back with its host.
    for (size_t i = 0; i < cases.size(); ++i)
        if (cases[i].undo) cases[i].undo(*hosts[i]);
    Frames(3);

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_LE(counts[i] - before[i], cases[i].deferred ? 1 : 0);
        // Asks the world rather than the host, since half of the hosts have been destroyed by now.
        EXPECT_FALSE(world.routines().IsRunning(handles[i]));
    }
    EXPECT_EQ(world.routines().ActiveCount(), 0u);
}

// Suspends `frames` times. With 0 the loop body is skipped and both marks fall in the first
// segment; started on frame 0 with 3, it ends on frame 3.
eng::Routine Child(std::string tag, int frames) {
    Mark(tag + ":child");
    for (int i = 0; i < frames; ++i) co_await eng::NextFrame();
    Mark(tag + ":child-end");
}

eng::Routine Parent(std::string tag, int childFrames) {
    Mark(tag + ":parent");
    co_await Child(tag, childFrames);
    Mark(tag + ":parent-end");
}

eng::Routine Grandparent(std::string tag, int childFrames) {
    co_await Parent(tag, childFrames);
    Mark(tag + ":grandparent-end");
}

TEST_F(RoutineTest, NestedRoutineResumesItsCallerWhenItEnds) {
    auto& host = world.CreateObject("host").AddComponent<Host>();
    host.StartRoutine(Parent("sync", 0));
    EXPECT_THAT(Calls(), ElementsAre("sync:parent@0", "sync:child@0", "sync:child-end@0", "sync:parent-end@0"))
        << "a nested routine that ends in its first segment does not suspend its caller";

    // FrameOf returns the first match and ElementsAre compares the whole list, so the marks of the
    // first half must go.
    Calls().clear();
    host.StartRoutine(Grandparent("deep", 3));
    // The grandparent marks only its end, but its first segment runs straight through into the
    // parent and the child, down to the child's first wait.
    EXPECT_THAT(Calls(), ElementsAre("deep:parent@0", "deep:child@0"));
    Frames(6);
    EXPECT_EQ(FrameOf("deep:child-end"), 3);
    const int64_t parentEnd = FrameOf("deep:parent-end");
    const int64_t grandEnd = FrameOf("deep:grandparent-end");
    // Each caller may resume in the frame in which its callee ends or in the one after; the test
    // accepts both, one level at a time.
    EXPECT_TRUE(parentEnd == 3 || parentEnd == 4) << parentEnd;
    EXPECT_TRUE(grandEnd == parentEnd || grandEnd == parentEnd + 1) << grandEnd;
    // Compares places in the call list, because frame numbers cannot show the order when both
    // marks fall on frame 3.
    EXPECT_LT(IndexOf("deep:child-end@3"), IndexOf("deep:parent-end@" + std::to_string(parentEnd)));
    EXPECT_EQ(world.routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, StoppingTheCallerStopsTheNestedRoutine) {
    auto& host = world.CreateObject("host").AddComponent<Host>();
    host.StartRoutine(Parent("stopped", 2));
    // The child is due to end on frame 2, so after one frame both it and its caller are still
    // suspended.
    Frames(1);
    host.gameObject().SetActive(false);
    Frames(4);
    EXPECT_EQ(FrameOf("stopped:child-end"), -1);
    EXPECT_EQ(FrameOf("stopped:parent-end"), -1);
    EXPECT_EQ(world.routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, WaitRoutineResumesAfterTheOtherRoutineEnds) {
    auto& a = world.CreateObject("a").AddComponent<Host>();
    auto& b = world.CreateObject("b").AddComponent<Host>();
    const eng::RoutineHandle awaited = a.StartRoutine(Child("other", 4));
    auto waiter = [](eng::RoutineHandle h) -> eng::Routine {
        co_await eng::WaitRoutine(h);
        Mark("waiter-end");
    };
    b.StartRoutine(waiter(awaited));
    Frames(7);
    // An assertion that ends the test, because the frames accepted for the waiter below are
    // derived from this 4.
    ASSERT_EQ(FrameOf("other:child-end"), 4);
    const int64_t end = FrameOf("waiter-end");
    EXPECT_TRUE(end == 4 || end == 5) << end;
}

TEST_F(RoutineTest, WaitUntilAndWaitWhileEndTheFrameTheirConditionChanges) {
    // The flag flips in an Update; routines run after Update in the same frame.
    struct Flag : eng::Component {
        bool up = false;
        int evaluations = 0;
        void Update() override {
            if (eng::Time::frameCount() == 5) up = true;
        }
    };
    auto& flag = world.CreateObject("flag").AddComponent<Flag>();
    Flag* f = &flag;
    // The pointer is copied into both the factory and the predicate, so the predicate does not
    // depend on the factory object that created it.
    flag.StartRoutine(AwaitOnce("until", [f] {
        return eng::WaitUntil([f] {
            ++f->evaluations;
            return f->up;
        });
    }));
    flag.StartRoutine(AwaitOnce("while", [f] { return eng::WaitWhile([f] { return !f->up; }); }));
    Frames(8);
    EXPECT_EQ(FrameOf("until:resumed"), 5);
    EXPECT_EQ(FrameOf("while:resumed"), 5);
    // With one check on each of frames 1 to 5 the count is 5. Only the "until" predicate counts
    // its calls.
    EXPECT_LE(f->evaluations, 5) << "a predicate is checked at most once per frame";
}

using HostAction = void (*)(eng::Component&);

// Acts on its own host in its second segment; nothing after the next wait may run.
eng::Routine StopsItsHost(eng::Component* host, HostAction act, std::string tag) {
    // Moves the action out of StartRoutine and into a resumed segment, on frame 1.
    co_await eng::NextFrame();
    act(*host);  // `host` may be gone after this
    // Touches nothing of the host, which may no longer exist. The routine is dropped at this wait,
    // so the mark below it must not appear.
    co_await eng::NextFrame();
    Mark(tag + ":after");
}

// Has no wait of its own, so the host is stopped while both this routine and its caller are in the
// middle of a segment.
eng::Routine ActsAndEnds(eng::Component* host, HostAction act) {
    act(*host);
    co_return;
}

// The same from a nested routine that acts in its first segment and ends there.
eng::Routine NestedStopsItsHost(eng::Component* host, HostAction act, std::string tag) {
    co_await eng::NextFrame();
    co_await ActsAndEnds(host, act);
    Mark(tag + ":after");
    co_await eng::NextFrame();
    Mark(tag + ":after-next");
}

// Each action is tried from a plain routine and from a nested one. The actions that take effect at
// once also keep the nested caller from resuming, so its ":after" mark is missing too; only the
// deferred destruction lets it through.
TEST_F(RoutineTest, RoutineStoppingItsOwnHostEndsAtItsNextWait) {
    const std::vector<std::pair<std::string, HostAction>> actions = {
        {"deactivates its object", [](eng::Component& c) { c.gameObject().SetActive(false); }},
        {"disables its host", [](eng::Component& c) { c.SetEnabled(false); }},
        {"destroys its object", [](eng::Component& c) { c.world().Destroy(c.gameObject()); }},
        {"destroys its object at once", [](eng::Component& c) { c.world().DestroyImmediate(c.gameObject()); }},
        {"stops all its host's routines", [](eng::Component& c) { c.StopAllRoutines(); }},
    };
    for (const auto& [name, act] : actions) {
        auto& direct = world.CreateObject("direct " + name).AddComponent<Host>();
        direct.StartRoutine(StopsItsHost(&direct, act, "direct/" + name));
        auto& nested = world.CreateObject("nested " + name).AddComponent<Host>();
        nested.StartRoutine(NestedStopsItsHost(&nested, act, "nested/" + name));
    }
    // The actions happen on frame 1; the remaining frames give any routine that survived the time
    // to leave its mark.
    Frames(5);
    // A deferred Destroy keeps the object alive until the end of the frame, so the rest of the
    // caller's segment still runs; nothing runs after its next wait.
    EXPECT_THAT(Calls(), ElementsAre("nested/destroys its object:after@1")) << "segments ran after their host stopped them";
    EXPECT_EQ(world.routines().ActiveCount(), 0u);
}

}  // namespace

namespace {
// Routine frames are carved from slabs of one frame size: frames alive together never share a
// byte, and frames given back serve the next routines.
TEST(RoutineFramesTest, LiveFramesNeverOverlapAndFreedOnesAreReused) {
    constexpr std::size_t kSize = 200, kCount = 300;
    std::vector<unsigned char*> frames;
    for (std::size_t i = 0; i < kCount; ++i) {
        auto* f = static_cast<unsigned char*>(eng::detail::AllocateRoutineFrame(kSize));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(f) % alignof(std::max_align_t), 0u);
        // The fill value repeats after 251 frames, so frames 0 and 251 look alike in the middle.
        // The full index written at both ends below tells them apart.
        std::memset(f, static_cast<int>(i % 251), kSize);
        std::memcpy(f, &i, sizeof i);
        std::memcpy(f + kSize - sizeof i, &i, sizeof i);
        frames.push_back(f);
    }
    // Checked only once all the frames have been written, so that a later frame spilling into an
    // earlier one is caught.
    for (std::size_t i = 0; i < kCount; ++i) {
        std::size_t head = 0, tail = 0;
        std::memcpy(&head, frames[i], sizeof head);
        std::memcpy(&tail, frames[i] + kSize - sizeof tail, sizeof tail);
        ASSERT_EQ(head, i);
        ASSERT_EQ(tail, i);
        // Byte 100 lies outside the two copies of the index and still holds the fill value.
        ASSERT_EQ(frames[i][kSize / 2], static_cast<unsigned char>(i % 251)) << i;
    }
    // A set, because the test leaves open in which order freed frames are handed out again.
    const std::set<unsigned char*> given(frames.begin(), frames.end());
    for (unsigned char* f : frames) eng::detail::FreeRoutineFrame(f, kSize);
    std::vector<void*> again;
    for (std::size_t i = 0; i < kCount; ++i) again.push_back(eng::detail::AllocateRoutineFrame(kSize));
    for (void* f : again) EXPECT_TRUE(given.count(static_cast<unsigned char*>(f)));
    for (void* f : again) eng::detail::FreeRoutineFrame(f, kSize);
}
}  // namespace
