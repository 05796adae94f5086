/*
 * These tests pin down calendar conversion, clamped second arithmetic, reading of the device clock
 * and the splitting of time spans. Instants and spans are both compared as integer ticks of 100
 * nanoseconds, which makes the checks exact. Most expected instants are built through a small
 * helper on top of FromCalendar, so the round-trip test over the calendar range supports the
 * others.
 */
#include "game/foundation/format/DateTime.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/platform/DeviceClock.h"

namespace slopeside {
namespace {

// A rejected date is reported as a failure but does not end the test: MinValue stands in, so an
// empty optional is never dereferenced.
DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
    const auto dt = DateTime::FromCalendar(year, month, day, hour, minute, second, ms);
    EXPECT_TRUE(dt.has_value()) << year << "-" << month << "-" << day;
    return dt.value_or(DateTime::MinValue());
}

TEST(DateTimeCalendar, DayNumbersAndFieldsAgreeAcrossTheWholeRange) {
    // Every 97th day from year 1 to 9999 (hitting every month and leap position many times):
    // the fields read from the ticks must build the same ticks again.
    const int64_t lastDay = DateTime::MaxTicks / TimeSpan::TicksPerDay;
    for (int64_t day = 0; day <= lastDay; day += 97) {
        // The 13 hours make sure the time of day is split off before the date is worked out. They
        // also fit on the last day, because MaxTicks is that day's final tick.
        const DateTime dt = DateTime::FromTicks(day * TimeSpan::TicksPerDay + 13 * TimeSpan::TicksPerHour);
        const auto back = DateTime::FromCalendar(dt.Year(), dt.Month(), dt.Day(), dt.Hour());
        // Fatal checks stop at the first bad day; otherwise one calendar mistake could print
        // thousands of failures.
        ASSERT_TRUE(back.has_value()) << day;
        ASSERT_EQ(back->Ticks(), dt.Ticks()) << day;
        ASSERT_GE(dt.DayOfYear(), 1);
        ASSERT_LE(dt.DayOfYear(), 366);
    }

    EXPECT_EQ(DateTime::MinValue().Ticks(), 0);
    EXPECT_EQ(At(1, 1, 1), DateTime::MinValue());
    EXPECT_EQ(At(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    // FromCalendar goes no finer than milliseconds, so the last millisecond it can build starts
    // 9,999 ticks before MaxTicks.
    EXPECT_EQ(At(9999, 12, 31, 23, 59, 59, 999).Ticks() + TimeSpan::TicksPerMillisecond - 1, DateTime::MaxTicks);
    const DateTime max = DateTime::MaxValue();
    EXPECT_EQ(max.Year(), 9999);
    EXPECT_EQ(max.Month(), 12);
    EXPECT_EQ(max.Day(), 31);
    EXPECT_EQ(max.DayOfYear(), 365);
}

TEST(DateTimeCalendar, LeapYearsAndInvalidFields) {
    EXPECT_EQ(At(2024, 12, 31).DayOfYear(), 366);
    EXPECT_EQ(At(2023, 12, 31).DayOfYear(), 365);
    // 31 days of January plus 29 of February put 1 March 2024 on day 61. The year 2000 is a leap
    // year because it divides by 400, while 1900, in the invalid table below, is not.
    EXPECT_EQ(At(2024, 3, 1).DayOfYear(), 61);
    EXPECT_EQ(At(2000, 2, 29).DayOfYear(), 60);
    EXPECT_EQ(At(2024, 3, 1) - At(2024, 2, 28), TimeSpan(2 * TimeSpan::TicksPerDay));

    const DateTime dt = At(2024, 7, 4, 18, 5, 9, 250);
    EXPECT_EQ(dt.Year(), 2024);
    EXPECT_EQ(dt.Month(), 7);
    EXPECT_EQ(dt.Day(), 4);
    EXPECT_EQ(dt.Hour(), 18);
    EXPECT_EQ(dt.Minute(), 5);
    EXPECT_EQ(dt.Second(), 9);
    EXPECT_EQ(dt.Millisecond(), 250);

    struct Fields {
        int y, mo, d, h, mi, s, ms;
    };
    // Each row breaks a single field and keeps the rest valid, so an accepted row points at the
    // one range check that failed. Second 60 is refused too, so a leap second cannot be expressed.
    const Fields invalid[] = {
        {2023, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0}, {2024, 4, 31, 0, 0, 0, 0},
        {2024, 13, 1, 0, 0, 0, 0}, {2024, 0, 1, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0},
        {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0}, {2024, 1, 1, 24, 0, 0, 0},
        {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000},
        {2024, 1, 1, -1, 0, 0, 0},
    };
    for (const Fields& f : invalid)
        EXPECT_FALSE(DateTime::FromCalendar(f.y, f.mo, f.d, f.h, f.mi, f.s, f.ms).has_value())
            << f.y << "-" << f.mo << "-" << f.d << " " << f.h << ":" << f.mi << ":" << f.s << "." << f.ms;
}

TEST(DateTimeCalendar, AddSecondsRoundsToMillisecondsAndStaysInRange) {
    EXPECT_EQ(At(2023, 12, 31, 23, 59, 59).AddSeconds(1.5), At(2024, 1, 1, 0, 0, 0, 500));
    EXPECT_EQ(At(2024, 3, 1).AddSeconds(-1), At(2024, 2, 29, 23, 59, 59));
    EXPECT_EQ(At(2024, 1, 1).AddSeconds(0.0004), At(2024, 1, 1));
    // The offset is rounded to whole milliseconds before it is added: 0.0005 s is half a
    // millisecond and goes up to 1, while 0.0004 s above goes down to 0.
    EXPECT_EQ(At(2024, 1, 1).AddSeconds(0.0005), At(2024, 1, 1, 0, 0, 0, 1));
    EXPECT_EQ(At(2024, 1, 1).AddSeconds(std::numeric_limits<double>::quiet_NaN()), At(2024, 1, 1));
    // Out-of-range results stop at MinValue or MaxValue instead of wrapping around, infinities
    // included; NaN above adds nothing.
    EXPECT_EQ(DateTime::MinValue().AddSeconds(-1), DateTime::MinValue());
    EXPECT_EQ(DateTime::MinValue().AddSeconds(1e300), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MaxValue().AddSeconds(1), DateTime::MaxValue());
    EXPECT_EQ(At(2024, 1, 1).AddSeconds(-std::numeric_limits<double>::infinity()), DateTime::MinValue());
    // A far-past saved instant plus a large uptime difference, as the game clock computes it.
    EXPECT_EQ(DateTime::MinValue().AddSeconds(3.0e9f).Year(), 96);
}

TEST(DateTimeCalendar, NowReadsTheDeviceLocalClock) {
    auto fake = std::make_shared<eng::FakeDeviceClock>();
    eng::DeviceClock::SetCurrent(fake);
    // The test keeps its own shared pointer to the fake, so it can move the time after installing
    // it.
    fake->localNowMicroseconds = 1'720'116'309'250'000;  // 2024-07-04 18:05:09.250 local
    EXPECT_EQ(DateTime::Now(), At(2024, 7, 4, 18, 5, 9, 250));
    // The large number is the start of year 1 in microseconds relative to 1970; one microsecond
    // less falls below the range.
    fake->localNowMicroseconds = -62'135'596'800'000'000 - 1;  // before year 1
    EXPECT_EQ(DateTime::Now(), DateTime::MinValue());
    // A tick is a tenth of a microsecond, so converting this value needs a multiplication by ten
    // that would overflow 64 bits. The limit has to be applied before that.
    fake->localNowMicroseconds = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(DateTime::Now(), DateTime::MaxValue());
    // The installed clock is process-wide; taking the fake out keeps later tests from reading its
    // frozen time.
    eng::DeviceClock::SetCurrent(nullptr);
}

TEST(TimeSpanParts, SplitsAndSaturates) {
    const TimeSpan span = TimeSpan::FromSeconds(2 * 86400 + 3 * 3600 + 4 * 60 + 5.678);
    EXPECT_EQ(span.Days(), 2);
    EXPECT_EQ(span.Hours(), 3);
    EXPECT_EQ(span.Minutes(), 4);
    EXPECT_EQ(span.Seconds(), 5);
    EXPECT_EQ(span.Milliseconds(), 678);
    EXPECT_DOUBLE_EQ(span.TotalSeconds(), 183845.678);

    const TimeSpan negative = TimeSpan::FromSeconds(-90.5);
    // Parts are cut toward zero and all carry the span's sign: -90.5 s is -1 minute, -30 seconds
    // and -500 milliseconds.
    EXPECT_EQ(negative.Minutes(), -1);
    EXPECT_EQ(negative.Seconds(), -30);
    EXPECT_EQ(negative.Milliseconds(), -500);

    // Rounding happens before splitting: 1999.6 ms becomes 2000 ms, which reads as 2 seconds and 0
    // milliseconds.
    EXPECT_EQ(TimeSpan::FromSeconds(1.9996).Milliseconds(), 0);
    EXPECT_EQ(TimeSpan::FromSeconds(1.9996).Seconds(), 2);
    EXPECT_EQ(TimeSpan::FromSeconds(std::numeric_limits<double>::quiet_NaN()), TimeSpan::Zero());
    EXPECT_EQ(TimeSpan::FromSeconds(1e300), TimeSpan::MaxValue());
    EXPECT_EQ(TimeSpan::FromSeconds(-std::numeric_limits<double>::infinity()), TimeSpan::MinValue());
    // As milliseconds, 9.2e17 would still fit in 64 bits, but as ticks it would not, so the limit
    // must be checked against ticks. The next case, 9.2e18 ticks, lies just under the largest
    // value and must stay exact.
    EXPECT_EQ(TimeSpan::FromSeconds(9.2e14), TimeSpan::MaxValue());
    EXPECT_EQ(TimeSpan::FromSeconds(9.2e11).Ticks(), 9'200'000'000'000'000'000);
}

}  // namespace
}  // namespace slopeside
