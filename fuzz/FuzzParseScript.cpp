// The play-script parser on arbitrary text: it never throws, and what it accepts is well
// formed (times that never decrease, a line number for every command, pause and resume paired).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/ui/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const slopeside::ParsedScript p = slopeside::ParseScript(text);
    double last = 0.0;
    int lastLine = 0;
    bool paused = false;
    for (const slopeside::ScriptCommand& c : p.commands) {
        if (c.t < last || c.line <= lastLine) std::abort();
        last = c.t;
        lastLine = c.line;
        if (c.kind == slopeside::ScriptCommand::Kind::Pause) paused = true;
        if (c.kind == slopeside::ScriptCommand::Kind::Resume) {
            if (!paused) std::abort();
            paused = false;
        }
    }
    if (p.error && p.error->line <= 0) std::abort();
    return 0;
}
