/*
 * Keeps the game's own clock and counts sessions and days played. Start restores the saved values,
 * works out how long the player was away and fixes the base of the clock; from then on real time
 * since startup is added to that base. Update drives the one-second callbacks and watches for a
 * change of day. Before each save the clock and the device's elapsed time are stored together, for
 * the next Start to continue from.
 */
#include "game/foundation/TimeController.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/DeviceClock.h"
#include "engine/time/Time.h"
#include "game/foundation/Events.h"
#include "game/foundation/format/TimeUtil.h"
#include "game/persistence/SaveController.h"
#include "game/persistence/SavedValues.h"

namespace slopeside {

DateTime TimeController::LocalNow() {
    const int64_t micros = eng::DeviceClock::Current().LocalNowMicroseconds();
    // A tick is 100 nanoseconds, so a microsecond is 10 ticks: 1,500,000 microseconds become
    // 15,000,000 ticks.
    return DateTime::FromTicks(DateTime::UnixEpochTicks + micros * 10);
}

// The base is set in Start, so the result is meaningful only after that. The calendar clock is not
// read here, so changing it during a session does not move game time.
DateTime TimeController::GameDateTimeNow() const { return gameDateTimeNow.AddSeconds(eng::Time::realtimeSinceStartup()); }

std::string TimeController::GameDateTimeNowInvariantCulture(double addSeconds) const {
    return TimeUtil::DateTimeToStringInvariantCulture(GameDateTimeNow().AddSeconds(addSeconds));
}

int TimeController::AddTimeInterval1s(std::function<void()> callback) {
    interval1s_.emplace_back(nextIntervalId_, std::move(callback));
    // Returns the id just stored and then advances, so an id is not handed out again after its
    // callback is removed.
    return nextIntervalId_++;
}

void TimeController::RemoveTimeInterval1s(int id) {
    std::erase_if(interval1s_, [id](const auto& e) { return e.first == id; });
}

void TimeController::SetTimeScale(float timeScale) { eng::Time::SetTimeScale(timeScale); }
void TimeController::ResetTimeScale() { eng::Time::SetTimeScale(1.0f); }

void TimeController::OnEnable() {
    EventsController::RegisterListener(SaveControllerEvent::PrepareSaveData, this, &TimeController::OnPrepareSaveData);
}

void TimeController::OnDisable() {
    EventsController::UnregisterListener(SaveControllerEvent::PrepareSaveData, this, &TimeController::OnPrepareSaveData);
}

void TimeController::Start() {
    SaveController* save = SaveController::Instance();
    // Each value is read on its own: a damaged one keeps its default and is reported.
    auto read = [&](const char* key, auto& value) {
        // Without a save controller each read reports failure and the fields keep their defaults.
        if (!save) return false;
        try {
            return save->TryGetData(key, value);
        } catch (const std::exception& e) {
            save->ReportRestoreFailure(key, e.what());
            return false;
        }
    };
    read("currentDaySessionCount", currentDaySessionCount);
    read("savedGameDateTime", savedGameDateTime);
    read("savedDeviceElapsedTime", savedDeviceElapsedTime);
    read("playtimeDay", playtimeDay);
    // Counters that are counted on must not overflow: a count, a number of days.
    constexpr int countMax = std::numeric_limits<int>::max() - 1;
    // Clamped before the increment below: a stored 2147483647 becomes 2147483646, and adding this
    // session still fits an int.
    currentDaySessionCount = saved::Clamp(currentDaySessionCount, 0, countMax, "currentDaySessionCount");
    playtimeDay = saved::Clamp(playtimeDay, 0, countMax, "playtimeDay");
    // A NaN or infinite value would spoil the subtraction that gives the time away.
    if (!std::isfinite(savedDeviceElapsedTime)) savedDeviceElapsedTime = 0.0;
    currentDaySessionCount += 1;

    if (savedGameDateTime.empty()) {
        gameDateTimeNow = LocalNow();
    } else {
        const DateTime saved = TimeUtil::StringToDateTimeInvariantCulture(savedGameDateTime);
        // With 1000 seconds saved and 4600 now, the player was away 3600 seconds, and game time
        // resumes one hour after the saved time whatever the calendar clock says.
        const float d = static_cast<float>(TimeUtil::GetDeviceElapsedTime() - savedDeviceElapsedTime);
        if (d > 0.0f) {
            timeSinceLastSession = std::min(d, std::numeric_limits<float>::max());
            gameDateTimeNow = saved.AddSeconds(d);
        } else {
            // The device restarted since the save (or has no uptime clock): the calendar clock,
            // negative when it was set back.
            const DateTime now = LocalNow();
            timeSinceLastSession = static_cast<float>(TimeUtil::GetDifferenceBetween(now, saved, false).TotalSeconds());
            gameDateTimeNow = now;
        }
    }
    // Must follow the choice of the clock's base, since the fallback asks for the game's current
    // day. With no stored day today is used, so a first start does not count as a new day.
    if (!read("prevPlaytimeDay", prevPlaytimeDay)) prevPlaytimeDay = GameDateTimeNow().DayOfYear();
    else prevPlaytimeDay = saved::Clamp(prevPlaytimeDay, 1, 366, "prevPlaytimeDay");
    // Runs after the session was counted: a stored 3 has become 4, and on a new day it is set back
    // to 1, this session being the first of that day.
    CheckNewDay();
    EventsController::TriggerEvent(TimeControllerEvent::TimeSinceLastSessionChanged, timeSinceLastSession);
}

void TimeController::CheckNewDay() {
    const int day = GameDateTimeNow().DayOfYear();
    // Any difference counts, not just a larger number, so the step from day 365 to day 1 works.
    // Coming back after three days still adds a single day, because playtimeDay counts days
    // played.
    if (day == prevPlaytimeDay) return;
    playtimeDay += 1;
    prevPlaytimeDay = day;
    currentDaySessionCount = 1;
    EventsController::TriggerEvent(TimeControllerEvent::PlaytimeDayChanged, playtimeDay);
}

void TimeController::Update() {
    const float dt = eng::Time::deltaTime();
    timeProgress_1s += dt;
    if (timeProgress_1s > 1.0f) {
        // Restarts from zero instead of keeping the remainder, so the callbacks run at most once
        // per frame, even after a frame of three seconds.
        timeProgress_1s = 0.0f;
        // Iterating the copy also means that a callback removed during this round may still be
        // called once more, and one added now waits for the next round.
        const auto callbacks = interval1s_;  // a callback may add or remove callbacks
        for (const auto& [id, cb] : callbacks) cb();
    }
    timeProgress_10s += dt;
    if (timeProgress_10s > 10.0f && GameDateTimeNow().DayOfYear() != prevPlaytimeDay) {
        CheckNewDay();
        timeProgress_10s = 0.0f;
    }
}

void TimeController::OnApplicationPause(bool paused) {
    if (paused) {
        // Remembered here as well as at the save that a pause makes, so the time away is right
        // even when saving is closed at that moment.
        savedRealtimeSinceStartup = eng::Time::realtimeSinceStartup();
        return;
    }
    // Both readings come from the engine's real time, so the calendar clock plays no part in the
    // length of a pause.
    timeSinceLastPause = static_cast<float>(eng::Time::realtimeSinceStartup() - savedRealtimeSinceStartup);
    EventsController::TriggerEvent(TimeControllerEvent::TimeSinceLastPauseChanged, timeSinceLastPause);
}

void TimeController::OnPrepareSaveData(const Payload&) {
    SaveController* save = SaveController::Instance();
    if (!save) return;
    savedRealtimeSinceStartup = eng::Time::realtimeSinceStartup();
    // The game time and the device's elapsed time must be taken at the same moment: Start adds the
    // growth of the second to the first, so a gap between them would shift the clock.
    TimeUtil::WriteDateTimeInvariantCulture(GameDateTimeNow(), savedGameDateTime);
    savedDeviceElapsedTime = TimeUtil::GetDeviceElapsedTime();
    save->SetData("currentDaySessionCount", currentDaySessionCount);
    save->SetData("savedGameDateTime", savedGameDateTime);
    save->SetData("savedDeviceElapsedTime", savedDeviceElapsedTime);
    save->SetData("playtimeDay", playtimeDay);
    // The day is stored with the counters so that the next Start can tell whether a new day has
    // begun.
    save->SetData("prevPlaytimeDay", prevPlaytimeDay);
}

}  // namespace slopeside
