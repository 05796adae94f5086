// The slopeside command line: headless play and content tools.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <iostream>

#include "engine/content/ContentError.h"
#include "engine/core/Log.h"
#include "game/GameHost.h"
#include "game/foundation/format/Culture.h"
#include "RunCommand.h"
#include "SaveCommand.h"
#include "SimCommand.h"

namespace {

// The longest play one command may ask for: thirty days of game time.
constexpr double maxGameSeconds = 30.0 * 24 * 3600;

// A number option within [lo, hi]; NaN and infinities are refused (CLI11's own range checks
// let NaN through).
CLI::Validator Within(double lo, double hi) {
    // The check sees the option's raw text; an empty result accepts it and anything else is the
    // error message. The bounds are captured by value because the validator outlives this call.
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            double v = 0.0;
            try {
                size_t used = 0;
                // stod stops at the first character it can't use and puts the count read in used:
                // "12abc" gives 12 with used 2 against a size of 5, so the next line refuses it.
                v = std::stod(text, &used);
                if (used != text.size()) return "'" + text + "' is not a number";
            } catch (const std::exception&) {
                // stod throws both for text that starts with no number and for one too large for a
                // double, such as 1e999; both get this message.
                return "'" + text + "' is not a number";
            }
            // stod reads "nan" and "inf" as valid numbers. NaN has to be stopped here, since both
            // comparisons in the range test below are false for it.
            if (!std::isfinite(v)) return "'" + text + "' is not a finite number";
            // Both ends are allowed: --seconds takes 2592000 (30 * 24 * 3600) but not 2592001.
            if (v < lo || v > hi) return fmt::format("{} is out of range [{}, {}]", text, lo, hi);
            return {};
        },
        fmt::format("NUMBER in [{}, {}]", lo, hi));
}

// A seed: a whole number from 0 to 2^64 − 1, written in decimal digits only.
const CLI::Validator seedCheck(
    [](std::string& text) -> std::string {
        // The digits are checked first because stoull accepts a minus sign and wraps, turning "-1"
        // into 18446744073709551615, and also skips leading spaces.
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            return "'" + text + "' is not a whole number from 0 to 18446744073709551615";
        try {
            (void)std::stoull(text);
        } catch (const std::exception&) {
            // With only digits left, the remaining failure is overflow, as with
            // 18446744073709551616.
            return text + " is out of range [0, 18446744073709551615]";
        }
        return {};
    },
    "SEED");

std::string DefaultContentDir() {
    // The content next to the sources when run from a build tree, else ./content.
#ifdef SLOPESIDE_DEFAULT_CONTENT
    if (std::filesystem::is_directory(SLOPESIDE_DEFAULT_CONTENT)) return SLOPESIDE_DEFAULT_CONTENT;
#endif
    // A relative path, so it depends on the directory the command is started from.
    return "content";
}

}  // namespace

