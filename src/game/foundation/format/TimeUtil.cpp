/*
 * Builds time labels, writes and reads the stored text of instants, and answers small clock
 * questions. Labels given in seconds first become a TimeSpan, so rounding to the millisecond
 * happens before the span is split into parts. Writing and reading an instant mirror each other:
 * both use fixed digits and separators and bypass the culture, so a stored text reads back the
 * same under another language setting. Nothing here keeps state between calls.
 */
#include "game/foundation/format/TimeUtil.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/DeviceClock.h"
#include "engine/time/Time.h"
#include "game/foundation/format/NumberFormat.h"

namespace slopeside {
namespace {

// Fields of the stored form are plain digits; the invariant culture keeps them that way.
void AppendTwoDigits(std::string& out, int value) {
    // Needs a value from 0 to 99: 7 gives '0' then '7', while 100 would give a character past '9'.
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

// Reads `minDigits` to `maxDigits` digits at `pos`.
bool ReadNumber(std::string_view text, size_t& pos, size_t minDigits, size_t maxDigits, int& value) {
    const size_t start = pos;
    value = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
        value = value * 10 + (text[pos++] - '0');
    // A longer run of digits is not refused here but by the next check: "123/" reads 12, then the
    // expected '/' meets '3'. The digit limit also keeps `value` from overflowing.
    return pos - start >= minDigits;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// Returns a view into the caller's text. Line breaks are not removed, so they make the text
// unreadable.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::optional<DateTime> ParseInvariant(std::string_view text) {
    size_t pos = 0;
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!ReadNumber(text, pos, 1, 2, month) || !Expect(text, pos, '/') || !ReadNumber(text, pos, 1, 2, day) ||
        !Expect(text, pos, '/') || !ReadNumber(text, pos, 4, 4, year))
        return std::nullopt;
    // A date alone skips this block and keeps the zero time, which is midnight.
    if (pos < text.size()) {
        if (!Expect(text, pos, ' ') || !ReadNumber(text, pos, 1, 2, hour) || !Expect(text, pos, ':') ||
            !ReadNumber(text, pos, 1, 2, minute) || !Expect(text, pos, ':') ||
            !ReadNumber(text, pos, 1, 2, second))
            return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;
    // Only the shape has been checked so far; a month of 13 gets this far.
    return DateTime::FromCalendar(year, month, day, hour, minute, second);
}

}  // namespace

std::string TimeUtil::GetTimeFormat(TimeSpan span, bool showFullSeconds) {
    const CultureInfo& culture = Culture::Current();
    std::string out;
    // The largest nonzero part picks the layout: 3725 s gives "01:02:05", 65 s gives "01:05".
    if (span.Hours() > 0) {
        NumberFormat::Append(out, span.Hours(), "00", culture);
        out += ':';
        NumberFormat::Append(out, span.Minutes(), "00", culture);
        out += ':';
        NumberFormat::Append(out, span.Seconds(), "00", culture);
    } else if (span.Minutes() > 0) {
        NumberFormat::Append(out, span.Minutes(), "00", culture);
        out += ':';
        NumberFormat::Append(out, span.Seconds(), "00", culture);
    } else if (showFullSeconds && span.Seconds() > 0) {
        NumberFormat::Append(out, span.Seconds(), "00", culture);
        out += 's';
    } else if (span.TotalMilliseconds() > 0) {
        // Uses the whole span rather than its milliseconds part, so 5250 ms gives "5.25s". With
        // `showFullSeconds`, spans under a second still land here: 400 ms gives "0.40s".
        const float seconds = static_cast<float>(span.TotalMilliseconds() / 1000.0);
        NumberFormat::Append(out, seconds, "F2", culture, NumberFormat::FloatDigits);
        out += 's';
    } else {
        out = "00:00:00";
    }
    return out;
}

std::string TimeUtil::GetTimeFormat(double seconds, bool showFullSeconds) {
    // Rounding can carry into a larger part: 59.9996 becomes 60000 ms and shows "01:00".
    return GetTimeFormat(TimeSpan::FromSeconds(seconds), showFullSeconds);
}

// Hours are dropped, not folded into the minutes: 3725 s gives "02:05".
std::string TimeUtil::GetMinutesAndSecondsFormat(TimeSpan span) {
    const CultureInfo& culture = Culture::Current();
    std::string out;
    NumberFormat::Append(out, span.Minutes(), "00", culture);
    out += ':';
    NumberFormat::Append(out, span.Seconds(), "00", culture);
    return out;
}

std::string TimeUtil::GetMinutesAndSecondsFormat(double seconds) {
    return GetMinutesAndSecondsFormat(TimeSpan::FromSeconds(seconds));
}

std::string TimeUtil::GetMinutesSecondsMillisecondsFormat(TimeSpan span) {
    const CultureInfo& culture = Culture::Current();
    std::string out;
    NumberFormat::Append(out, span.Minutes(), "00", culture);
    out += ':';
    NumberFormat::Append(out, span.Seconds(), "00", culture);
    out += '.';
    NumberFormat::Append(out, span.Milliseconds(), "000", culture);
    return out;
}

std::string TimeUtil::GetMinutesSecondsMillisecondsFormat(double seconds) {
    return GetMinutesSecondsMillisecondsFormat(TimeSpan::FromSeconds(seconds));
}

std::string TimeUtil::DateTimeToStringInvariantCulture(DateTime dt) {
    std::string out;
    WriteDateTimeInvariantCulture(dt, out);
    return out;
}

void TimeUtil::WriteDateTimeInvariantCulture(DateTime dt, std::string& out) {
    out.clear();
    // Ten characters of date, a space and eight of time.
    out.reserve(19);
    AppendTwoDigits(out, dt.Month());
    out += '/';
    AppendTwoDigits(out, dt.Day());
    out += '/';
    const int year = dt.Year();
    // The year goes out as two pairs, 2024 as 20 and 24, which holds up to 9999.
    AppendTwoDigits(out, year / 100);
    AppendTwoDigits(out, year % 100);
    out += ' ';
    AppendTwoDigits(out, dt.Hour());
    out += ':';
    AppendTwoDigits(out, dt.Minute());
    out += ':';
    AppendTwoDigits(out, dt.Second());
}

DateTime TimeUtil::StringToDateTimeInvariantCulture(std::optional<std::string_view> text) {
    if (!text) return DateTime::MinValue();
    if (const auto parsed = ParseInvariant(Trim(*text))) return *parsed;
    // Quotes the untrimmed text, so the log shows what was really stored.
    eng::Log::Error("Cannot read the instant \"{}\"; using the minimum instant", *text);
    return DateTime::MinValue();
}

TimeSpan TimeUtil::GetDifferenceBetween(DateTime dt1, DateTime dt2, bool inverted) {
    const DateTime& from = inverted ? dt2 : dt1;
    const DateTime& to = inverted ? dt1 : dt2;
    int64_t ticks = 0;
    // Signed overflow is undefined in C++, so the subtraction is checked as it is made.
    if (__builtin_sub_overflow(from.Ticks(), to.Ticks(), &ticks)) {
        eng::Log::Error("The difference between two instants overflows; using a zero span");
        return TimeSpan::Zero();
    }
    return TimeSpan(ticks);
}

bool TimeUtil::WaitForFrames(int count) {
    // Must come first, as a count of 0 would divide by zero below.
    if (count < 1) return true;
    return eng::Time::frameCount() % count == 0;
}

double TimeUtil::GetDeviceElapsedTime() {
    const double uptime = eng::DeviceClock::Current().UptimeSeconds();
    // Negated so that NaN, which fails every comparison, gives -1 as well.
    if (!(uptime >= 0.0)) return -1.0;
    return std::floor(uptime);
}

}  // namespace slopeside
