#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/platform/DeviceClock.h"
#include "game/foundation/Events.h"
#include "game/foundation/TimeController.h"
#include "game/foundation/format/DateTime.h"
#include "game/persistence/SaveController.h"

using namespace slopeside;

namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;

// One launch: a world with a save controller holding `doc` and a time controller, started.
struct Session {
    std::unique_ptr<eng::World> world;
    SaveController* save = nullptr;
    TimeController* time = nullptr;
    std::vector<int> dayEvents;
    float sessionEvent = -1.0f;
    int tag = 0;

    explicit Session(std::optional<FileDataObject> doc) {
        EventsController::ClearForTesting();
        eng::Time::Reset();
        world = std::make_unique<eng::World>();
        save = &world->CreateObject("Save").AddComponent<SaveController>();
        save->CurrentData = std::move(doc);
        save->CanSave = false;
        EventsController::RegisterListener(TimeControllerEvent::PlaytimeDayChanged,
                                           Listener(&tag, [this](const Payload& p) { dayEvents.push_back(p.Get<int>()); }));
        EventsController::RegisterListener(TimeControllerEvent::TimeSinceLastSessionChanged,
                                           Listener(&tag, [this](const Payload& p) { sessionEvent = p.Get<float>(); }));
        time = &world->CreateObject("Time").AddComponent<TimeController>();
        world->Step(1.0f / 60.0f);
    }
    ~Session() { EventsController::ClearForTesting(); }
    // The document as the next launch finds it.
    FileDataObject Saved() {
        EventsController::TriggerEvent(SaveControllerEvent::PrepareSaveData);
        return *save->CurrentData;
    }
};

class TimeControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<eng::FakeDeviceClock>();
        // 10 March 2025, 12:00 local; the device booted an hour ago.
        clock->localNowMicroseconds = (DateTime::FromCalendar(2025, 3, 10, 12)->Ticks() - DateTime::UnixEpochTicks) / 10;
        clock->uptimeSeconds = 3600;
        eng::DeviceClock::SetCurrent(clock);
    }
    void TearDown() override { eng::DeviceClock::SetCurrent(nullptr); }
    void Advance(double seconds) { clock->Advance(seconds); }
    std::shared_ptr<eng::FakeDeviceClock> clock;
};

TEST_F(TimeControllerTest, FirstLaunchAndSameDayRelaunch) {
    FileDataObject doc;
    {
        Session s(std::nullopt);
        EXPECT_EQ(s.time->TimeSinceLastSession(), 0.0f);
        EXPECT_EQ(s.time->PlaytimeDay(), 0);
        EXPECT_EQ(s.time->CurrentDaySessionCount(), 1);
        EXPECT_TRUE(s.dayEvents.empty());
        EXPECT_EQ(s.sessionEvent, 0.0f);
        doc = s.Saved();
    }
    Advance(1800);
    Session s(doc);
    EXPECT_EQ(s.time->CurrentDaySessionCount(), 2);
    EXPECT_NEAR(s.time->TimeSinceLastSession(), 1800.0f, 1.0f);
    EXPECT_EQ(s.time->PlaytimeDay(), 0);
}

TEST_F(TimeControllerTest, LaterDayCountsOneNewDayWhateverTheDaysAway) {
    FileDataObject doc = Session(std::nullopt).Saved();
    Advance(3 * 86400.0);
    Session s(doc);
    EXPECT_EQ(s.time->PlaytimeDay(), 1);
    EXPECT_EQ(s.time->CurrentDaySessionCount(), 1);
    EXPECT_EQ(s.dayEvents, std::vector<int>{1});
    EXPECT_NEAR(s.time->TimeSinceLastSession(), 3 * 86400.0f, 2.0f);
}

TEST_F(TimeControllerTest, CalendarClockChangesGiveNoFreeTimeUnlessTheDeviceRestarted) {
    FileDataObject doc = Session(std::nullopt).Saved();
    // Calendar moved a week forward, the device not restarted: only uptime counts.
    clock->localNowMicroseconds += 7 * 86400 * kMicrosPerSecond;
    Advance(60);
    {
        Session s(doc);
        EXPECT_NEAR(s.time->TimeSinceLastSession(), 60.0f, 1.0f);
        doc = s.Saved();
    }
    // Restarted (uptime back to a few seconds) and the calendar set back to a day before the
    // last session: the calendar decides, and the time away is negative.
    clock->uptimeSeconds = 5;
    clock->localNowMicroseconds -= 8 * 86400 * kMicrosPerSecond;
    Session s(doc);
    EXPECT_LT(s.time->TimeSinceLastSession(), -80000.0f);
}

TEST_F(TimeControllerTest, SameDayOfYearAYearLaterIsNotANewDay) {
    FileDataObject doc = Session(std::nullopt).Saved();
    Advance(365 * 86400.0);  // 2025 is not a leap year: the same day of the year
    Session s(doc);
    EXPECT_EQ(s.time->PlaytimeDay(), 0);
    EXPECT_EQ(s.time->CurrentDaySessionCount(), 2);
}

TEST_F(TimeControllerTest, OneSecondTickFollowsTheTimeScaleAndPauseLengthIsMeasured) {
    Session s(std::nullopt);
    int ticks = 0;
    s.time->AddTimeInterval1s([&] { ++ticks; });
    TimeController::SetTimeScale(2.0f);
    for (int i = 0; i < 600; ++i) s.world->Step(1.0f / 60.0f);  // 10 real seconds
    TimeController::ResetTimeScale();
    EXPECT_GE(ticks, 18);
    EXPECT_LE(ticks, 20);

    float pause = -1.0f;
    EventsController::RegisterListener(TimeControllerEvent::TimeSinceLastPauseChanged,
                                       Listener(&pause, [&](const Payload& p) { pause = p.Get<float>(); }));
    s.world->Pause(true);  // saving is closed here, the pause length is right all the same
    eng::Time::AdvanceRealtime(42.0);
    s.world->Pause(false);
    EXPECT_NEAR(pause, 42.0f, 0.01f);
}

TEST_F(TimeControllerTest, ANewDayDuringPlayIsNoticed) {
    clock->localNowMicroseconds += (11 * 3600 + 59 * 60) * kMicrosPerSecond;  // 23:59
    Session s(std::nullopt);
    s.world->RunFor(75.0);  // real time runs with the frames headless
    EXPECT_EQ(s.time->PlaytimeDay(), 1);
    EXPECT_EQ(s.dayEvents, std::vector<int>{1});
}

}  // namespace
