/*
 * Converts between calendar dates and a single count of 100 ns ticks, and reads the device's local
 * time into that count. Dates go in through a day number and come out through its inverse, both
 * counting years from March in 400-year eras. Clock readings and sums past the supported range are
 * clamped to it, while calendar fields out of range give no instant at all.
 */
#include "game/foundation/format/DateTime.h"

#include <cmath>

#include "engine/platform/DeviceClock.h"

namespace slopeside {
namespace {

// Days between 1970-01-01 and 0001-01-01.
constexpr int64_t kUnixEpochDay = DateTime::UnixEpochTicks / TimeSpan::TicksPerDay;

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Day number since 0001-01-01 of a valid date (civil-days algorithm on 400-year eras, with the
// year starting in March so the leap day comes last).
int64_t DayNumber(int year, int month, int day) {
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400;  // y >= 0 for every year from 1
    const int yearOfEra = y - era * 400;
    // March counts as month 0 and February as 11; (153 * m + 2) / 5 gives the days before month m:
    // 0, 31, 61, 92 and so on. For 1 January m is 10, so dayOfYear is 306.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return int64_t{era} * 146097 + dayOfEra - 719468 + kUnixEpochDay;
}

}  // namespace

std::optional<DateTime> DateTime::FromCalendar(int year, int month, int day, int hour, int minute, int second,
                                               int millisecond) {
    // The month is checked before DaysInMonth runs, which keeps its table index within 0 to 11.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return std::nullopt;
    return DateTime(DayNumber(year, month, day) * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                    minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
                    millisecond * TimeSpan::TicksPerMillisecond);
}

DateTime DateTime::Now() {
    const int64_t micros = eng::DeviceClock::Current().LocalNowMicroseconds();
    // Both bounds are compared in microseconds, before the multiplication by 10, so an extreme
    // clock value cannot overflow.
    if (micros > (MaxTicks - UnixEpochTicks) / 10) return MaxValue();
    if (micros < -UnixEpochTicks / 10) return MinValue();
    return FromTicks(UnixEpochTicks + micros * 10);
}

DateTime::Civil DateTime::ToCivil() const {
    const int64_t z = ticks_ / TimeSpan::TicksPerDay - kUnixEpochDay + 719468;
    const int64_t era = z / 146097;  // z counts days from 0000-03-01, so it is never negative
    const int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days before dividing by 365. On the era's last day, 146096, this gives
    // (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

int DateTime::Year() const { return ToCivil().year; }
int DateTime::Month() const { return ToCivil().month; }
int DateTime::Day() const { return ToCivil().day; }

int DateTime::DayOfYear() const {
    const int64_t day = ticks_ / TimeSpan::TicksPerDay;
    return static_cast<int>(day - DayNumber(Year(), 1, 1)) + 1;
}

DateTime DateTime::AddSeconds(double seconds) const {
    if (std::isnan(seconds)) return *this;
    const double milliseconds = std::round(seconds * 1000.0);
    constexpr double span = static_cast<double>(MaxTicks / TimeSpan::TicksPerMillisecond) + 1.0;
    // The limits are tested as doubles because converting an infinite or huge value to int64_t is
    // undefined. Anything within them still fits after scaling to ticks, and FromTicks clamps the
    // sum.
    if (milliseconds >= span) return MaxValue();
    if (milliseconds <= -span) return MinValue();
    return FromTicks(ticks_ + static_cast<int64_t>(milliseconds) * TimeSpan::TicksPerMillisecond);
}

}  // namespace slopeside
