// Additive background loads and unloads, and the scene notifications.
#include "engine/TestUtil.h"

namespace {
using namespace testutil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each of the three scenes gets one root carrying a Probe of the scene's name, so its callbacks
// show up in the log as entries such as "Hut.Awake", which the tests look up with IndexOf.
class SceneLoadingTest : public EngineTest {
protected:
    SceneLoadingTest() {
        // The builder copies name, because it runs when a test loads the scene and the loop
        // variable is gone by then.
        for (const std::string name : {"Main", "Hut", "Valley"})
            scenes->Define(name, [name](CodeScenes::Roots& roots) { NewRoot(roots, name).AddComponent<Probe>(name); });
        world.SetSceneSource(scenes);
        world.AddSceneLoadedListener([this](eng::Scene& s) {
            loaded.push_back(s.name());
            // The scene's objects are awake by the time anyone hears of it.
            awakeWhenNotified.push_back(IndexOf(s.name() + ".Awake") >= 0);
        });
        world.AddSceneUnloadedListener([this](eng::Scene& s) { unloaded.push_back(s.name()); });
    }

    std::shared_ptr<CodeScenes> scenes = std::make_shared<CodeScenes>();
    std::vector<std::string> loaded, unloaded;
    std::vector<bool> awakeWhenNotified;
};

TEST_F(SceneLoadingTest, AsyncLoadAndUnloadCompleteOnALaterFrame) {
    world.LoadScene("Main");
    auto load = world.LoadSceneAsync("Hut");
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(world.GetSceneByName("Hut"), nullptr);
    EXPECT_EQ(IndexOf("Hut.Awake"), -1);

    Frames(1);
    EXPECT_TRUE(load->isDone);
    ASSERT_NE(world.GetSceneByName("Hut"), nullptr);
    EXPECT_TRUE(world.GetSceneByName("Hut")->isLoaded());
    EXPECT_EQ(world.activeScene()->name(), "Main") << "an additive load leaves the active scene";
    // The two entries must be neighbours in the log, say 4 and 5. With both absent the check still
    // fails, since it would compare -1 with -2.
    EXPECT_EQ(IndexOf("Hut.Awake"), IndexOf("Hut.OnEnable") - 1);

    auto unload = world.UnloadSceneAsync("Hut");
    EXPECT_FALSE(unload->isDone);
    // Asking for the unload removes nothing yet: the scene can be found until the next frame has
    // run.
    EXPECT_NE(world.GetSceneByName("Hut"), nullptr);
    Frames(1);
    EXPECT_TRUE(unload->isDone);
    EXPECT_EQ(world.GetSceneByName("Hut"), nullptr);
    EXPECT_THAT(unloaded, ElementsAre("Hut"));
}

// Asks for a background load from inside a frame.
class LoadsDuringUpdate : public eng::Component {
public:
    eng::AsyncOp op;
    bool doneInSameFrame = false;
    void Update() override {
        // Only the first Update asks. Without this guard the second frame would replace op with a
        // new, unfinished load.
        if (op) return;
        op = world().LoadSceneAsync("Valley");
    }
    // Once set, the flag stays set, so it answers for the first frame only if it is read before a
    // second one runs, as the test does.
    void LateUpdate() override { doneInSameFrame = doneInSameFrame || (op && op->isDone); }
};

TEST_F(SceneLoadingTest, AsyncLoadRequestedDuringAFrameCompletesOnTheNext) {
    auto& loader = world.CreateObject("loader").AddComponent<LoadsDuringUpdate>();
    Frames(1);
    ASSERT_TRUE(loader.op);
    EXPECT_FALSE(loader.op->isDone);
    EXPECT_FALSE(loader.doneInSameFrame);
    Frames(1);
    EXPECT_TRUE(loader.op->isDone);
    EXPECT_THAT(loaded, ElementsAre("Valley"));
}

TEST_F(SceneLoadingTest, EveryLoadedSceneIsAnnounced) {
    world.LoadScene("Main");
    world.LoadSceneAsync("Hut");
    world.LoadSceneAsync("Valley");
    world.LoadSceneAsync("Hut");  // a second copy of a loaded scene is a scene of its own
    EXPECT_THAT(loaded, ElementsAre("Main"));
    Frames(1);

    // Background loads are announced in the order they were asked for, after the direct load of
    // Main, and both copies of Hut are told.
    EXPECT_THAT(loaded, ElementsAre("Main", "Hut", "Valley", "Hut"));
    EXPECT_THAT(awakeWhenNotified, ::testing::Each(true));
    EXPECT_EQ(world.loadedScenes().size(), 4u);
}

TEST_F(SceneLoadingTest, SceneMissingFromTheSourceCompletesWithoutLoading) {
    auto op = world.LoadSceneAsync("Nowhere");
    Frames(1);
    // isDone says that the request is over, not that a scene came of it, so code waiting on a
    // missing scene does not wait forever.
    EXPECT_TRUE(op->isDone);
    EXPECT_THAT(loaded, IsEmpty());
    EXPECT_TRUE(world.loadedScenes().empty());
}

}  // namespace
