#pragma once
#include <ostream>
#include <string>

#include "game/GameHost.h"

namespace slopeside::cli {

struct SimOptions {
    LaunchOptions launch;
    double minutes = 10.0;
    bool minutesGiven = false;    // --pacing plays up to ten hours unless told otherwise
    bool unlockAll = false;
    std::string report = "text";  // text or json
    std::string policy = "greedy";
    bool newGame = false;         // start over instead of continuing the data directory's save
    double speed = 0.0;           // times real time; 0: as fast as possible
    std::string progress = "auto";  // auto, bar, lines or none (on standard error)
    bool pacing = false;
    std::string record;  // writes the autoplayer's taps and presses to this file as a play script
    std::string script;  // a play script; without --minutes the game ends with its last command
};

// Plays the game headless with the autoplayer for `minutes` of game time, saves and prints a
// report. With `pacing`, plays a new game until the pacing figures are known and prints them.
int Sim(const SimOptions& options, std::ostream& out);

}  // namespace slopeside::cli
