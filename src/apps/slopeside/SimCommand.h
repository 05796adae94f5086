#pragma once
#include <ostream>
#include <string>

#include "game/GameHost.h"

namespace slopeside::cli {

struct SimOptions {
    LaunchOptions launch;
    double minutes = 10.0;
    bool unlockAll = false;
    std::string report = "text";  // text or json
};

// Runs the game headless as fast as it can for `minutes` of game time and prints a report.
int Sim(const SimOptions& options, std::ostream& out);

}  // namespace slopeside::cli
