/*
 * Turns the text of a play script into timed commands and stops at the first fault. ParseScript
 * goes through the text line by line, cuts each line with Words and reads its figures with Number,
 * carrying the last time and the pause state from one line to the next. Argument counts and ranges
 * are settled here, so code that runs the commands can index their numbers without checking again.
 * ScriptCommandName and ScriptTimeText serve the opposite direction and give the pieces of a
 * recorded line.
 */
#include "game/ui/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace slopeside {
namespace {

// Splits at runs of spaces and tabs, so an empty or blank line gives no words. The views point
// into the caller's text and must not outlive it.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole word has to be a number: "5x" fails because parsing stops before the end, and "inf"
// fails the finite test. Since from_chars ignores the locale, the decimal sign is a point
// everywhere.
bool Number(std::string_view s, double& out) {
    if (s.empty() || s.size() > 64) return false;
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

}  // namespace

std::string ScriptTimeText(double seconds) {
    char text[64];
    // Flooring comes before formatting because "%.3f" alone would round to nearest: 12.3456
    // becomes 12.345 here, not 12.346. Negative times become 0.000.
    std::snprintf(text, sizeof text, "%.3f", std::floor(std::max(0.0, seconds) * 1000.0) / 1000.0);
    return text;
}

const char* ScriptCommandName(ScriptCommand::Kind kind) {
    switch (kind) {
        case ScriptCommand::Kind::Press: return "press";
        case ScriptCommand::Kind::Hold: return "hold";
        case ScriptCommand::Kind::Tap: return "tap";
        case ScriptCommand::Kind::Key: return "key";
        case ScriptCommand::Kind::Pause: return "pause";
        case ScriptCommand::Kind::Resume: return "resume";
        case ScriptCommand::Kind::Give: return "give";
        case ScriptCommand::Kind::Print: return "print";
        case ScriptCommand::Kind::Drag: return "drag";
        case ScriptCommand::Kind::Pinch: return "pinch";
        case ScriptCommand::Kind::Click: return "click";
    }
    return "?";
}

ParsedScript ParseScript(std::string_view text) {
    ParsedScript out;
    int lineNo = 0;
    double lastT = 0.0;
    bool paused = false;
    size_t pos = 0;
    // Returns a copy of the result so far, so commands from earlier lines stay in it beside the
    // error.
    const auto fail = [&](std::string message) {
        out.error = ScriptError{lineNo, std::move(message)};
        return out;
    };
    // The bound includes text.size() so that an empty text, or the empty rest after a final
    // newline, still passes as one blank line.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Scripts with CRLF line ends would otherwise carry the carriage return into their last
        // argument.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto w = Words(line);
        // The '#' counts only at the start of the first word. Later in a line it is an ordinary
        // argument and usually breaks the argument count.
        if (w.empty() || w[0][0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        ScriptCommand c;
        c.line = lineNo;
        if (!Number(w[0], c.t) || c.t < 0.0) return fail("'" + std::string(w[0]) + "' is not a time in seconds");
        // Equal times are allowed, and such commands keep their order in the script.
        if (c.t < lastT) return fail("the time goes backwards (" + std::string(w[0]) + " after an earlier command)");
        lastT = c.t;
        if (w.size() < 2) return fail("a time without a command");
        const std::string_view cmd = w[1];
        const size_t args = w.size() - 2;
        // Sets the error itself and returns false, so callers return out directly instead of going
        // through fail.
        const auto wantArgs = [&](size_t n, const char* usage) -> bool {
            if (args == n) return true;
            out.error = ScriptError{lineNo, std::string("usage: T ") + usage};
            return false;
        };
        if (cmd == "press") {
            if (!wantArgs(1, "press PATH")) return out;
            c.kind = ScriptCommand::Kind::Press;
            c.target = w[2];
        } else if (cmd == "hold") {
            if (!wantArgs(2, "hold PATH SECONDS")) return out;
            c.kind = ScriptCommand::Kind::Hold;
            c.target = w[2];
            if (!Number(w[3], c.amount) || c.amount <= 0.0) return fail("hold: '" + std::string(w[3]) + "' is not a positive number of seconds");
        } else if (cmd == "tap") {
            if (!wantArgs(1, "tap OBJECT")) return out;
            c.kind = ScriptCommand::Kind::Tap;
            c.target = w[2];
        } else if (cmd == "click") {
            c.kind = ScriptCommand::Kind::Click;
            // The number of arguments chooses the form: one is a path, two are a screen point.
            // Either target or numbers is filled, never both.
            if (args == 1) {
                c.target = w[2];
            } else if (args == 2) {
                for (size_t i = 2; i < 4; ++i) {
                    double v = 0.0;
                    if (!Number(w[i], v)) return fail("click: '" + std::string(w[i]) + "' is not a screen coordinate");
                    c.numbers.push_back(v);
                }
            } else {
                return fail("usage: T click PATH | T click X Y");
            }
        } else if (cmd == "drag") {
            if (!wantArgs(5, "drag X1 Y1 X2 Y2 SECONDS")) return out;
            c.kind = ScriptCommand::Kind::Drag;
            for (size_t i = 2; i < 6; ++i) {
                double v = 0.0;
                if (!Number(w[i], v)) return fail("drag: '" + std::string(w[i]) + "' is not a screen coordinate");
                c.numbers.push_back(v);
            }
            // A zero duration is refused because the driver divides by the length of the stroke.
            if (!Number(w[6], c.amount) || c.amount <= 0.0) return fail("drag: '" + std::string(w[6]) + "' is not a positive number of seconds");
        } else if (cmd == "pinch") {
            if (args != 1 && args != 2) return fail("usage: T pinch FACTOR [SECONDS]");
            c.kind = ScriptCommand::Kind::Pinch;
            double factor = 0.0;
            if (!Number(w[2], factor) || factor <= 0.0 || factor > 100.0) return fail("pinch: '" + std::string(w[2]) + "' is not a factor above 0");
            c.numbers.push_back(factor);
            // The default duration of half a second; a second argument overwrites it.
            c.amount = 0.5;
            if (args == 2 && (!Number(w[3], c.amount) || c.amount <= 0.0)) return fail("pinch: '" + std::string(w[3]) + "' is not a positive number of seconds");
        } else if (cmd == "key") {
            if (!wantArgs(1, "key escape")) return out;
            if (w[2] != "escape") return fail("key: unknown key '" + std::string(w[2]) + "' (known: escape)");
            c.kind = ScriptCommand::Kind::Key;
            c.target = w[2];
        } else if (cmd == "pause") {
            if (!wantArgs(0, "pause")) return out;
            // Pause and resume have to alternate, but a script may end while still paused.
            if (paused) return fail("pause: the game is already paused");
            paused = true;
            c.kind = ScriptCommand::Kind::Pause;
        } else if (cmd == "resume") {
            if (!wantArgs(1, "resume SECONDS")) return out;
            if (!paused) return fail("resume without a pause");
            paused = false;
            c.kind = ScriptCommand::Kind::Resume;
            // Zero is accepted here, unlike for hold, drag and pinch.
            if (!Number(w[2], c.amount) || c.amount < 0.0) return fail("resume: '" + std::string(w[2]) + "' is not a number of seconds");
        } else if (cmd == "give") {
            if (!wantArgs(2, "give money|diamonds N")) return out;
            if (w[2] != "money" && w[2] != "diamonds") return fail("give: '" + std::string(w[2]) + "' is neither money nor diamonds");
            c.kind = ScriptCommand::Kind::Give;
            c.target = w[2];
            if (!Number(w[3], c.amount) || c.amount < 0.0) return fail("give: '" + std::string(w[3]) + "' is not an amount");
        } else if (cmd == "print") {
            c.kind = ScriptCommand::Kind::Print;
            if (args == 0) return fail("usage: T print views|hud|wallet|camera|view NAME");
            c.target = w[2];
            // The bare subject "view" needs a name after it, which goes into name and not into
            // target.
            if (c.target == "view") {
                if (!wantArgs(2, "print view NAME")) return out;
                c.name = w[3];
            } else if (c.target == "views" || c.target == "hud" || c.target == "wallet" || c.target == "camera") {
                if (!wantArgs(1, "print views|hud|wallet|camera")) return out;
            } else {
                return fail("print: unknown subject '" + c.target + "' (views, hud, wallet, camera, view NAME)");
            }
        } else {
            return fail("unknown command '" + std::string(cmd) + "'");
        }
        out.commands.push_back(std::move(c));
        if (end == text.size()) break;
    }
    return out;
}

}  // namespace slopeside
