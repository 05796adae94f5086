/*
 * Plays whole launches of the game without a display and checks the order of the launch events,
 * the moment saving opens and what survives a relaunch or a reload. A log registers listeners that
 * append each event, with its game time, to a list; the host then runs for some simulated seconds
 * and the tests read the list and the controllers. The event registry is static and shared by the
 * hosts a test creates, so it is emptied around every test and between two launches in one test.
 * In the launch order test the log must exist before the host, or the earliest events would be
 * missed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameHost.h"
#include "game/foundation/EverythingLoadedEventTrigger.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"
#include "game/foundation/LevelController.h"
#include "game/foundation/SceneController.h"
#include "game/foundation/StartupComponents.h"
#include "game/persistence/SaveController.h"

using namespace slopeside;
using testing_support::TempDir;

namespace {

// Records the launch events with their game time.
struct StageLog {
    // The loaded flag is sampled while the event is being delivered, so an entry can say false
    // although the launch has finished by the time the test reads it.
    struct Entry {
        std::string what;
        double time;
        bool everythingLoaded;
    };
    std::vector<Entry> entries;
    // Only the address is used, as the owner passed with each listener.
    int tag = 0;
    template <class E>
    void Listen(E e, const std::string& name) {
        // The callback keeps a pointer to this log, so the log must stay at its address while it
        // is registered; a copy or a move would leave the callback writing to the old object.
        EventsController::RegisterListener(e, Listener(&tag, [this, name](const Payload& p) {
            std::string what = name;
            // A text payload becomes part of the name: SceneLoadedAsync carrying Level_1 is stored
            // as "SceneLoadedAsync:Level_1". Any other payload leaves the bare name, which is how
            // SceneUnloadedAsync appears in the expected list.
            if (const auto* s = p.TryGet<std::string>()) what += ":" + *s;
            entries.push_back({what, eng::Time::time(), EverythingLoadedEventTrigger::IsEverythingLoaded()});
        }));
    }
    StageLog() {
        Listen(SaveControllerEvent::GameDataLoaded, "GameDataLoaded");
        Listen(UILoadingSceneViewEvent::RequestLoadSetupScene, "RequestLoadSetupScene");
        Listen(SceneControllerEvent::SceneLoadedAsync, "SceneLoadedAsync");
        Listen(LevelControllerEvent::LevelSceneLoaded, "LevelSceneLoaded");
        Listen(SceneEvent::EverythingLoaded, "EverythingLoaded");
        Listen(SceneEvent::PostEverythingLoaded, "PostEverythingLoaded");
        Listen(SceneControllerEvent::SceneUnloadedAsync, "SceneUnloadedAsync");
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.what);
        return out;
    }
    // Gives the first match at or after the index, or null when there is none. The pointer goes
    // into the vector, so a further recorded event may invalidate it; look entries up after the
    // host has run.
    const Entry* Find(const std::string& what, size_t from = 0) const {
        for (size_t i = from; i < entries.size(); ++i)
            if (entries[i].what == what) return &entries[i];
        return nullptr;
    }
};

class LaunchSequenceTest : public ::testing::Test {
protected:
    void SetUp() override { EventsController::ClearForTesting(); }
    void TearDown() override { EventsController::ClearForTesting(); }
    // Every call names the same data folder, which belongs to the fixture, so two hosts in one
    // test share their save while another test has its own folder. The fixed seed keeps runs
    // repeatable.
    LaunchOptions Options() {
        LaunchOptions o;
        o.contentDir = testing_support::SourceDir() / "content";
        o.dataDir = data.path();
        o.seed = 7;
        return o;
    }
    TempDir data;
};

TEST_F(LaunchSequenceTest, NewGameRunsEveryStageInOrder) {
    StageLog log;
    GameHost host(Options());
    host.RunFor(3.0);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"SceneLoadedAsync:Loading", "GameDataLoaded", "RequestLoadSetupScene", "SceneLoadedAsync:Setup",
                                                     "SceneLoadedAsync:Level_1", "LevelSceneLoaded", "EverythingLoaded",
                                                     "PostEverythingLoaded", "SceneUnloadedAsync"}));
    const auto* loaded = log.Find("GameDataLoaded");
    const auto* request = log.Find("RequestLoadSetupScene");
    ASSERT_TRUE(loaded && request);
    // Both times are game time: at least 1.5 s must pass between the save being loaded and the
    // request for the next scene.
    EXPECT_GE(request->time - loaded->time, 1.5);
    // The start events see the level as not yet loaded; it is loaded afterwards.
    EXPECT_FALSE(log.Find("EverythingLoaded")->everythingLoaded);
    EXPECT_FALSE(log.Find("PostEverythingLoaded")->everythingLoaded);
    EXPECT_TRUE(EverythingLoadedEventTrigger::IsEverythingLoaded());

    eng::World& w = host.world();
    EXPECT_EQ(w.GetSceneByName("Loading"), nullptr);  // unloaded once the level was in place
    ASSERT_NE(w.activeScene(), nullptr);
    EXPECT_EQ(w.activeScene()->name(), "Level_1");
    // The controllers that must outlive the loading scene live in the process-lifetime set.
    ASSERT_NE(SaveController::Instance(), nullptr);
    EXPECT_EQ(SaveController::Instance()->gameObject().scene(), &w.persistentScene());
    ASSERT_NE(SceneController::Instance(), nullptr);
    ASSERT_NE(LevelController::Instance(), nullptr);
    EXPECT_EQ(LevelController::Instance()->CurrentLevelDataIndex, 0);
    EXPECT_TRUE(SaveController::Instance()->CanSave);
}

TEST_F(LaunchSequenceTest, SaveGateOpensOnlyWhenTheLevelHasStarted) {
    GameHost host(Options());
    // Starts as true, so the expectation of false below also fails if the listener never runs.
    bool canSaveAtLevelSceneLoaded = true;
    int tag = 0;
    EventsController::RegisterListener(LevelControllerEvent::LevelSceneLoaded, Listener(&tag, [&](const Payload&) {
        canSaveAtLevelSceneLoaded = SaveController::Instance()->CanSave;
        SaveController::Instance()->ForceSave();  // refused: nothing stored, nothing raised
    }));
    // Counts saves over the whole run, so the expected 0 covers the refused call and also any
    // other save within these three seconds.
    int saved = 0;
    EventsController::RegisterListener(SaveControllerEvent::GameDataSaved, Listener(&saved, [&](const Payload&) { ++saved; }));
    host.RunFor(3.0);
    EXPECT_FALSE(canSaveAtLevelSceneLoaded);
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(SaveController::Instance()->CanSave);
}

TEST_F(LaunchSequenceTest, WalletSurvivesQuitAndRelaunch) {
    {
        // The inner scope destroys the first host before the second one opens the same data
        // folder.
        GameHost host(Options());
        host.RunFor(3.0);
        GameController::Instance()->AddMoney(1234.5, false);
        GameController::Instance()->AddDiamonds(9, false);
        host.RunFor(1.0);
        host.Quit();
    }
    EventsController::ClearForTesting();
    GameHost host(Options());
    host.RunFor(3.0);
    ASSERT_NE(GameController::Instance(), nullptr);
    EXPECT_EQ(GameController::Instance()->Money, 1234.5);
    EXPECT_EQ(GameController::Instance()->Diamonds, 9.0);
    // Both runs lose about 1.55 s to loading before play time counts: 4.0 - 1.55 = 2.45 and 3.0 -
    // 1.55 = 1.45, together 3.9.
    EXPECT_NEAR(GameController::Instance()->PlayTime, 3.9, 0.2);  // 2.45 s in the first run, 1.45 s after restoring
}

TEST_F(LaunchSequenceTest, ReloadEmptiesEveryOtherSceneAndLoadsTheSaveAgain) {
    GameHost host(Options());
    host.RunFor(3.0);
    GameController::Instance()->AddMoney(77, false);
    SaveController::Instance()->ForceSave();
    GameController::Instance()->AddMoney(1000, false);  // not saved: the reload forgets it

    // Created only now, so that a lookup cannot find an event of the first launch.
    StageLog log;
    const double reloadAt = eng::Time::time();
    SceneController::Instance()->ReloadGame();
    // Checked before another frame runs: saving has to close within the reload call itself, or the
    // unsaved 1000 could still reach the file.
    EXPECT_FALSE(SaveController::Instance()->CanSave);
    host.RunFor(5.0);
    const auto* loaded = log.Find("GameDataLoaded");
    ASSERT_NE(loaded, nullptr);
    EXPECT_GE(loaded->time - reloadAt, 1.0);
    // The launch repeats from the loading animation on.
    EXPECT_NE(log.Find("RequestLoadSetupScene"), nullptr);
    EXPECT_NE(log.Find("PostEverythingLoaded"), nullptr);
    eng::World& w = host.world();
    std::vector<std::string> scenes;
    for (const auto& s : w.loadedScenes()) scenes.push_back(s->name());
    // The exact list shows that the loading scene is gone again and that no scene was loaded
    // twice.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Setup", "Level_1"}));
    EXPECT_EQ(w.FindAll<SaveController>().size(), 1u);
    EXPECT_EQ(w.FindAll<GameController>().size(), 1u);
    // 77 is the saved amount; 1077 would mean that the old controller's state had survived.
    EXPECT_EQ(GameController::Instance()->Money, 77.0);
    EXPECT_TRUE(SaveController::Instance()->CanSave);

    // A second reload works the same way (no old loading screen is left behind).
    SceneController::Instance()->ReloadGame();
    host.RunFor(5.0);
    EXPECT_EQ(w.FindAll<UILoadingSceneView>(true).size(), 0u);
    EXPECT_EQ(w.FindAll<LevelController>().size(), 1u);
}

TEST_F(LaunchSequenceTest, SameSeedSameLoadingProgress) {
    // Runs a separate launch per call and stops it after 1.2 s, while the loading view is expected
    // to exist still. The result is -1 when there is no view.
    auto progressAfter = [&](uint64_t seed) {
        EventsController::ClearForTesting();
        LaunchOptions o = Options();
        o.seed = seed;
        GameHost host(o);
        host.RunFor(1.2);
        auto views = host.world().FindAll<UILoadingSceneView>();
        return views.empty() ? -1.0f : views.front()->progress;
    };
    const float a = progressAfter(3);
    EXPECT_EQ(a, progressAfter(3));
    // Two runs without a view would both give -1 and compare equal; the lower bound rules that
    // out.
    EXPECT_GE(a, 0.85f);
    EXPECT_LE(a, 0.95f);
}

}  // namespace
