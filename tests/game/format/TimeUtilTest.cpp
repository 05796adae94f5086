/*
 * Checks TimeUtil's labels, calendar text, date differences, frame test and device uptime against
 * literal values. Culture, captured log, frame count and device clock are state outside the tests,
 * so a test that depends on one sets it first. CultureScope and LogCapture act as scoped objects,
 * while the frame count and the fake clock are put back by hand at the end.
 */
#include "game/foundation/format/TimeUtil.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "FormatTestSupport.h"
#include "engine/platform/DeviceClock.h"
#include "engine/time/Time.h"

namespace slopeside {
namespace {

using test::CultureScope;
using test::LogCapture;

// The largest non-zero part chooses the layout: hours give three fields, minutes two, and seconds
// alone end in s. With showFullSeconds 5.25 becomes 05s, but 0.5 keeps its decimals since it has
// no whole second. 0.004 still counts as four milliseconds, while 0.0004 comes out as zero.
TEST(TimeUtilLabels, GetTimeFormatPicksTheLargestPart) {
    // Pins the decimal point; the German scope further down overrides it and turns 5.25s into
    // 5,25s.
    const CultureScope invariant("");
    struct Case {
        double seconds;
        bool showFullSeconds;
        const char* expected;
    };
    const Case cases[] = {
        {90, false, "01:30"},
        {60, true, "01:00"},
        {3599, false, "59:59"},
        {3661, false, "01:01:01"},
        {25 * 3600, false, "01:00:00"},  // whole days are not shown
        {23 * 3600 + 59 * 60 + 59, false, "23:59:59"},
        {5, true, "05s"},
        {5.25, true, "05s"},
        {5.25, false, "5.25s"},
        {0.5, true, "0.50s"},
        {0.004, false, "0.00s"},
        {0.0004, false, "00:00:00"},
        {0, true, "00:00:00"},
        {-5, true, "00:00:00"},
        {std::numeric_limits<double>::quiet_NaN(), false, "00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeUtil::GetTimeFormat(c.seconds, c.showFullSeconds), c.expected)
            << c.seconds << (c.showFullSeconds ? " full" : "");

    EXPECT_EQ(TimeUtil::GetTimeFormat(TimeSpan(90 * TimeSpan::TicksPerSecond), false), "01:30");
    // A span too long for any clock still gives a label.
    EXPECT_EQ(TimeUtil::GetTimeFormat(1e300, false).size(), 8u);

    const CultureScope german("de-DE");
    EXPECT_EQ(TimeUtil::GetTimeFormat(5.25, false), "5,25s");
}

TEST(TimeUtilLabels, MinutesSecondsAndMilliseconds) {
    const CultureScope invariant("");
    EXPECT_EQ(TimeUtil::GetMinutesAndSecondsFormat(90.0), "01:30");
    EXPECT_EQ(TimeUtil::GetMinutesAndSecondsFormat(0.0), "00:00");
    EXPECT_EQ(TimeUtil::GetMinutesAndSecondsFormat(3600.0 + 5.0), "00:05");  // hours dropped
    // Rounded before it is split into fields, so 59.9996 carries into the minute; cutting the
    // fraction off would give 00:59.
    EXPECT_EQ(TimeUtil::GetMinutesAndSecondsFormat(59.9996), "01:00");
    EXPECT_EQ(TimeUtil::GetMinutesAndSecondsFormat(TimeSpan(125 * TimeSpan::TicksPerSecond)), "02:05");

    EXPECT_EQ(TimeUtil::GetMinutesSecondsMillisecondsFormat(61.5), "01:01.500");
    EXPECT_EQ(TimeUtil::GetMinutesSecondsMillisecondsFormat(0.007), "00:00.007");
    EXPECT_EQ(TimeUtil::GetMinutesSecondsMillisecondsFormat(1.9996), "00:02.000");
    EXPECT_EQ(TimeUtil::GetMinutesSecondsMillisecondsFormat(TimeSpan(42 * TimeSpan::TicksPerMillisecond)),
              "00:00.042");
}

TEST(TimeUtilInstants, TextRoundTripsInEveryCulture) {
    const auto dt = DateTime::FromCalendar(2024, 7, 4, 18, 5, 9);
    ASSERT_TRUE(dt);
    for (const char* culture : {"", "de-DE", "fr-FR"}) {
        const CultureScope scope(culture);
        EXPECT_EQ(TimeUtil::DateTimeToStringInvariantCulture(*dt), "07/04/2024 18:05:09") << culture;
        EXPECT_EQ(TimeUtil::StringToDateTimeInvariantCulture("07/04/2024 18:05:09"), *dt) << culture;
    }
    EXPECT_EQ(TimeUtil::DateTimeToStringInvariantCulture(DateTime::MinValue()), "01/01/0001 00:00:00");
    EXPECT_EQ(TimeUtil::DateTimeToStringInvariantCulture(DateTime::MaxValue()), "12/31/9999 23:59:59");
    // Written over a kept text, the old text is replaced, not extended.
    std::string kept = "an older and much longer text than an instant";
    TimeUtil::WriteDateTimeInvariantCulture(*dt, kept);
    EXPECT_EQ(kept, "07/04/2024 18:05:09");
    // Milliseconds are not stored.
    const DateTime withMs = dt->AddSeconds(0.75);
    // The fraction is cut, not rounded: 18:05:09.75 is read back as 18:05:09, where rounding would
    // give 18:05:10.
    EXPECT_EQ(TimeUtil::StringToDateTimeInvariantCulture(TimeUtil::DateTimeToStringInvariantCulture(withMs)), *dt);

    LogCapture log;
    // Reading is looser than writing: one-digit fields, outer spaces and a missing time are
    // accepted, and an absent text gives the minimum with no log entry, unlike an empty one.
    EXPECT_EQ(TimeUtil::StringToDateTimeInvariantCulture("7/4/2024 6:05:09"), DateTime::FromCalendar(2024, 7, 4, 6, 5, 9));
    EXPECT_EQ(TimeUtil::StringToDateTimeInvariantCulture(" 07/04/2024 "), DateTime::FromCalendar(2024, 7, 4));
    EXPECT_EQ(TimeUtil::StringToDateTimeInvariantCulture(std::nullopt), DateTime::MinValue());
    EXPECT_TRUE(log.lines.empty());
}

TEST(TimeUtilInstants, UnreadableTextIsLoggedAndGivesTheMinimum) {
    const char* unreadable[] = {
        "",
        "garbage",
        "13/01/2024 00:00:00",
        "02/30/2024 10:00:00",
        "07/04/2024 24:00:00",
        "07/04/24 18:05:09",
        "07/04/2024 18:05",
        "07/04/2024 18:05:09 PM",
        "2024-07-04T18:05:09",
        "07/04/2024\t18:05:09",
    };
    for (const char* text : unreadable) {
        // A fresh capture for each text, so the count of one error belongs to that text alone.
        LogCapture log;
        EXPECT_EQ(TimeUtil::StringToDateTimeInvariantCulture(text), DateTime::MinValue()) << '"' << text << '"';
        EXPECT_EQ(log.Count(eng::Log::Level::Error), 1u) << '"' << text << '"';
    }
}

TEST(TimeUtilInstants, DifferenceInEitherDirection) {
    const DateTime a = *DateTime::FromCalendar(2024, 1, 2);
    const DateTime b = *DateTime::FromCalendar(2024, 1, 1, 23, 0, 0);
    // False gives the first minus the second, true the reverse; a is one hour after b.
    EXPECT_EQ(TimeUtil::GetDifferenceBetween(a, b, false).TotalSeconds(), 3600.0);
    EXPECT_EQ(TimeUtil::GetDifferenceBetween(a, b, true).TotalSeconds(), -3600.0);
    EXPECT_EQ(TimeUtil::GetDifferenceBetween(DateTime::MaxValue(), DateTime::MinValue(), false).Ticks(),
              DateTime::MaxTicks);
}

TEST(TimeUtilFrames, WaitForFramesOnMultiples) {
    eng::Time::Reset();
    eng::Time::Mutable().frameCount = 12;
    EXPECT_TRUE(TimeUtil::WaitForFrames(6));
    EXPECT_TRUE(TimeUtil::WaitForFrames(1));
    EXPECT_FALSE(TimeUtil::WaitForFrames(5));
    EXPECT_TRUE(TimeUtil::WaitForFrames(-1));
    // Zero passes although 12 is no multiple of it; a plain remainder by zero would be undefined
    // behaviour, so this case needs its own answer.
    EXPECT_TRUE(TimeUtil::WaitForFrames(0));
    eng::Time::Mutable().frameCount = 13;
    EXPECT_FALSE(TimeUtil::WaitForFrames(6));
    EXPECT_TRUE(TimeUtil::WaitForFrames(-1));
    eng::Time::Reset();
}

TEST(TimeUtilDeviceTime, ElapsedTimeIsWholeSecondsOrMinusOne) {
    auto fake = std::make_shared<eng::FakeDeviceClock>();
    eng::DeviceClock::SetCurrent(fake);
    fake->uptimeSeconds = 12345.987;
    EXPECT_EQ(TimeUtil::GetDeviceElapsedTime(), 12345.0);
    fake->uptimeSeconds = 0.4;
    EXPECT_EQ(TimeUtil::GetDeviceElapsedTime(), 0.0);
    // Minus one is the answer for a reading that is negative or not a number; 0.4 is valid and
    // becomes 0.
    fake->uptimeSeconds = -1.0;
    EXPECT_EQ(TimeUtil::GetDeviceElapsedTime(), -1.0);
    fake->uptimeSeconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(TimeUtil::GetDeviceElapsedTime(), -1.0);
    // Drops the fake, which would otherwise stay in place for later tests; on Linux a real reading
    // must then come back, not -1.
    eng::DeviceClock::SetCurrent(nullptr);
#ifdef __linux__
    EXPECT_GE(TimeUtil::GetDeviceElapsedTime(), 0.0);
#endif
}

}  // namespace
}  // namespace slopeside
