#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/foundation/EventsController.h"
#include "game/foundation/MonoSingleton.h"
#include "game/foundation/format/DateTime.h"

namespace slopeside {

// Time away since the last session and since the last pause, new days of play, the one-second
// tick and the time scale. Time away comes from the device's uptime clock where it can be
// compared, so setting the calendar clock forward gives no free time.
class TimeController : public MonoSingleton<TimeController> {
public:
    float timeSinceLastSession = 0.0f;
    float timeSinceLastPause = 0.0f;
    int playtimeDay = 0;
    int currentDaySessionCount = 0;
    int prevPlaytimeDay = 0;
    DateTime gameDateTimeNow;
    double savedRealtimeSinceStartup = 0.0;
    std::string savedGameDateTime;
    double savedDeviceElapsedTime = 0.0;
    float timeProgress_1s = 0.0f;
    float timeProgress_10s = 0.0f;

    float TimeSinceLastSession() const { return timeSinceLastSession; }
    float TimeSinceLastPause() const { return timeSinceLastPause; }
    int PlaytimeDay() const { return playtimeDay; }
    int CurrentDaySessionCount() const { return currentDaySessionCount; }
    // The game's current instant: the base instant plus the real time since the start.
    DateTime GameDateTimeNow() const;
    std::string GameDateTimeNowInvariantCulture(double addSeconds) const;

    // The one-second tick (a plain callback list, not the event bus).
    int AddTimeInterval1s(std::function<void()> callback);
    void RemoveTimeInterval1s(int id);

    static void SetTimeScale(float timeScale);
    static void ResetTimeScale();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void OnPrepareSaveData(const Payload&);
    void CheckNewDay();
    static DateTime LocalNow();

    std::vector<std::pair<int, std::function<void()>>> interval1s_;
    int nextIntervalId_ = 1;
};

}  // namespace slopeside
