// Lifecycle of components: when Awake, OnEnable, Start, OnDisable and OnDestroy run, relative to
// instantiation, scene loads, activation changes, destruction and frames.
#include "engine/TestUtil.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "TestSupport.h"

namespace {
using namespace testutil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LifecycleTest = EngineTest;

// root (a) -> child (b), inactive child (off) -> grandchild (under-off)
void BuildProbeTree(eng::SceneObject& root) {
    root.AddComponent<Probe>("a");
    root.CreateChild("child").AddComponent<Probe>("b");
    // The child is switched off before any probe is attached to it. The grandchild keeps its own
    // flag on and is inactive only through its parent, so neither "off" nor "under-off" may appear
    // in the call log.
    auto& off = root.CreateChild("off");
    off.SetActive(false);
    off.AddComponent<Probe>("off");
    off.CreateChild("under-off").AddComponent<Probe>("under-off");
}

TEST_F(LifecycleTest, AwakeAndOnEnableRunBeforeInstantiateAndSceneLoadReturn) {
    // ElementsAre wants exactly these four calls in this order: both hooks of the parent come
    // before the first of its child, and a single call from the inactive branch would fail the
    // match.
    const auto expected = ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable");

    const eng::FunctionTemplate t("Tree", BuildProbeTree);
    world.Instantiate(t);
    EXPECT_THAT(Calls(), expected) << "instantiation";

    // Without this the four calls of the instantiation would still stand in front of those of the
    // scene load, and the exact match would see eight entries.
    Calls().clear();
    auto scenes = std::make_shared<CodeScenes>();
    scenes->Define("Level", [](CodeScenes::Roots& roots) { BuildProbeTree(NewRoot(roots, "Tree")); });
    world.SetSceneSource(scenes);
    world.LoadScene("Level");
    EXPECT_THAT(Calls(), expected) << "scene load";
}

// Adds a probe to a new object during its own Update, once.
class Spawner : public eng::Component {
public:
    bool spawned = false;
    void Update() override {
        if (spawned) return;
        spawned = true;
        world().CreateObject("spawned").AddComponent<Probe>("spawned");
    }
};

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdate) {
    auto& a = world.CreateObject("a").AddComponent<Probe>("a");
    auto& late = world.CreateObject("late").AddComponent<Probe>("late");
    late.SetEnabled(false);  // disabled before its first frame: starts when enabled
    world.CreateObject("spawner").AddComponent<Spawner>();
    EXPECT_THAT(CallsOf("Start"), IsEmpty()) << "Start waits for the first frame";

    // Two frames, because the spawner makes its object inside the Update of the first one; the
    // second leaves the new probe a frame to start in.
    Frames(2);
    EXPECT_THAT(CallsOf("Start"), ::testing::UnorderedElementsAre("a", "spawned")) << "the disabled one waits";
    // Probe a is taken through both off switches, its own flag and that of its object, and sits
    // out a frame before coming back. Its Start count below must stay at 1 all the same.
    a.SetEnabled(false);
    a.gameObject().SetActive(false);
    Frames(1);
    a.gameObject().SetActive(true);
    a.SetEnabled(true);
    late.SetEnabled(true);
    Frames(2);

    for (const std::string label : {"a", "late", "spawned"}) {
        SCOPED_TRACE(label);
        // The log is not cleared anywhere in this test, so the count covers all five frames (2 + 1
        // + 2), including those after the components were enabled again.
        EXPECT_EQ(std::count(Calls().begin(), Calls().end(), label + ".Start"), 1);
        // IndexOf gives -1 for a call that is not in the log. A missing Start would slip through
        // the comparison below as -1 < update; the count above rules that out.
        const int start = IndexOf(label + ".Start");
        const int update = IndexOf(label + ".Update");
        ASSERT_GE(update, 0);
        EXPECT_LT(start, update);
    }
}

