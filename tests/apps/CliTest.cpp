#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestSupport.h"

namespace {

struct CommandResult {
    int exitCode;
    std::string output;
};

// Runs the slopeside command with arguments; stdout and stderr together.
CommandResult RunCli(const std::string& args) {
    const std::string cmd = std::string(SLOPESIDE_CLI) + " " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CliTest, RunPrintsTheLaunchStagesReproducibly) {
    testing_support::TempDir data1, data2;
    const auto a = RunCli("run --seconds 30 --seed 7 --data-dir " + data1.path().string());
    const auto b = RunCli("run --seconds 30 --seed 7 --data-dir " + data2.path().string());
    ASSERT_EQ(a.exitCode, 0) << a.output;
    EXPECT_EQ(a.output, b.output);
    const char* stages[] = {"loading scene open", "GameDataLoaded", "RequestLoadSetupScene", "setup scene loaded",
                            "level scene loaded", "LevelSceneLoaded", "EverythingLoaded", "PostEverythingLoaded", "quit"};
    size_t pos = 0;
    for (const char* s : stages) {
        const size_t at = a.output.find(s, pos);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << s << "\n" << a.output;
        pos = at;
    }
    EXPECT_NE(a.output.find("[   30.000] quit"), std::string::npos) << a.output;
}

TEST(CliTest, BrokenContentExitsWithTwoNamingFileAndPointer) {
    testing_support::TempDir dir;
    std::filesystem::copy(testing_support::SourceDir() / "content", dir.path() / "content",
                          std::filesystem::copy_options::recursive);
    const auto scene = dir.path() / "content" / "scenes" / "Setup.json";
    std::ifstream in(scene);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string needle = R"({ "type": "GameController" })";
    const size_t at = text.find(needle);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, needle.size(), R"({ "type": "GameController", "moneyy": 3 })");
    std::ofstream(scene) << text;
    const auto r = RunCli("run --seconds 1 --content " + (dir.path() / "content").string() + " --data-dir " +
                          (dir.path() / "data").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("scenes/Setup.json: /objects/0/components/0/moneyy: unknown field"), std::string::npos)
        << r.output;
}

}  // namespace
