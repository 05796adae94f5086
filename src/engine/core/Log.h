#pragma once
#include <fmt/format.h>

#include <functional>
#include <string>

namespace eng {

// Two channels: errors and warnings (always on, to stderr) and the development log, which
// carries diagnostics such as missing references and is silent unless switched on (--dev-log).
class Log {
public:
    static void SetDevLogEnabled(bool enabled);
    static bool DevLogEnabled();

    template <class... A>
    static void Dev(fmt::format_string<A...> f, A&&... a) {
        if (DevLogEnabled()) Write(Level::Dev, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) {
        Write(Level::Info, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Warn(fmt::format_string<A...> f, A&&... a) {
        Write(Level::Warn, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) {
        Write(Level::Error, fmt::format(f, std::forward<A>(a)...));
    }

    enum class Level { Dev, Info, Warn, Error };
    static void Write(Level level, const std::string& message);

    // Sends every line to `sink` too (tests read logged errors this way); nullptr removes it.
    using Sink = std::function<void(Level, const std::string&)>;
    // With `quiet`, lines that reach the sink are not printed as well.
    static void SetSink(Sink sink, bool quiet = false);
    // Info lines are shown only when enabled (the CLI enables them with --dev-log).
    static void SetInfoEnabled(bool enabled);
};

}  // namespace eng
