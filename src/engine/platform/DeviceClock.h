#pragma once
#include <cstdint>
#include <memory>

namespace eng {

// The device's two clocks, in plain numbers: the local calendar clock (which the player may set)
// and the uptime clock (which counts from boot, time spent suspended included, and cannot be set).
class IDeviceClock {
public:
    virtual ~IDeviceClock() = default;
    // Local wall-clock time now, in microseconds since 1970-01-01 00:00:00 of the local calendar
    // (the UTC instant shifted by the zone's offset at that instant).
    virtual int64_t LocalNowMicroseconds() const = 0;
    // Seconds since the device booted, suspend included; negative where there is no such clock.
    virtual double UptimeSeconds() const = 0;
};

// The operating system's clocks: CLOCK_REALTIME with the local zone offset, and CLOCK_BOOTTIME
// where the platform has it.
class SystemDeviceClock final : public IDeviceClock {
public:
    int64_t LocalNowMicroseconds() const override;
    double UptimeSeconds() const override;
};

// A settable clock for tests and headless runs. Both readings stay where they are put.
class FakeDeviceClock final : public IDeviceClock {
public:
    int64_t localNowMicroseconds = 0;
    double uptimeSeconds = 0.0;

    int64_t LocalNowMicroseconds() const override { return localNowMicroseconds; }
    double UptimeSeconds() const override { return uptimeSeconds; }
    // Lets `seconds` pass on both clocks (a clock without uptime keeps reporting none).
    void Advance(double seconds);
};

// The clock the game reads. The system clock unless replaced.
class DeviceClock {
public:
    static const IDeviceClock& Current();
    // Installs `clock`; nullptr goes back to the system clock.
    static void SetCurrent(std::shared_ptr<const IDeviceClock> clock);
};

}  // namespace eng
