#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/ui/Script.h"

namespace slopeside {

class GameHost;

// Plays a parsed script into a running game: each frame, in the input phase (where the window's
// pointer events arrive too), it runs the commands whose time has come. Times count from the
// first frame after the resort is loaded. While the application is paused no frame passes, so
// the commands after `pause` run at once up to its `resume`.
//
// A command that names nothing (a path, a view, a world object) stops the script with an error
// carrying its line; the caller exits with status 2.
class ScriptDriver {
public:
    ScriptDriver(GameHost& host, std::vector<ScriptCommand> commands, std::ostream& out);
    ~ScriptDriver();

    // Writes every command it runs that changes the game (not the prints) as a script line, at
    // the script time it ran.
    void RecordTo(std::ostream* out);
    // Runs now what is due up to `scriptTime`: a run that ends after its last frame lets the
    // commands of that last moment happen, as a player acting after the frame would.
    void RunUntil(double scriptTime);
    // A front end with a real pointer (the window) takes `click` commands itself: the handler
    // gets each one and returns false when it cannot (the command then fails). Without one,
    // `click PATH` presses the button at the path and `click X Y` taps the world there.
    using ClickHandler = std::function<bool(const ScriptCommand&, std::string& error)>;
    void SetClickHandler(ClickHandler handler);

    // All commands ran and every hold was released.
    bool done() const;
    const std::optional<ScriptError>& error() const;
    // Game seconds from the load until the last command (and the last release) is due.
    double duration() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The printed forms of the interface, as indented text in a stable order (hierarchy order).
// Views: every visible view with its widgets' texts and states.
void PrintViews(std::ostream& out);
// One view by type name, shown or not; false when there is no such view.
bool PrintView(std::ostream& out, const std::string& name);
// The heads-up display's counters as the top bar shows them; false without a top bar.
bool PrintHud(std::ostream& out);
void PrintWallet(std::ostream& out);

}  // namespace slopeside
