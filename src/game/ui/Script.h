#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slopeside {

// One timed command of a play script: a line "T command arguments", T in game seconds from the
// moment the resort is loaded.
struct ScriptCommand {
    enum class Kind { Press, Hold, Tap, Key, Pause, Resume, Give, Print, Drag, Pinch, Click };
    int line = 0;
    double t = 0.0;
    Kind kind = Kind::Press;
    std::string target;   // press/hold: a path; tap: an object; key: "escape"; give: "money"/"diamonds";
                          // print: "views", "hud", "wallet", "camera" or "view"
    std::string name;     // print view NAME
    double amount = 0.0;  // hold and resume: seconds; give: the amount; drag and pinch: seconds
    // click: a path (in `target`) or a screen point (x, y in `numbers`);
    // drag: from x, y to x, y in screen pixels; pinch: the factor by which the fingers' distance
    // grows (above 1 zooms in).
    std::vector<double> numbers;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;  // the first fault; commands are then incomplete
};

// Parses a play script. Blank lines and lines starting with '#' are skipped. Times must not
// decrease; `resume` follows a `pause`. Never throws: any fault is the first error, with its
// line number.
ParsedScript ParseScript(std::string_view text);

const char* ScriptCommandName(ScriptCommand::Kind kind);

// A script time as recordings write it: game seconds rounded down to the millisecond, so that
// a replay, which runs a command at the first frame whose time has reached it, acts at the
// same frame as the recorded player did.
std::string ScriptTimeText(double seconds);

}  // namespace slopeside
