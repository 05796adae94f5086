/*
 * Runs the whole game headlessly against a temporary data folder and checks its settings switches,
 * rating reward, back key, link rules and audio. The fixture starts a host, presses buttons by
 * their path in the scene, and then advances game time so that views can open or close before
 * anything is asserted. What the game would do outside itself is read back from recorders: links
 * from a replaced URL opener, sounds and haptics from counters and lists that outlive a host.
 * Those are global, so tests reset them or compare against a value taken beforehand. The audio
 * tests reuse the same fixture under another name.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "engine/platform/Application.h"
#include "engine/platform/Url.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"
#include "game/GameHost.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"
#include "game/services/SettingsController.h"
#include "game/services/SettingsViews.h"
#include "game/tutorial/TutorialController.h"
#include "game/ui/CanvasController.h"
#include "engine/input/Input.h"

using namespace slopeside;

namespace {

// Fixture holding one running game at a time. The data folder belongs to the fixture and not to
// the host, so a second Launch in the same test acts as a relaunch over what the first run stored.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventsController::ClearForTesting();
        // The opener captures this fixture and collects links instead of opening them; it reports
        // success, so the game carries on as if the link had opened. TearDown has to remove it, or
        // a later test would call into a destroyed fixture.
        eng::Url::SetOpener([this](const std::string& u) {
            opened.push_back(u);
            return true;
        });
        // The flag is global and would otherwise carry over from an earlier test that pressed the
        // quit button.
        eng::Application::quitRequested = false;
    }
    // The host goes first, while the opener and the event registrations its objects may use are
    // still in place.
    void TearDown() override {
        host.reset();
        eng::Url::SetOpener(nullptr);
        eng::Application::quitRequested = false;
        EventsController::ClearForTesting();
    }
    // Starts the game, replacing a running one. The old host is destroyed before the listeners are
    // cleared, and the new listeners are registered before the new host exists, because the events
    // of interest are raised during startup. Recorded events are not cleared here, so a test that
    // relaunches must do that itself.
    void Launch() {
        host.reset();
        EventsController::ClearForTesting();
        for (auto e : {SettingsControllerEventType::SettingsLoaded, SettingsControllerEventType::SoundsStateChanged})
            EventsController::RegisterListener(e, Listener(&tag, [this, e](const Payload& p) {
                // The payload is read as a bool only for the sounds event; the loaded event is
                // recorded without touching its payload.
                events.push_back(e == SettingsControllerEventType::SettingsLoaded ? "loaded"
                                                                                   : std::string("sounds ") + (p.Get<bool>() ? "on" : "off"));
            }));
        LaunchOptions o;
        o.contentDir = testing_support::SourceDir() / "content";
        o.dataDir = data.path();
        host = std::make_unique<GameHost>(o);
        host->RunFor(3.0);
    }
    // Taps the button at a scene path and returns what blocked the tap, with None meaning it got
    // through. A missing object fails the test without stopping it, and both that and an object
    // without a button come back as Inactive.
    eng::PointerBlock Press(const std::string& path) {
        eng::SceneObject* o = eng::UiInput::FindByPath(host->world(), path);
        EXPECT_NE(o, nullptr) << path;
        auto* b = o ? o->GetComponent<eng::Button>() : nullptr;
        return b ? eng::UiInput::Tap(*b) : eng::PointerBlock::Inactive;
    }
    BaseView* View(const std::string& name) { return CanvasController::Instance()->GetView(name); }
    // The key is only queued, so the host must run for it to be handled; 0.6 seconds also gives a
    // view time to finish showing or hiding.
    void Escape() {
        eng::Input::QueueKeyDown(eng::Key::Escape);
        host->RunFor(0.6);
    }

    testing_support::TempDir data;
    std::unique_ptr<GameHost> host;
    std::vector<std::string> opened;
    std::vector<std::string> events;
    int tag = 0;
};

TEST_F(SettingsTest, TheSwitchesAreSavedAndComeBackWithTheirEvents) {
    Launch();
    EXPECT_EQ(events, (std::vector<std::string>{"loaded"}));  // a new game: everything on, loaded all the same
    ASSERT_EQ(Press("BottomView/SettingsButton"), eng::PointerBlock::None);
    host->RunFor(0.6);
    ASSERT_TRUE(View("SettingsView")->IsVisible());
    EXPECT_FALSE(eng::UiInput::FindByPath(host->world(), "SettingsView/SoundsButton/Off")->activeSelf());
    Press("SettingsView/SoundsButton");
    Press("SettingsView/VibrationsButton");
    host->RunFor(0.1);
    EXPECT_FALSE(SettingsController::Instance()->SoundsEnabled());
    EXPECT_TRUE(eng::UiInput::FindByPath(host->world(), "SettingsView/SoundsButton/Off")->activeSelf());
    // Ends the first run before the relaunch, which must find the switches in the data folder.
    host->Quit();

    // Drops the first run's entries, including the one from switching sounds off, so that the list
    // below holds the relaunch alone.
    events.clear();
    Launch();
    EXPECT_FALSE(SettingsController::Instance()->SoundsEnabled());
    EXPECT_TRUE(SettingsController::Instance()->NotificationsEnabled());
    EXPECT_FALSE(SettingsController::Instance()->VibrationsEnabled());
    // The stored sound state is announced before the loaded event. On the new game above, with
    // sounds on, only the loaded event came.
    EXPECT_EQ(events, (std::vector<std::string>{"sounds off", "loaded"}));

    Press("BottomView/SettingsButton");
    host->RunFor(0.6);
    Press("SettingsView/RateButton");
    Press("SettingsView/SupportButton");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://slopeside.example/store",
                                                "mailto:support@slopeside.example?subject=Slopeside%20support"}));
}

TEST_F(SettingsTest, TheRatingRewardPaysOnceHoweverOftenItIsPressed) {
    Launch();
    // The cast is unchecked: the view registered under this name must really be a RateGameView.
    // The check below catches only a missing one.
    auto* view = static_cast<RateGameView*>(View("RateGameView"));
    ASSERT_NE(view, nullptr);
    GameController* g = GameController::Instance();
    // The reward is measured as a difference, so the test does not depend on how many diamonds a
    // new game starts with.
    const double before = g->Diamonds;
    view->Show();
    host->RunFor(0.6);
    EXPECT_TRUE(eng::UiInput::FindByPath(host->world(), "RateGameView/Reward")->activeSelf());
    EXPECT_EQ(eng::UiInput::FindByPath(host->world(), "RateGameView/RewardLabel")->GetComponent<eng::Text>()->value(),
              "30 diamonds");
    // Pressed again and again while it hides, and claimed from code too: one reward.
    Press("RateGameView/RateAndClaimButton");
    Press("RateGameView/RateAndClaimButton");
    Press("RateGameView/ClaimButton");
    EXPECT_FALSE(view->Claim());
    host->RunFor(2.0);
    EXPECT_DOUBLE_EQ(g->Diamonds, before + 30);
    EXPECT_TRUE(g->IsClaimedRateUsReward);
    EXPECT_FALSE(g->IsRateViewAvailable);
    // Two presses of the rate button gave a single link, so the repeat is ignored for the link as
    // well as for the reward.
    EXPECT_EQ(opened.size(), 1u);
    // Shown again, it offers only the rating.
    view->Show();
    host->RunFor(0.6);
    EXPECT_FALSE(eng::UiInput::FindByPath(host->world(), "RateGameView/Reward")->activeSelf());
    EXPECT_TRUE(eng::UiInput::FindByPath(host->world(), "RateGameView/NoReward")->activeSelf());
    Press("RateGameView/ClaimButton");
    EXPECT_FALSE(view->Claim());
    host->RunFor(1.0);
    EXPECT_DOUBLE_EQ(g->Diamonds, before + 30);
}

TEST_F(SettingsTest, TheBackKeyClosesTheOpenViewElseOffersToQuit) {
    Launch();
    Press("BottomView/SettingsButton");
    host->RunFor(0.6);
    Escape();
    EXPECT_FALSE(View("SettingsView")->IsVisible());
    EXPECT_FALSE(View("ExitGameView")->IsVisible());
    Escape();
    ASSERT_TRUE(View("ExitGameView")->IsVisible());
    Escape();  // the back key on the dialog closes it
    EXPECT_FALSE(View("ExitGameView")->IsVisible());
    Escape();
    Press("ExitGameView/NoButton");
    host->RunFor(0.6);
    EXPECT_FALSE(View("ExitGameView")->IsVisible());
    EXPECT_FALSE(eng::Application::quitRequested);
    Escape();
    Press("ExitGameView/YesButton");
    EXPECT_TRUE(eng::Application::quitRequested);

    // During the tutorial, before the snow cannons are repaired, the back key does nothing.
    eng::Application::quitRequested = false;
    // Added only now, since a tutorial at this stage would have held back the key presses tested
    // above.
    host->world().CreateObject("Tutorial").AddComponent<TutorialController>();
    host->RunFor(0.6);
    Press("BottomView/SettingsButton");
    host->RunFor(0.6);
    Escape();
    EXPECT_TRUE(View("SettingsView")->IsVisible());
    // Marks the step as done directly instead of playing up to it; the same key press that was
    // ignored now closes the view.
    TutorialController::Instance()->completedSteps.push_back(TutorialStepType::RepairSnowCannons);
    Escape();
    EXPECT_FALSE(View("SettingsView")->IsVisible());
}

// The refused links cover an empty text, other schemes, and a space, line break or leading option
// text around an otherwise good address.
TEST(UrlTest, OnlyWholeWebAndMailLinksAreOpened) {
    for (const char* ok : {"https://example.org/app?id=1", "http://x.y", "mailto:a@b.c?subject=Hi"}) EXPECT_TRUE(eng::Url::IsOpenable(ok)) << ok;
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "https://a b", "https://x\n--help", "-v https://x",
                            "ftp://x"})
        EXPECT_FALSE(eng::Url::IsOpenable(bad)) << bad;
    // The subject is percent-encoded, so its own & and ? become %26 and %3F and cannot start
    // another field of the link.
    EXPECT_EQ(SettingsView::SupportLink("help@x.org", "A & B?"), "mailto:help@x.org?subject=A%20%26%20B%3F");
    // An address that brings its own query gives an empty link instead of one with extra
    // recipients.
    EXPECT_EQ(SettingsView::SupportLink("help@x.org?cc=evil@y", "s"), "");
}

}  // namespace

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Haptics.h"
#include "game/services/AudioController.h"

namespace {

using AudioTest = SettingsTest;

// Lists the recorded clips in playing order, marking looped ones, so music and effects can be told
// apart in one comparison.
std::vector<std::string> Played() {
    std::vector<std::string> out;
    for (const auto& p : eng::Audio::Recorder().played) out.push_back(p.clip + (p.loop ? " loop" : ""));
    return out;
}

TEST_F(AudioTest, ClicksMusicAndHapticsFollowTheSwitches) {
    // The recorder outlives the host, so sounds of earlier tests are dropped; this must come
    // before Launch, which starts the music.
    eng::Audio::Recorder().played.clear();
    Launch();
    EXPECT_EQ(Played(), (std::vector<std::string>{"music_loop loop"}));
    AudioController* audio = AudioController::Instance();
    ASSERT_NE(audio, nullptr);
    // The haptics count is global too, so it is compared with this starting value.
    const int haptics = eng::Haptics::played;
    Press("BottomView/SettingsButton");
    host->RunFor(0.6);
    // A switch changes first, then its click sounds and buzzes (the view listens before the
    // click sound does): turning vibrations off gives no buzz, turning sounds off no click.
    Press("SettingsView/NotificationsButton");
    EXPECT_EQ(Played().back(), "click_1");
    EXPECT_EQ(eng::Haptics::played, haptics + 1);
    EXPECT_EQ(eng::Haptics::last, eng::HapticPattern::LightImpact);
    Press("SettingsView/VibrationsButton");
    EXPECT_EQ(eng::Haptics::played, haptics + 1);
    const size_t clicks = eng::Audio::Recorder().played.size();
    Press("SettingsView/SoundsButton");
    EXPECT_EQ(eng::Audio::Recorder().played.size(), clicks);
    EXPECT_TRUE(audio->musicAudioSource()->mute);
    EXPECT_TRUE(audio->soundEffectAudioSource()->mute);

    // Muted: no sound, no new source, nothing logged.
    const size_t before = eng::Audio::Recorder().played.size();
    // Sources for effects are children of the main effect source, so a growing child count would
    // show that a muted sound still took one.
    const size_t pool = audio->soundEffectAudioSource()->gameObject().children().size();
    std::vector<std::string> logged;
    eng::Log::SetSink([&](eng::Log::Level, const std::string& m) { logged.push_back(m); }, true);
    audio->PlaySound("coin_1", 1, 1);
    // Even an unknown name stays silent while muted; with sound on, the same call logs a warning.
    audio->PlaySound("no_such_sound", 1, 1);
    eng::Log::SetSink(nullptr);
    EXPECT_EQ(eng::Audio::Recorder().played.size(), before);
    EXPECT_EQ(audio->soundEffectAudioSource()->gameObject().children().size(), pool);
    EXPECT_TRUE(logged.empty());
}

TEST_F(AudioTest, EffectsTakeIdleSourcesAndNeverRepeatTheLastOfSeveral) {
    Launch();
    AudioController* audio = AudioController::Instance();
    eng::SceneObject& fx = audio->soundEffectAudioSource()->gameObject();
    // Three at once need three sources; after they end, three more reuse them.
    for (int i = 0; i < 3; ++i) audio->PlaySound("coin_1", 1, 1);
    EXPECT_EQ(fx.children().size(), 3u);
    // Long enough for the three coin sounds to end and leave their sources idle.
    host->RunFor(0.5);
    for (int i = 0; i < 3; ++i) audio->PlaySound("coin_2", 1, 1);
    EXPECT_EQ(fx.children().size(), 3u);

    std::string last;
    for (int i = 0; i < 40; ++i) {
        // The names are split at the last argument. The first pair of numbers bounds the volume
        // and the second the pitch, each picked within its range.
        audio->PlaySound("coin_1|coin_2", 0.5f, 1.0f, 0.9f, 1.1f, '|');
        EXPECT_NE(audio->lastSound, last);
        last = audio->lastSound;
        const auto& p = eng::Audio::Recorder().played.back();
        EXPECT_EQ(p.clip, last);
        EXPECT_GE(p.volume, 0.5f);
        EXPECT_LE(p.pitch, 1.1f);
    }
    // With a single name there is nothing to alternate with, so the rule against repeats gives way
    // and the same sound plays each time.
    for (int i = 0; i < 3; ++i) {
        audio->PlaySound("coin_2", 1, 1, 1, 1, '|');
        EXPECT_EQ(audio->lastSound, "coin_2");
    }
    testing_support::LogCapture errors;
    std::vector<std::string> warned;
    eng::Log::SetSink([&](eng::Log::Level, const std::string& m) { warned.push_back(m); }, true);
    audio->PlaySound("no_such_sound", 1, 1);
    eng::Log::SetSink(nullptr);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0], "[AUDIO MANAGER] sound not found: no_such_sound");
}

// A refused file gives a null clip, whether its content is bad or it does not exist.
TEST(AudioClipTest, WavFilesAreReadAndBrokenOnesRefused) {
    std::string error;
    const auto clip = eng::Audio::ReadWav(testing_support::SourceDir() / "content/audio/click_1.wav", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_GT(clip->length(), 0.02f);
    testing_support::TempDir dir;
    std::ofstream(dir.path() / "bad.wav") << "RIFF\x10\0\0\0WAVEdata\xff\xff\xff\x7f";
    EXPECT_EQ(eng::Audio::ReadWav(dir.path() / "bad.wav", error), nullptr);
    EXPECT_EQ(eng::Audio::ReadWav(dir.path() / "missing.wav", error), nullptr);
}

}  // namespace
