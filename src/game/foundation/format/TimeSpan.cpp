#include "game/foundation/format/TimeSpan.h"

#include <cmath>

namespace slopeside {

TimeSpan TimeSpan::FromSeconds(double seconds) {
    if (std::isnan(seconds)) return Zero();
    const double milliseconds = std::round(seconds * 1000.0);
    // 2^63 ticks, written exactly as a double; the largest millisecond count lies below it.
    constexpr double limit = 9223372036854775808.0 / TicksPerMillisecond;
    if (milliseconds >= limit) return MaxValue();
    if (milliseconds <= -limit) return MinValue();
    return TimeSpan(static_cast<int64_t>(milliseconds) * TicksPerMillisecond);
}

}  // namespace slopeside
