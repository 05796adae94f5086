/*
 * Reads the system's calendar and uptime clocks, and lets a replacement installed through
 * SetCurrent stand in for them in what Current returns.
 */
#include "engine/platform/DeviceClock.h"

#include <cmath>
#include <ctime>

namespace eng {
namespace {

std::shared_ptr<const IDeviceClock>& InstalledClock() {
    static std::shared_ptr<const IDeviceClock> clock;
    return clock;
}

}  // namespace

int64_t SystemDeviceClock::LocalNowMicroseconds() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t seconds = now.tv_sec;
    tm local{};
    long offset = 0;
    if (localtime_r(&seconds, &local) != nullptr) offset = local.tm_gmtoff;
    // An instant of 1000 s in a zone one hour ahead gives (1000 + 3600) * 1'000'000. If the zone
    // lookup fails the offset stays 0 and the result is UTC.
    return (static_cast<int64_t>(now.tv_sec) + offset) * 1'000'000 + now.tv_nsec / 1'000;
}

double SystemDeviceClock::UptimeSeconds() const {
#ifdef CLOCK_BOOTTIME
    timespec up{};
    if (clock_gettime(CLOCK_BOOTTIME, &up) == 0) return static_cast<double>(up.tv_sec) + up.tv_nsec * 1e-9;
#endif
    return -1.0;
}

void FakeDeviceClock::Advance(double seconds) {
    localNowMicroseconds += static_cast<int64_t>(std::llround(seconds * 1e6));
    // A negative uptime means no such clock; adding to it could turn it into a seemingly real
    // reading.
    if (uptimeSeconds >= 0.0) uptimeSeconds += seconds;
}

const IDeviceClock& DeviceClock::Current() {
    static const SystemDeviceClock system;
    const auto& clock = InstalledClock();
    return clock ? *clock : static_cast<const IDeviceClock&>(system);
}

void DeviceClock::SetCurrent(std::shared_ptr<const IDeviceClock> clock) { InstalledClock() = std::move(clock); }

}  // namespace eng
