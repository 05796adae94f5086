#pragma once
#include <string>
#include <ostream>

#include "game/GameHost.h"

namespace slopeside::cli {

struct RunOptions {
    LaunchOptions launch;
    double seconds = 30.0;
    bool secondsGiven = false;
    std::string script;  // a play script: the game runs at least until its last command
};

// Boots headless through the launch sequence, plays `seconds` of game time at the fixed frame
// time, quits through the application-quit path and prints one line per launch stage.
// With a script, plays its commands and exits with status 2 on a fault in it.
int Run(const RunOptions& options, std::ostream& out);
// Loads and checks a content folder; throws eng::ContentError.
void ValidateContent(const LaunchOptions& options);

}  // namespace slopeside::cli