TEST_F(LifecycleTest, DeactivatingAnAncestorDisablesTheWholeSubtree) {
    auto& root = world.CreateObject("root");
    root.AddComponent<Probe>("root");
    auto& mid = root.CreateChild("mid");
    mid.AddComponent<Probe>("mid");
    auto& leaf = mid.CreateChild("leaf");
    leaf.AddComponent<Probe>("leaf");
    auto& sleeper = mid.CreateChild("sleeper");
    sleeper.AddComponent<Probe>("sleeper");
    // The sleeper's own flag is off before mid changes. Switching mid off and on therefore changes
    // nothing for it, and it is absent from both lists below.
    sleeper.SetActive(false);
    Frames(1);

    Calls().clear();
    mid.SetActive(false);
    // The parent is disabled before its child. The exact match also shows that root, above the
    // switched object, is left alone.
    EXPECT_THAT(Calls(), ElementsAre("mid.OnDisable", "leaf.OnDisable"));
    // Switching mid off leaves leaf's own flag on; only the state that takes the ancestors into
    // account turns false. That is why leaf comes back with mid without being switched on itself.
    EXPECT_TRUE(leaf.activeSelf());
    EXPECT_FALSE(leaf.activeInHierarchy());

    Calls().clear();
    Frames(1);
    EXPECT_THAT(CallsOf("Update"), ElementsAre("root")) << "disabled components are not updated";

    Calls().clear();
    mid.SetActive(true);
    EXPECT_THAT(Calls(), ElementsAre("mid.OnEnable", "leaf.OnEnable")) << "no second Awake; the sleeper stays off";
}

// Runs first in the frame and destroys its target tree.
class Killer : public eng::Component {
public:
    // Lower orders update first, so Destroy is called before the other components update in that
    // frame, and the calls logged after it show how long the target lives on.
    static constexpr int ExecutionOrder = -1000;
    eng::Ref<eng::SceneObject> target;
    bool targetAliveAfterDestroy = false;
    void Update() override {
        if (!target) return;
        world().Destroy(*target);
        // Read straight after Destroy, because the test body only regains control once the frame
        // is over and the target is gone. Clearing the handle afterwards makes later frames return
        // early.
        targetAliveAfterDestroy = static_cast<bool>(target);
        target = nullptr;
    }
};

