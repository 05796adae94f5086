#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "game/foundation/format/DateTime.h"
#include "game/foundation/format/TimeSpan.h"

namespace slopeside {

// Time labels, the stored text form of instants, frame pacing and the device uptime clock.
// Labels use the current culture; stored instants always the invariant one.
class TimeUtil {
public:
    // "hh:mm:ss" when the hours part is above 0, else "mm:ss" when the minutes part is, else
    // "sss" ("05s") with `showFullSeconds` and a seconds part above 0, else the total seconds
    // with two decimals and "s" ("5.25s") for any positive span, else "00:00:00".
    // Whole days are not shown.
    static std::string GetTimeFormat(TimeSpan span, bool showFullSeconds);
    static std::string GetTimeFormat(double seconds, bool showFullSeconds);
    // "mm:ss" of the minutes and seconds parts.
    static std::string GetMinutesAndSecondsFormat(TimeSpan span);
    static std::string GetMinutesAndSecondsFormat(double seconds);
    // "mm:ss.fff" of the minutes, seconds and milliseconds parts.
    static std::string GetMinutesSecondsMillisecondsFormat(TimeSpan span);
    static std::string GetMinutesSecondsMillisecondsFormat(double seconds);

    // "MM/dd/yyyy HH:mm:ss", e.g. "07/04/2024 18:05:09".
    static std::string DateTimeToStringInvariantCulture(DateTime dt);
    // The same text written over `out` (a string kept between calls takes no new buffer).
    static void WriteDateTimeInvariantCulture(DateTime dt, std::string& out);
    // Reads that form back (one or two digits per field except the year, which has four; the
    // time may be left out).
    // No text gives the minimum instant; empty or unreadable text is logged as an error and
    // gives the minimum instant too.
    static DateTime StringToDateTimeInvariantCulture(std::optional<std::string_view> text);
    // dt1 - dt2, or dt2 - dt1 when `inverted`; an overflow is logged and gives a zero span.
    static TimeSpan GetDifferenceBetween(DateTime dt1, DateTime dt2, bool inverted);

    // True on frames whose number is a multiple of `count`; always true for -1 (and any
    // count below 1).
    static bool WaitForFrames(int count);
    // Whole seconds since the device booted, suspend included; -1 without such a clock.
    static double GetDeviceElapsedTime();
};

}  // namespace slopeside
