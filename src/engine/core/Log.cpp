/*
 * Passes each line first to the optional sink, then to a stderr logger unless quiet is set. The
 * logger itself accepts every level, so the dev and info flags are applied in Write, after the
 * sink has had the line.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace eng {
namespace {

struct LogState {
    bool dev = false;
    bool info = false;
    Log::Sink sink;
    bool quiet = false;
    std::shared_ptr<spdlog::logger> logger;
};

LogState& State() {
    static LogState s;
    // Created once: spdlog registers loggers by name and throws on a duplicate.
    if (!s.logger) {
        s.logger = spdlog::stderr_color_st("slopeside");
        s.logger->set_pattern("[%l] %v");
        s.logger->set_level(spdlog::level::trace);
    }
    return s;
}

}  // namespace

void Log::SetDevLogEnabled(bool enabled) { State().dev = enabled; }
bool Log::DevLogEnabled() { return State().dev; }
void Log::SetInfoEnabled(bool enabled) { State().info = enabled; }
void Log::SetSink(Sink sink, bool quiet) {
    State().sink = std::move(sink);
    // Quiet holds only with a sink, so removing the sink brings printing back.
    State().quiet = quiet && State().sink;
}

void Log::Write(Level level, const std::string& message) {
    LogState& s = State();
    if (s.sink) s.sink(level, message);
    if (s.quiet) return;
    switch (level) {
        case Level::Dev: if (s.dev) s.logger->debug("{}", message); break;
        case Level::Info: if (s.info || s.dev) s.logger->info("{}", message); break;
        case Level::Warn: s.logger->warn("{}", message); break;
        case Level::Error: s.logger->error("{}", message); break;
    }
}

}  // namespace eng