TEST_F(LifecycleTest, DestructionRunsOnDisableThenOnDestroyAtTheEndOfTheFrame) {
    // A watcher's LateUpdate marks the end of the frame's work.
    const eng::FunctionTemplate tree("target", [](eng::SceneObject& root) {
        root.AddComponent<Probe>("t");
        root.CreateChild("child").AddComponent<Probe>("c");
        auto& asleep = root.CreateChild("asleep");
        asleep.SetActive(false);  // never awoken: no destroy hooks
        asleep.AddComponent<Probe>("asleep");
    });
    auto& target = world.Instantiate(tree);
    auto& child = *target.FindChild("child");
    auto& asleep = *target.FindChild("asleep");
    world.CreateObject("watcher").AddComponent<Probe>("w");
    // The plain references dangle once the tree has been destroyed. These weak handles can still
    // be asked afterwards and must then read empty.
    eng::Ref<eng::SceneObject> targetRef(&target), childRef(&child), asleepRef(&asleep);
    // A normal frame before the killer exists, so the probes of the target are already running
    // when they are destroyed.
    Frames(1);

    auto& killer = world.CreateObject("killer").AddComponent<Killer>();
    killer.target = &target;
    Calls().clear();
    Frames(1);

    EXPECT_TRUE(killer.targetAliveAfterDestroy) << "Destroy must not free the object immediately";
    const int endOfFrame = IndexOf("w.LateUpdate");
    // A missing LateUpdate would give -1, and any logged OnDisable would then count as coming
    // after the end of the frame.
    ASSERT_GE(endOfFrame, 0);
    for (const std::string label : {"t", "c"}) {
        SCOPED_TRACE(label);
        const int disable = IndexOf(label + ".OnDisable");
        const int destroy = IndexOf(label + ".OnDestroy");
        // Each label must show w.LateUpdate, then its OnDisable, then its OnDestroy, at rising
        // positions of the one shared log. A missing OnDisable is -1 and fails here. How t and c
        // are ordered between themselves is left open.
        EXPECT_GT(disable, endOfFrame);
        EXPECT_GT(destroy, disable);
    }
    EXPECT_EQ(IndexOf("asleep.OnDestroy"), -1);
    EXPECT_FALSE(targetRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(asleepRef);
}

// Components that leave the update list (destroyed or disabled) and join it (new, enabled
// again) in every frame, a few at a time or many at once: every frame updates exactly the
// enabled ones, in the order they were enabled.
TEST_F(LifecycleTest, UpdatesFollowTheOrderOfEnablingThroughChurn) {
    // With a fixed seed mt19937 gives the same numbers on every run and platform, so a failing
    // frame can be reproduced.
    std::mt19937 rng(5);
    std::vector<Probe*> live;
    std::vector<std::string> expected;  // labels in the order they joined the list
    int next = 0;
    auto add = [&] {
        const std::string label = "p" + std::to_string(next++);
        live.push_back(&world.CreateObject(label).AddComponent<Probe>(label));
        expected.push_back(label);
    };
    // The label must be in the list: find would otherwise return end(), which erase does not
    // accept. Labels are numbered by next and not reused, so exactly one entry can match.
    auto drop = [&](const std::string& label) { expected.erase(std::find(expected.begin(), expected.end(), label)); };
    for (int i = 0; i < 200; ++i) add();
    Frames(1);
    for (int frame = 0; frame < 60; ++frame) {
        // Every tenth frame a large share leaves at once; otherwise a few.
        const int changes = frame % 10 == 9 ? 60 : 3;
        // The check for an empty list also protects the modulo below from a zero divisor, as
        // destroyed probes shrink live.
        for (int k = 0; k < changes && !live.empty(); ++k) {
            const size_t i = rng() % live.size();
            Probe* p = live[i];
            switch (rng() % 3) {
                case 0:  // destroyed
                    // The label has to be read before DestroyImmediate, which frees the probe at
                    // once. Its pointer must leave live as well, or a later round could pick it
                    // again.
                    drop(p->label);
                    world.DestroyImmediate(p->gameObject());
                    live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                case 1:  // disabled and enabled again: joins at the end
                    // Off and on again without a frame in between still costs the probe its place:
                    // with p0, p1, p2 in the list, toggling p1 gives p0, p2, p1.
                    p->SetEnabled(false);
                    drop(p->label);
                    p->SetEnabled(true);
                    expected.push_back(p->label);
                    break;
                default: add(); break;
            }
        }
        Calls().clear();
        Frames(1);
        // The whole sequence is compared, so a skipped, doubled or misplaced update fails. ASSERT
        // stops at the first frame that differs, before the lists drift further apart.
        std::vector<std::string> updated = CallsOf("Update");
        // Components made in this frame start (and update) from the next one.
        ASSERT_EQ(updated, expected) << "frame " << frame;
    }
}

TEST_F(LifecycleTest, DestroyingADeactivatedObjectOnlyCallsOnDestroy) {
    auto& o = world.CreateObject("o");
    o.AddComponent<Probe>("o");
    // The probe was added while its object was active, so it is awake, and switching the object
    // off has already brought its OnDisable. Clearing the log leaves only what the destruction
    // adds.
    o.SetActive(false);
    Calls().clear();
    world.Destroy(o);
    EXPECT_THAT(Calls(), IsEmpty());
    Frames(1);
    EXPECT_THAT(Calls(), ElementsAre("o.OnDestroy"));
}

TEST_F(LifecycleTest, UnloadingASceneDestroysEverythingInIt) {
    auto scenes = std::make_shared<CodeScenes>();
    scenes->Define("Gone", [](CodeScenes::Roots& roots) {
        auto& r = NewRoot(roots, "gone-root");
        r.AddComponent<Probe>("gone");
        auto& off = r.CreateChild("gone-off");
        off.SetActive(false);
        off.AddComponent<Probe>("gone-off");
        NewRoot(roots, "kept").AddComponent<Probe>("kept");
        NewRoot(roots, "second-root").CreateChild("leaf").AddComponent<Probe>("gone-leaf");
    });
    scenes->Define("Stays", [](CodeScenes::Roots& roots) { NewRoot(roots, "stays").AddComponent<Probe>("stays"); });
    world.SetSceneSource(scenes);
    eng::Scene& gone = world.LoadScene("Gone");
    // Loading the second scene does not unload the first, so the reference to Gone is still valid
    // on the next line.
    world.LoadScene("Stays");
    // Roots are listed in the order they were defined: 0 is gone-root, 1 is kept, 2 is
    // second-root. The kept root leaves the scene here and must survive its unloading.
    world.DontDestroyOnLoad(*gone.rootObjects()[1]);

    std::vector<eng::Ref<Probe>> goneRefs;
    // Passing true includes inactive objects, so gone-off is found too. Searching backwards from
    // position 0 can only match at the start, which makes rfind a prefix test: gone, gone-off and
    // gone-leaf make three.
    for (Probe* p : world.FindAll<Probe>(true))
        if (p->label.rfind("gone", 0) == 0) goneRefs.emplace_back(p);
    ASSERT_EQ(goneRefs.size(), 3u);
    Frames(1);

    Calls().clear();
    auto op = world.UnloadSceneAsync("Gone");
    Frames(1);

    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(world.GetSceneByName("Gone"), nullptr);
    for (const auto& r : goneRefs) EXPECT_FALSE(r) << "a component of the unloaded scene survived";
    std::vector<std::string> destroyed = CallsOf("OnDestroy");
    std::sort(destroyed.begin(), destroyed.end());
    // Three components vanish but only two hooks run: gone-off was inactive from the start and
    // never woke, so it gets no OnDestroy. The sort above keeps the order of destruction out of
    // the test.
    EXPECT_THAT(destroyed, ElementsAre("gone", "gone-leaf"));
    std::vector<std::string> alive;
    for (Probe* p : world.FindAll<Probe>(true)) alive.push_back(p->label);
    // Objects in loaded scenes are listed before those kept across loads, so stays comes first
    // although kept is older.
    EXPECT_THAT(alive, ElementsAre("stays", "kept"));
}

// --- execution order -------------------------------------------------------------------------

enum class LoadMode { Sync, Async };

class ExecutionOrderTest : public EngineTest, public ::testing::WithParamInterface<LoadMode> {};

// A component that adds a probe to its object while waking (the scene grows during load).
class AddsProbeOnAwake : public eng::Component {
public:
    // The object's component list grows while the object is being woken. The added probe still has
    // to be counted with its scene and start before the trigger.
    void Awake() override { gameObject().AddComponent<Probe>("added-on-awake"); }
};

TEST_P(ExecutionOrderTest, HighOrderTypeStartsAfterEveryOtherComponentOfItsScene) {
    auto scenes = std::make_shared<CodeScenes>();
    scenes->Define("Level", [](CodeScenes::Roots& roots) {
        // The trigger comes first in the hierarchy, so only its type's order can put it last.
        NewRoot(roots, "trigger").AddComponent<LateProbe>("trigger");
        auto& a = NewRoot(roots, "a");
        a.AddComponent<Probe>("a");
        a.AddComponent<EarlyProbe>("a-early");
        auto& child = a.CreateChild("child");
        child.AddComponent<Probe>("child");
        child.AddComponent<AddsProbeOnAwake>();
        NewRoot(roots, "z").AddComponent<EarlyProbe>("z-early");
    });
    world.SetSceneSource(scenes);
    if (GetParam() == LoadMode::Sync) world.LoadScene("Level");
    else world.LoadSceneAsync("Level");
    Frames(2);

    // Lower orders first; among equal orders no particular sequence is promised.
    auto checkOrder = [](const std::vector<std::string>& pass) {
        // The six are trigger, a, a-early, child, z-early and added-on-awake. The check also makes
        // back() and begin() + 2 valid; when it fails it leaves only this lambda, so the remaining
        // passes are still examined.
        ASSERT_EQ(pass.size(), 6u);
        EXPECT_EQ(pass.back(), "trigger");
        EXPECT_THAT(std::vector<std::string>(pass.begin(), pass.begin() + 2),
                    ::testing::UnorderedElementsAre("a-early", "z-early"));
    };
    {
        SCOPED_TRACE("Start");
        checkOrder(CallsOf("Start"));
    }
    const auto updates = CallsOf("Update");
    ASSERT_EQ(updates.size(), 12u);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE("Update of frame " + std::to_string(frame + 1));
        // Six updates a frame: frame 0 takes entries 0 to 5, frame 1 entries 6 to 11. The order
        // must hold again in the second frame, not just in the one where everything starts.
        checkOrder(std::vector<std::string>(updates.begin() + 6 * frame, updates.begin() + 6 * (frame + 1)));
    }
}

