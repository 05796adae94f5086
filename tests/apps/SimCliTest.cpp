// `slopeside sim` as a player runs it: the report, the save carried from one run to the next,
// the progress lines and the pacing mode, and a golden run of the default game.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Result {
    int exitCode = -1;
    std::string out;  // standard output: the report
    std::string err;  // standard error: the progress
};

Result Sim(const std::string& args) {
    testing_support::TempDir tmp;
    const fs::path errFile = tmp.path() / "stderr";
    const std::string cmd = std::string(SLOPESIDE_CLI) + " sim " + args + " 2>" + errFile.string();
    const testing_support::CommandResult run = testing_support::RunCommand(cmd);
    Result r;
    r.exitCode = run.exitCode;
    r.out = run.output;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

Json JsonSim(const std::string& args) {
    const Result r = Sim(args + " --report json --progress none");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    return Json::parse(r.out);
}

TEST(SimCliTest, ASecondRunContinuesTheFirstOnesSaveUnlessToldToStartOver) {
    testing_support::TempDir dir;
    const std::string data = " --seed 2 --minutes 4 --data-dir " + dir.path().string();
    const Json first = JsonSim("--new" + data);
    EXPECT_FALSE(first["continued"].get<bool>());
    EXPECT_EQ(first["start"]["money"].get<double>(), 0.0);
    ASSERT_FALSE(first["purchases"].empty());
    EXPECT_GT(first["sections_bought"].get<int>(), first["start"]["sections_bought"].get<int>());

    const Json second = JsonSim("--resume" + data);
    EXPECT_TRUE(second["continued"].get<bool>());
    EXPECT_DOUBLE_EQ(second["start"]["money"].get<double>(), first["money"].get<double>());
    EXPECT_EQ(second["start"]["sections_bought"].get<int>(), first["sections_bought"].get<int>());
    EXPECT_DOUBLE_EQ(second["total_earned"].get<double>() - second["earned_this_run"].get<double>(),
                     first["total_earned"].get<double>());

    const Json over = JsonSim("--new" + data);
    EXPECT_FALSE(over["continued"].get<bool>());
    EXPECT_EQ(over["state_hash"], first["state_hash"]);
}

TEST(SimCliTest, TheTextReportAndTenProgressLinesWhenNotOnATerminal) {
    testing_support::TempDir dir;
    const Result r = Sim("--new --minutes 3 --data-dir " + dir.path().string());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Sections and steps by their display names (the locale's), and where the money came from.
    for (const char* part : {"money", "earning", "Bought:", "buy Toilets", "served", "average wait", "drove through",
                             "Park Entrance", "earned from visitors", "What clients did", "Paid for a service",
                             "game seconds per wall second", "state "})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    for (int pct = 10; pct <= 100; pct += 10)
        EXPECT_NE(r.err.find(std::to_string(pct) + "%] game"), std::string::npos) << pct << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 10) << r.err;
}

TEST(SimCliTest, PacingPrintsTheFourFiguresAndFailsWhenOneIsOutOfRange) {
    // Two minutes cannot own every section: that figure is out of range.
    const Result r = Sim("--pacing --minutes 2 --seed 3 --progress none");
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    for (const char* part : {"first income", "longest time nothing to buy", "every section bought", "money for the next resort"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    EXPECT_NE(r.out.find("OUT every section bought          not reached"), std::string::npos) << r.out;
}

// A fixed ten-minute greedy game of the default content. When the content or the simulation
// changes on purpose, rewrite the expected report with
//   SLOPESIDE_UPDATE_GOLDEN=1 ctest --preset dev -R SimCliTest.Golden
// and check the difference in the commit.
TEST(SimCliTest, GoldenTenMinuteGreedyGameOfTheDefaultContent) {
    testing_support::TempDir dir;
    Json r = JsonSim("--new --minutes 10 --seed 1 --data-dir " + dir.path().string());
    // What depends on the machine, not on the game.
    r.erase("wall_seconds");
    r.erase("speed");
    const fs::path golden = testing_support::SourceDir() / "tests/apps/golden/sim_greedy_10min_seed1.json";
    if (const char* update = std::getenv("SLOPESIDE_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(golden) << r.dump(2) << "\n";
        GTEST_SKIP() << "rewrote " << golden;
    }
    std::ifstream in(golden);
    ASSERT_TRUE(in) << "no " << golden << "; create it with SLOPESIDE_UPDATE_GOLDEN=1";
    const Json expected = Json::parse(in);
    EXPECT_EQ(r["state_hash"], expected["state_hash"]);
    EXPECT_EQ(r.dump(2), expected.dump(2))
        << "the ten-minute game differs from " << golden
        << ".\nIf the change is intended, run SLOPESIDE_UPDATE_GOLDEN=1 ctest --preset dev -R SimCliTest.Golden";
}

}  // namespace

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Ten minutes of greedy play are recorded as a script; the script played back without the
// autoplayer, on the same content and seed from a new game, reaches the same state, and a
// recording of the replay is the same script.
TEST(SimCliTest, ARecordedRunReplaysToTheSameState) {
    testing_support::TempDir dir;
    const auto data = [&](const char* name) { return " --new --seed 3 --minutes 10 --data-dir " + (dir.path() / name).string(); };
    const fs::path script = dir.path() / "played.txt", again = dir.path() / "replayed.txt";
    const Json played = JsonSim(data("a") + " --record " + script.string());
    const std::string recorded = ReadFile(script);
    ASSERT_NE(recorded.find(" press "), std::string::npos) << "the player bought something";
    const Json replayed = JsonSim(data("b") + " --policy none --script " + script.string() + " --record " + again.string());
    EXPECT_EQ(replayed["state_hash"], played["state_hash"]);
    EXPECT_EQ(replayed["money"], played["money"]);
    EXPECT_EQ(ReadFile(again), recorded);
}

}  // namespace
