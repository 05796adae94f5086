#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "game/foundation/format/Culture.h"

namespace slopeside::test {

// Selects a culture for one test and restores the previous one.
class CultureScope {
public:
    explicit CultureScope(std::string_view name) : previous_(Culture::Current()) { Culture::SetCurrent(name); }
    ~CultureScope() { Culture::SetCurrent(previous_); }
    CultureScope(const CultureScope&) = delete;
    CultureScope& operator=(const CultureScope&) = delete;

private:
    const CultureInfo& previous_;
};

// Collects logged warnings and errors while it lives.
class LogCapture {
public:
    LogCapture() {
        eng::Log::SetSink([this](eng::Log::Level level, const std::string& message) {
            if (level == eng::Log::Level::Warn || level == eng::Log::Level::Error) lines.emplace_back(level, message);
        });
    }
    ~LogCapture() { eng::Log::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    size_t Count(eng::Log::Level level) const {
        size_t n = 0;
        for (const auto& line : lines) n += line.first == level ? 1 : 0;
        return n;
    }

    std::vector<std::pair<eng::Log::Level, std::string>> lines;
};

// U+202F, the French group separator.
inline constexpr const char* kNnbsp = "\xE2\x80\xAF";

}  // namespace slopeside::test
