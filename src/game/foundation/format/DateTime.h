#pragma once
#include <compare>
#include <cstdint>
#include <optional>

#include "game/foundation/format/TimeSpan.h"

namespace slopeside {

// A calendar instant without zone: ticks of 100 ns since 0001-01-01 00:00:00 in the proleptic
// Gregorian calendar, from MinValue (year 1) to MaxValue (the last tick of 9999-12-31).
class DateTime {
public:
    static constexpr int64_t MaxTicks = 3'652'059 * TimeSpan::TicksPerDay - 1;
    // 1970-01-01 00:00:00.
    static constexpr int64_t UnixEpochTicks = 719'162 * TimeSpan::TicksPerDay;

    constexpr DateTime() = default;
    // Ticks outside the range are clamped to it.
    static constexpr DateTime FromTicks(int64_t ticks) {
        return DateTime(ticks < 0 ? 0 : (ticks > MaxTicks ? MaxTicks : ticks));
    }
    // The instant of those calendar fields, or nothing when a field is out of range
    // (year 1 to 9999, real month days, hour 0 to 23, minute and second 0 to 59, ms 0 to 999).
    static std::optional<DateTime> FromCalendar(int year, int month, int day, int hour = 0, int minute = 0,
                                                int second = 0, int millisecond = 0);
    static constexpr DateTime MinValue() { return DateTime(); }
    static constexpr DateTime MaxValue() { return DateTime(MaxTicks); }
    // The device's local calendar time (eng::DeviceClock).
    static DateTime Now();

    constexpr int64_t Ticks() const { return ticks_; }
    int Year() const;
    int Month() const;
    int Day() const;
    // 1 to 366.
    int DayOfYear() const;
    int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }

    // Seconds taken to the nearest millisecond; the result is clamped to the range and NaN adds
    // nothing.
    DateTime AddSeconds(double seconds) const;

    // Both instants lie in the range, so the difference always fits a TimeSpan.
    friend constexpr TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticks_ - b.ticks_); }
    constexpr auto operator<=>(const DateTime&) const = default;

private:
    constexpr explicit DateTime(int64_t ticks) : ticks_(ticks) {}

    struct Civil {
        int year;
        int month;
        int day;
    };
    Civil ToCivil() const;

    int64_t ticks_ = 0;
};

}  // namespace slopeside