// Throws from the one hook it is told; every other hook only counts.
class Thrower : public eng::Component {
public:
    explicit Thrower(std::string hook) : hook(std::move(hook)) {}
    std::string hook;
    int updates = 0;
    int routineSteps = 0;
    void Fail(const char* h) {
        // Compares the text, not the pointers. The test looks for this message in the log, so
        // "boom in " plus the hook's name has to stay in step with it.
        if (hook == h) throw std::runtime_error(std::string("boom in ") + h);
    }
    void Awake() override { Fail("Awake"); }
    void OnEnable() override { Fail("OnEnable"); }
    void Start() override {
        // "a routine" matches none of the names passed to Fail, so in that round the hooks all
        // succeed and only the coroutine throws.
        if (hook == "a routine") StartRoutine(Run());
        Fail("Start");
    }
    void Update() override {
        // Counted before the throw, so the total reaches 5 after five frames even when Update
        // itself fails in each of them.
        ++updates;
        Fail("Update");
    }
    void FixedUpdate() override { Fail("FixedUpdate"); }
    void LateUpdate() override { Fail("LateUpdate"); }
    void OnDisable() override { Fail("OnDisable"); }
    void OnDestroy() override { Fail("OnDestroy"); }
    void OnApplicationQuit() override { Fail("OnApplicationQuit"); }
    // The first step runs up to the wait, the second after it, and then the exception leaves from
    // a resumed routine rather than from the Start that launched it. Both steps count, hence the
    // expected 2.
    eng::Routine Run() {
        ++routineSteps;
        co_await eng::NextFrame();
        ++routineSteps;
        throw std::runtime_error("boom in a routine");
    }
};

