// The reader of the saved date-time ("MM/dd/yyyy HH:mm:ss", invariant culture) on arbitrary
// text: it returns an instant (the minimum one when the text does not read) and whatever it
// reads prints back as text that reads to the same instant, to the second.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "game/foundation/format/TimeUtil.h"

using slopeside::DateTime;
using slopeside::TimeUtil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (eng::Log::SetSink([](eng::Log::Level, const std::string&) {}), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const DateTime dt = TimeUtil::StringToDateTimeInvariantCulture(text);
    const std::string again = TimeUtil::DateTimeToStringInvariantCulture(dt);
    const DateTime back = TimeUtil::StringToDateTimeInvariantCulture(again);
    // Printing drops fractions of a second; everything else survives.
    if (back.Ticks() / 10'000'000 != dt.Ticks() / 10'000'000) __builtin_trap();
    return 0;
}
