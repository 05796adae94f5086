// Weak handles, hierarchy-ordered queries and the names of instantiated copies.
#include "engine/TestUtil.h"

namespace {
using namespace testutil;
using ::testing::ElementsAre;

using RefTest = EngineTest;
using QueryTest = EngineTest;
using InstantiateTest = EngineTest;

// Keeps the order of the input, so that ElementsAre can check the order of a query as well as its
// content. The probes must still be alive.
std::vector<std::string> Labels(const std::vector<Probe*>& probes) {
    std::vector<std::string> out;
    for (const Probe* p : probes) out.push_back(p->label);
    return out;
}

TEST_F(RefTest, ReadsEmptyOnceItsObjectIsDestroyed) {
    auto& o = world.CreateObject("o");
    auto& probe = o.AddComponent<Probe>("p");
    auto& child = o.CreateChild("child");
    eng::Ref<eng::SceneObject> objectRef(&o), childRef(&child);
    eng::Ref<Probe> probeRef(&probe);
    // A handle to the base class made from one to the derived class must follow the same component
    // and turn empty along with it.
    const eng::Ref<eng::Component> baseRef = probeRef;

    world.Destroy(o);
    EXPECT_TRUE(objectRef) << "still alive until the end of the frame";
    Frames(1);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(baseRef);
    EXPECT_EQ(probeRef.Get(), nullptr);

    // New objects reuse the freed slots; the old handles must not come back to life.
    for (int i = 0; i < 64; ++i) world.CreateObject("new").AddComponent<Probe>("new");
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
}

TEST_F(RefTest, DestroyingAComponentLeavesItsObject) {
    auto& o = world.CreateObject("o");
    auto& probe = o.AddComponent<Probe>("p");
    eng::Ref<eng::SceneObject> objectRef(&o);
    eng::Ref<Probe> probeRef(&probe);
    world.Destroy(probe);
    Frames(1);
    EXPECT_FALSE(probeRef);
    // Asserted, since the next line reaches through the handle. The object must survive and merely
    // have lost its probe.
    ASSERT_TRUE(objectRef);
    EXPECT_EQ(objectRef->GetComponent<Probe>(), nullptr);
}

TEST_F(RefTest, DestroyImmediateEmptiesAtOnce) {
    auto& o = world.CreateObject("o");
    eng::Ref<Probe> probeRef(&o.AddComponent<Probe>("p"));
    // No frame is run after this: the handle must be empty when the call returns, whereas Destroy
    // leaves the object alive until the end of the frame.
    world.DestroyImmediate(o);
    EXPECT_FALSE(probeRef);
}

// root(r) -> a(a1, a2) -> ax [inactive](ax)
//         -> b [inactive](b) -> bb(bb)
//         -> c(c)
const eng::FunctionTemplate kQueryTree("root", [](eng::SceneObject& root) {
    root.AddComponent<Probe>("r");
    auto& a = root.CreateChild("a");
    a.AddComponent<Probe>("a1");
    a.AddComponent<Probe>("a2");
    auto& ax = a.CreateChild("ax");
    ax.SetActive(false);
    ax.AddComponent<Probe>("ax");
    auto& b = root.CreateChild("b");
    b.SetActive(false);
    b.AddComponent<Probe>("b");
    // bb keeps its own flag on and is inactive only through b, so a query that looked at each
    // object's own flag alone would wrongly list it.
    b.CreateChild("bb").AddComponent<Probe>("bb");
    root.CreateChild("c").AddComponent<Probe>("c");
});

TEST_F(QueryTest, GetComponentsInChildrenIsDepthFirstAndIncludesInactiveOnRequest) {
    auto& root = world.Instantiate(kQueryTree);
    // Components of one object come in the order they were added, a1 before a2, and before those
    // of its children. By default ax, b and bb are left out.
    EXPECT_THAT(Labels(root.GetComponentsInChildren<Probe>()), ElementsAre("r", "a1", "a2", "c"));
    EXPECT_THAT(Labels(root.GetComponentsInChildren<Probe>(true)), ElementsAre("r", "a1", "a2", "ax", "b", "bb", "c"));

    // Moving c to the front changes the result without creating anything, so the order follows the
    // current child list and not the order of creation.
    root.FindChild("c")->SetSiblingIndex(0);
    EXPECT_THAT(Labels(root.GetComponentsInChildren<Probe>(true)), ElementsAre("r", "c", "a1", "a2", "ax", "b", "bb"));
    EXPECT_EQ(root.FindChild("b")->GetComponentInChildren<Probe>(), nullptr) << "an inactive subtree yields nothing";
}

TEST_F(QueryTest, FindAllVisitsScenesInLoadOrderThenTheProcessLifetimeSet) {
    auto scenes = std::make_shared<CodeScenes>();
    // The scenes are loaded as Zeta, Alpha, Mid, which is not alphabetical; a search that went by
    // scene name would fail the lists below.
    scenes->Define("Zeta", [](CodeScenes::Roots& roots) {
        NewRoot(roots, "z1").AddComponent<Probe>("z1");
        auto& z2 = NewRoot(roots, "z2");
        z2.AddComponent<Probe>("z2");
        auto& off = z2.CreateChild("z2-off");
        off.SetActive(false);
        off.AddComponent<Probe>("z2-off");
        NewRoot(roots, "z3").AddComponent<Probe>("z3-persistent");
    });
    scenes->Define("Alpha", [](CodeScenes::Roots& roots) { NewRoot(roots, "a1").AddComponent<Probe>("a1"); });
    scenes->Define("Mid", [](CodeScenes::Roots& roots) { NewRoot(roots, "m1").AddComponent<Probe>("m1"); });
    world.SetSceneSource(scenes);
    world.LoadScene("Zeta");
    // Index 2 is the root z3. It leaves Zeta for the set that outlives scenes, so its probe is
    // expected last, although it was made before those of Alpha and Mid.
    world.DontDestroyOnLoad(*world.GetSceneByName("Zeta")->rootObjects()[2]);
    world.LoadSceneAsync("Alpha");
    world.LoadSceneAsync("Mid");
    // One frame completes both pending loads, and they must be listed in the order they were
    // requested.
    Frames(1);
    world.SetActiveScene(*world.GetSceneByName("Mid"));  // the active scene does not change the order

    EXPECT_THAT(Labels(world.FindAll<Probe>()), ElementsAre("z1", "z2", "a1", "m1", "z3-persistent"));
    EXPECT_THAT(Labels(world.FindAll<Probe>(true)), ElementsAre("z1", "z2", "z2-off", "a1", "m1", "z3-persistent"));
    EXPECT_EQ(world.FindFirst<Probe>()->label, "z1");
}

TEST_F(QueryTest, FindFirstActiveFindsOnlyComponentsOnActiveObjects) {
    auto& hidden = world.CreateObject("hidden");
    hidden.AddComponent<Probe>("hidden");
    hidden.SetActive(false);
    auto& parentOff = world.CreateObject("parent-off");
    // The child's own flag stays on; only its parent is switched off. The null result below
    // therefore depends on the state of the whole hierarchy, not of the object alone.
    parentOff.CreateChild("child").AddComponent<Probe>("child-of-inactive");
    parentOff.SetActive(false);
    EXPECT_EQ(world.FindFirstActive<Probe>(), nullptr);

    auto& shown = world.CreateObject("shown");
    shown.AddComponent<Probe>("shown");
    ASSERT_NE(world.FindFirstActive<Probe>(), nullptr);
    EXPECT_EQ(world.FindFirstActive<Probe>()->label, "shown");

    // hidden was created before shown but becomes active again after it. It must still be returned
    // first, so the time of activation does not decide.
    hidden.SetActive(true);
    ASSERT_NE(world.FindFirstActive<Probe>(), nullptr);
    EXPECT_EQ(world.FindFirstActive<Probe>()->label, "hidden") << "several active: the first in hierarchy order";

    // A base type finds derived components too.
    world.CreateObject("late").AddComponent<LateProbe>("late");
    // With the two plain probes inactive, the LateProbe is the only candidate left, and a lookup
    // for Probe has to return it.
    hidden.SetActive(false);
    shown.SetActive(false);
    ASSERT_NE(world.FindFirstActive<Probe>(), nullptr);
    EXPECT_EQ(world.FindFirstActive<Probe>()->label, "late");
}

TEST_F(QueryTest, FindFirstActiveForgetsDestroyedComponents) {
    // The lookups run in a child process: a destroyed component still listed would crash it
    // rather than the whole suite.
    EXPECT_EXIT(
        {
            auto& gone = world.CreateObject("gone");
            gone.AddComponent<Probe>("gone");
            gone.AddComponent<LateProbe>("gone-late");
            const bool foundBefore = world.FindFirstActive<Probe>() != nullptr;
            world.Destroy(gone);
            Frames(1);
            auto& off = world.CreateObject("off");
            off.AddComponent<Probe>("off");
            off.SetActive(false);
            const bool noneAfter = world.FindFirstActive<Probe>() == nullptr && world.FindFirstActive<LateProbe>() == nullptr;
            // A type whose list was empty when first looked at is found once it has one again.
            world.CreateObject("back").AddComponent<LateProbe>("back");
            const LateProbe* back = world.FindFirstActive<LateProbe>();
            const bool foundAgain = back && back->label == "back" && world.FindFirstActive<Probe>() == back;
            std::exit(foundBefore && noneAfter && foundAgain ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Lookup types of every kind: a plain component, one derived from it, an interface that is
// not a component (found through a second base, at an offset in the object; or first, with
// the component part at an offset), and many distinct types.
struct CastTagged {
    virtual ~CastTagged() = default;
    // The default differs from the 9 that the test gives to b, so reading a tag also shows whether
    // the cast arrived at the right component and the right place in it.
    int tag = 7;
};
class CastPlain : public eng::Component {};
class CastDerivedPlain : public CastPlain {};
class CastTaggedComponent : public eng::Component, public CastTagged {};
class CastTaggedFirst : public CastTagged, public CastDerivedPlain {};
// Each N makes a separate type, so a lookup for CastMany<17> may match one component of a and none
// of b.
template <int N> class CastMany : public CastPlain {};

// The sequence 0 to 39 unfolds into forty AddComponent calls, run from left to right by the comma
// operator.
template <int... N>
void AddManyCastTypes(eng::SceneObject& o, std::integer_sequence<int, N...>) {
    (o.AddComponent<CastMany<N>>(), ...);
}

// What every lookup must return: the same as dynamic_cast over the object's components.
template <class T>
std::vector<T*> CastExpected(const eng::SceneObject& o) {
    // Filled in the order of the object's component list. The test compares whole vectors, so the
    // lookups must return the same pointers in the same order.
    std::vector<T*> out;
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

TEST_F(QueryTest, LookupsByTypeMatchWhatDynamicCastFinds) {
    auto& a = world.CreateObject("a");
    a.AddComponent<Probe>("p");
    a.AddComponent<LateProbe>("late");
    a.AddComponent<CastTaggedFirst>();
    a.AddComponent<CastTaggedComponent>();
    a.AddComponent<CastDerivedPlain>();
    AddManyCastTypes(a, std::make_integer_sequence<int, 40>{});
    auto& b = world.CreateObject("b");
    b.AddComponent<CastTaggedComponent>().tag = 9;
    b.AddComponent<CastPlain>();

    // Twice over: the second round reads the remembered casts (those not replaced meanwhile).
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const eng::SceneObject* o : {&a, &b}) {
            // Comparing pointers also catches a cast that finds the right component but misses the
            // offset of the requested base. Object b has no probes, so empty results are compared
            // as well.
            EXPECT_EQ(o->GetComponents<Probe>(), CastExpected<Probe>(*o));
            EXPECT_EQ(o->GetComponents<LateProbe>(), CastExpected<LateProbe>(*o));
            EXPECT_EQ(o->GetComponents<CastPlain>(), CastExpected<CastPlain>(*o));
            EXPECT_EQ(o->GetComponents<CastDerivedPlain>(), CastExpected<CastDerivedPlain>(*o));
            EXPECT_EQ(o->GetComponents<CastTagged>(), CastExpected<CastTagged>(*o));
            EXPECT_EQ(o->GetComponents<CastMany<17>>(), CastExpected<CastMany<17>>(*o));
            EXPECT_EQ(o->GetComponents<eng::Component>().size(), o->components().size());
        }
    }
    // A fixed number, because the comparisons above would also hold if both sides missed the same
    // components. CastTaggedComponent is not counted, as it derives from Component directly.
    ASSERT_EQ(a.GetComponents<CastPlain>().size(), 42u) << "CastTaggedFirst, CastDerivedPlain and the 40 others";
    ASSERT_NE(b.GetComponent<CastTagged>(), nullptr);
    EXPECT_EQ(b.GetComponent<CastTagged>()->tag, 9) << "the interface is found where it sits in the object";
    // b holds a CastPlain, but an object of the base type must not be returned for a type derived
    // from it.
    EXPECT_EQ(b.GetComponent<CastDerivedPlain>(), nullptr);
    // static_cast from the concrete type adjusts the pointer at compile time, which gives the
    // address the runtime lookup has to reach. This also covers const types.
    EXPECT_EQ(eng::CachedCast<const CastTagged>(static_cast<const eng::Component*>(b.GetComponent<CastTaggedComponent>())),
              static_cast<const CastTagged*>(b.GetComponent<CastTaggedComponent>()));
    // A null pointer has to come back as null rather than be examined for its type.
    EXPECT_EQ(eng::CachedCast<CastPlain>(static_cast<eng::Component*>(nullptr)), nullptr);
}

TEST_F(InstantiateTest, KeepsTheTemplateNameExactly) {
    // Existing suffixes, spaces at both ends, brackets, a slash and a dot must all come through:
    // nothing may be trimmed, split or appended.
    for (const std::string name : {"Chair", "Chair (Clone)", "  padded  ", "Sessellift 2 (Gondel)", "a/b.c"}) {
        SCOPED_TRACE(name);
        // The builder renames its root; the copy still carries the template's name.
        const eng::FunctionTemplate t(name, [](eng::SceneObject& root) {
            root.SetName("renamed by builder");
            root.CreateChild("Seat");
        });
        auto& first = world.Instantiate(t);
        auto& second = world.Instantiate(t, eng::Vec3(1.0f, 2.0f, 3.0f), eng::Quat(1.0f, 0.0f, 0.0f, 0.0f));
        // Covers the third way to instantiate, under a parent. The parent is itself a copy of the
        // same name, and even so the nested one must not be renamed.
        auto& nested = world.Instantiate(t, &first);
        EXPECT_EQ(first.name(), name);
        EXPECT_EQ(second.name(), name);
        EXPECT_EQ(nested.name(), name);
        EXPECT_NE(first.FindChild("Seat"), nullptr);
    }
}

}  // namespace