TEST_F(LifecycleTest, AFailingHookEndsOnlyThatCallAndIsLoggedOnceWithItsObject) {
    for (const char* hook : {"Awake", "OnEnable", "Start", "Update", "FixedUpdate", "LateUpdate", "a routine",
                             "OnDisable", "OnDestroy", "OnApplicationQuit"}) {
        SCOPED_TRACE(hook);
        Calls().clear();
        testing_support::LogCapture logs;
        // Each hook gets a world of its own, as Quit ends it and one failure must not colour the
        // next round. The call log is shared between worlds and is therefore cleared above.
        eng::World w;
        auto& root = w.CreateObject("resort");
        auto& thrower = root.CreateChild("stand").AddComponent<Thrower>(hook);
        const eng::Ref<Thrower> ref(&thrower);
        w.CreateObject("other").AddComponent<Probe>("other");
        for (int i = 0; i < 5; ++i) w.Step(kFrame);
        ASSERT_TRUE(ref.Get()) << "the failing component lives on";
        EXPECT_EQ(ref->updates, 5) << "its other hooks still run";
        EXPECT_EQ(ref->routineSteps, std::string(hook) == "a routine" ? 2 : 0);
        // Runs OnDisable and OnEnable once more. In the OnEnable round this repeats a failure
        // already logged when the component was added; in the OnDisable round it is the first
        // failure.
        ref->gameObject().SetActive(false);  // the same hook failing again is not logged again
        ref->gameObject().SetActive(true);
        EXPECT_EQ(CallsOf("Update").size(), 5u) << "the other component's frames go on";
        w.Quit();
        // Thrower writes nothing to the call log, so only the probe can show up here, whichever
        // hook failed.
        EXPECT_THAT(CallsOf("OnDestroy"), ElementsAre("other")) << "quitting goes on past a failing hook";
        // The message tests for an empty list because no error at all is one way to fail, and
        // back() needs an element. ASSERT keeps the lines below from indexing an empty list.
        ASSERT_EQ(logs.errors.size(), 1u) << "logged once: " << (logs.errors.empty() ? "" : logs.errors.back());
        // For the Start round the entry must contain "Start of ", the path 'resort/stand' and
        // "boom in Start": the hook, the object and the text of the exception.
        EXPECT_NE(logs.errors[0].find(std::string(hook) + " of "), std::string::npos) << logs.errors[0];
        EXPECT_NE(logs.errors[0].find("'resort/stand'"), std::string::npos) << logs.errors[0];
        EXPECT_NE(logs.errors[0].find(std::string("boom in ") + hook), std::string::npos) << logs.errors[0];
    }
}

// Runs each ExecutionOrderTest once per load mode. The returned text becomes the end of the test
// name, so it must be unique per value and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Load, ExecutionOrderTest, ::testing::Values(LoadMode::Sync, LoadMode::Async),
                         [](const auto& info) { return info.param == LoadMode::Sync ? "Sync" : "Async"; });

}  // namespace