// Options are bound by reference to the locals below, parsing fills them in, and the chosen
// subcommand then runs with its own struct. A command's result is the exit status; exceptions
// become 2 for broken content or a failed start and 1 for other errors.
int main(int argc, char** argv) {
    CLI::App app{"slopeside: an idle ski-resort game, headless"};
    app.require_subcommand(1);
    bool devLog = false;
    app.add_flag("--dev-log", devLog, "Show the development log");

    slopeside::cli::RunOptions run;
    // Set before parsing, so that it stays when --content is absent and is overwritten when it is
    // given.
    run.launch.contentDir = DefaultContentDir();
    auto* runCmd = app.add_subcommand("run", "Play the game in real game time, headless, and print the launch stages");
    auto* secondsOpt = runCmd->add_option("--seconds", run.seconds, "Game seconds to play")->check(Within(0.0, maxGameSeconds));
    runCmd->add_option("--script", run.script, "Play this script of timed interface commands (T press PATH, T tap OBJECT, T print views ...)");
    runCmd->add_option("--seed", run.launch.seed, "Seed of the game's random generator")->check(seedCheck);
    runCmd->add_option("--content", run.launch.contentDir, "Content folder");
    runCmd->add_option("--data-dir", run.launch.dataDir, "Data directory (saves and settings)");
    // Bound to the same variable as the program-wide flag, so run accepts it on either side of the
    // subcommand name.
    runCmd->add_flag("--dev-log", devLog, "Show the development log");
    std::string culture;
    runCmd->add_option("--culture", culture, "Number format culture (invariant, en-US, de-DE, fr-FR); default from the environment");

    slopeside::cli::SimOptions sim;
    sim.launch.contentDir = DefaultContentDir();
    auto* simCmd = app.add_subcommand("sim", "Play the game headless with an autoplayer, save and print a report");
    // The upper bound is the same thirty days in minutes: 2592000 / 60 = 43200.
    auto* minutesOpt = simCmd->add_option("--minutes", sim.minutes, "Game minutes to play (default 10; 600 at most with --pacing)")
                           ->check(Within(0.0, maxGameSeconds / 60.0));
    simCmd->add_option("--seed", sim.launch.seed, "Seed of the game's random generator")->check(seedCheck);
    simCmd->add_option("--policy", sim.policy, "How the autoplayer spends: none or greedy (default)")
        ->check(CLI::IsMember({"none", "greedy"}));
    bool resume = false;
    // Continuing is already what a false newGame means; the flag states it explicitly and, through
    // excludes, makes a command line with both --resume and --new an error.
    auto* resumeFlag = simCmd->add_flag("--resume", resume, "Continue the data directory's save (the default)");
    auto* newFlag = simCmd->add_flag("--new", sim.newGame, "Start a new game, forgetting the data directory's save");
    resumeFlag->excludes(newFlag);
    // The smallest accepted value is 0.1, so a speed of 0 can only mean that the option was left
    // out.
    simCmd->add_option("--speed", sim.speed,
                       "Play at this many times real time (1: real time, 0.1 to 10000); default as fast as possible")
        ->check(Within(0.1, 10000.0));
    simCmd->add_option("--progress", sim.progress, "Progress on standard error: auto, bar, lines or none")
        ->check(CLI::IsMember({"auto", "bar", "lines", "none"}));
    simCmd->add_flag("--pacing", sim.pacing,
                     "Play a new game until the pacing figures are known and print them (exit 3 when one is out of range)");
    simCmd->add_flag("--unlock-all", sim.unlockAll, "Buy every section with all its stands and every parking space at the start");
    simCmd->add_option("--report", sim.report, "Report format")->check(CLI::IsMember({"text", "json"}));
    simCmd->add_option("--script", sim.script, "Play this script of timed interface commands besides the autoplayer");
    simCmd->add_option("--record", sim.record, "Write the autoplayer's taps and presses to this file as a play script");
    simCmd->add_option("--content", sim.launch.contentDir, "Content folder");
    simCmd->add_option("--data-dir", sim.launch.dataDir, "Data directory (saves and settings)");

    std::string validateDir = DefaultContentDir();
    auto* validateCmd = app.add_subcommand("validate", "Check a content folder");
    validateCmd->add_option("--content", validateDir, "Content folder");

    slopeside::cli::SaveOptions save;
    save.contentDir = DefaultContentDir();
    auto* saveCmd = app.add_subcommand("save", "Inspect and convert saves");
    saveCmd->require_subcommand(1);
    auto* exportCmd = saveCmd->add_subcommand("export", "Print the stored save of a data directory as indented JSON");
    // The same field holds the output file of export and the input file of import; they can't
    // clash, as exactly one save subcommand is accepted.
    exportCmd->add_option("--out", save.file, "Write to this file instead of standard output");
    auto* importCmd = saveCmd->add_subcommand("import", "Check a JSON save document and store it (the previous save is kept as a backup)");
    importCmd->add_option("file", save.file, "The JSON document")->required();
    for (auto* c : {exportCmd, importCmd}) {
        c->add_option("--data-dir", save.dataDir, "Data directory");
        c->add_flag("--file-store", save.fileStore, "Use the save file instead of the settings store");
        c->add_option("--content", save.contentDir, "Content folder (for the legacy key)");
    }
    auto* encodeCmd = saveCmd->add_subcommand("encode", "Standard input to its stored text form (one trailing newline is dropped)");
    auto* decodeCmd = saveCmd->add_subcommand("decode", "A stored text form on standard input back to its text");
    for (auto* c : {encodeCmd, decodeCmd}) {
        c->add_flag("--legacy", save.legacy, "The legacy cipher form");
        c->add_option("--content", save.contentDir, "Content folder (for the legacy key)");
    }

    // Every refused option or value exits with status 2, as broken input does everywhere else.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help or the error message. Asking for help also arrives as a ParseError
        // but yields 0; the library's various other codes are all folded into 2.
        const int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    // The counts are known only after parsing. They tell a typed --minutes 10 from the default 10,
    // which look the same in sim.minutes.
    sim.minutesGiven = minutesOpt->count() > 0;
    run.secondsGiven = secondsOpt->count() > 0;
    // The log switch and the culture are set before any command starts, so they hold for its whole
    // run.
    eng::Log::SetDevLogEnabled(devLog);
    if (!culture.empty()) slopeside::Culture::SetCurrent(culture);

    try {
        if (*runCmd) return slopeside::cli::Run(run, std::cout);
        if (*simCmd) return slopeside::cli::Sim(sim, std::cout);
        if (*saveCmd) {
            // The subcommand's name itself is the action passed to Save, so renaming one above
            // also changes the string Save receives.
            for (auto* c : {exportCmd, importCmd, encodeCmd, decodeCmd})
                if (*c) save.action = c->get_name();
            return slopeside::cli::Save(save, std::cin, std::cout, std::cerr);
        }
        if (*validateCmd) {
            slopeside::LaunchOptions o;
            o.contentDir = validateDir;
            // Failure is reported by exception, so the OK line is reached only when the check
            // returns normally.
            slopeside::cli::ValidateContent(o);
            std::cout << "content OK: " << validateDir << "\n";
            return 0;
        }
    } catch (const eng::ContentError& e) {
        std::cerr << "slopeside: broken content: " << e.what() << "\n";
        return 2;
    } catch (const slopeside::StartError& e) {
        std::cerr << "slopeside: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        // This general handler must stay last, or it would take exceptions derived from
        // std::exception before the specific handlers above could give them status 2.
        std::cerr << "slopeside: " << e.what() << "\n";
        return 1;
    }
    // Each of the four subcommands returns above and parsing insists on one of them, so this is
    // just a formal end.
    return 0;
}
