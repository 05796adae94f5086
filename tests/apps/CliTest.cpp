/*
 * Runs the command-line program as a child process and checks its printed output, its exit status
 * and the files it leaves behind. Tests that store something pass a TempDir with --data-dir, so
 * commands share state only where a test gives them the same folder, as when a save is imported,
 * played on and exported again. Tests that need altered content copy the content folder, edit the
 * copy as text and pass it with --content. Output is searched as plain text where the wording
 * matters and parsed as JSON where single values do.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "TestSupport.h"

namespace {

using testing_support::CommandResult;

using testing_support::RunCli;

// Each run gets an empty data directory of its own, because a second run on the first one's
// directory would start from its saved progress and could print something else.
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
        // The next search starts where this stage was found, which makes the list an order check.
        // EverythingLoaded also occurs inside PostEverythingLoaded, so if only the latter were
        // printed, the search for the former would stop four characters into it and the next
        // search would fail.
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
    // An unknown field in the first component of the setup scene, however the file is laid out.
    const std::string needle = R"("type": "GameController")";
    const size_t at = text.find(needle);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, needle.size(), R"("type": "GameController", "moneyy": 3)");
    // The unnamed stream is flushed and closed when this statement ends, so the command started
    // next reads the whole edited file.
    std::ofstream(scene) << text;
    const auto r = RunCli("run --seconds 1 --content " + (dir.path() / "content").string() + " --data-dir " +
                          (dir.path() / "data").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("scenes/Setup.json: /objects/0/components/0/moneyy: unknown field"), std::string::npos)
        << r.output;
}

}  // namespace

namespace {

// Keeps only the standard output, including its final newline, and drops the exit status; a
// failing command shows up as unexpected text in the caller's comparison.
std::string Shell(const std::string& cmd) { return testing_support::RunCommand(cmd).output; }

TEST(CliSaveTest, EncodeDecodeAndAnIndependentLegacyCipher) {
    const std::string cli = SLOPESIDE_CLI;
    EXPECT_EQ(Shell("printf abc | " + cli + " save encode"), "A2FiYw==\n");
    EXPECT_EQ(Shell("printf A2FiYw== | " + cli + " save decode"), "abc\n");
    const auto bad = RunCli("save decode < /dev/null");
    EXPECT_NE(bad.exitCode, 0);
    // GTEST_SKIP returns from the test here, so the checks above still count on machines without
    // openssl.
    if (std::system("command -v openssl > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl command to cross-check with";
    // The key and IV as configured, turned into hex for the openssl command.
    const std::string key = Shell("sed -n 's/.*\"legacyKey\": *\"\\([^\"]*\\)\".*/\\1/p' " +
                                  (testing_support::SourceDir() / "content/config/save.json").string() +
                                  " | base64 -d | od -An -tx1 | tr -d ' \\n'");
    const std::string iv = Shell("sed -n 's/.*\"legacyIv\": *\"\\([^\"]*\\)\".*/\\1/p' " +
                                 (testing_support::SourceDir() / "content/config/save.json").string() +
                                 " | base64 -d | od -An -tx1 | tr -d ' \\n'");
    // AES-256 takes a 32-byte key and a 16-byte IV, so the hex texts must have 64 and 32 digits. A
    // setting that sed did not find gives an empty text and stops the test here, before openssl is
    // called with it.
    ASSERT_EQ(key.size(), 64u);
    ASSERT_EQ(iv.size(), 32u);
    const std::string doc = R"({"FileName":"data","DataObjects":[{"Key":"k","Value":"Grüße"}]})";
    const std::string cipher =
        Shell("printf '%s' '" + doc + "' | openssl enc -aes-256-cbc -K " + key + " -iv " + iv + " -a -A");
    EXPECT_EQ(Shell("printf '%s' '" + cipher + "' | " + cli + " save decode --legacy"), doc + "\n");
}

TEST(CliSaveTest, ExportAndImportAStoredGame) {
    testing_support::TempDir dir;
    const std::string data = " --data-dir " + dir.path().string();
    ASSERT_EQ(RunCli("run --seconds 5" + data).exitCode, 0);
    const auto exported = RunCli("save export" + data);
    ASSERT_EQ(exported.exitCode, 0) << exported.output;
    EXPECT_NE(exported.output.find("\"gameControllerData\""), std::string::npos) << exported.output;

    // A broken document is refused and nothing stored changes.
    std::ofstream(dir.path() / "broken.json") << R"({"DataObjects": [{"Value": 1}]})";
    const auto refused = RunCli("save import " + (dir.path() / "broken.json").string() + data);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(RunCli("save export" + data).output, exported.output);

    std::ofstream(dir.path() / "doc.json")
        << R"({"FileName":"data","DataObjects":[{"Key":"gameControllerData","Value":{"Money":5000.0,"TotalEarnedMoney":5000.0,"Diamonds":3.0,"IsClaimedRateUsReward":false,"IsRateViewAvailable":true,"PlayTime":10.0}}]})";
    const auto imported = RunCli("save import " + (dir.path() / "doc.json").string() + data);
    ASSERT_EQ(imported.exitCode, 0) << imported.output;
    // Importing over an existing store must leave a backup file beside it; the run at the top of
    // the test is what creates the store.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "settings.json.bak"));
    EXPECT_NE(RunCli("save export" + data).output.find("5000.0"), std::string::npos);
}

}  // namespace

namespace {

// Money and clock keys carried from one `run` to the next on one data directory.
TEST(CliSaveTest, ProgressSurvivesRunsInBothStoreModes) {
    // The two modes must be switched in step: the flag in Loading.json decides where run keeps its
    // progress, while save import and save export are told with --file-store. If they disagreed,
    // the import would fill a store that run does not read.
    for (bool fileStore : {false, true}) {
        SCOPED_TRACE(fileStore ? "save file" : "settings store");
        testing_support::TempDir dir;
        const auto content = dir.path() / "content";
        std::filesystem::copy(testing_support::SourceDir() / "content", content, std::filesystem::copy_options::recursive);
        if (fileStore) {
            const auto scene = content / "scenes" / "Loading.json";
            std::ifstream in(scene);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            const std::string from = R"("useSettingsStore": true)";
            ASSERT_NE(text.find(from), std::string::npos);
            text.replace(text.find(from), from.size(), R"("useSettingsStore": false)");
            std::ofstream(scene) << text;
        }
        const std::string where = " --data-dir " + (dir.path() / "data").string() + " --content " + content.string();
        const std::string store = fileStore ? " --file-store" : "";
        std::ofstream(dir.path() / "doc.json")
            << R"({"FileName":"data","DataObjects":[{"Key":"gameControllerData","Value":{"Money":5000.25,"TotalEarnedMoney":9000.0,"Diamonds":12.0,"IsClaimedRateUsReward":true,"IsRateViewAvailable":false,"PlayTime":100.0}}]})";
        ASSERT_EQ(RunCli("save import " + (dir.path() / "doc.json").string() + where + store).exitCode, 0);
        ASSERT_EQ(RunCli("run --seconds 10" + where).exitCode, 0);
        ASSERT_EQ(RunCli("run --seconds 10" + where).exitCode, 0);
        const auto out = RunCli("save export" + where + store);
        ASSERT_EQ(out.exitCode, 0) << out.output;
        const auto doc = nlohmann::ordered_json::parse(out.output);
        // A key absent from the document yields a null value on lookup, and the typed get then
        // throws and fails the test.
        std::map<std::string, nlohmann::ordered_json> byKey;
        for (const auto& e : doc["DataObjects"]) byKey[e["Key"].get<std::string>()] = e["Value"];
        // The money carried over, plus what the clients paid meanwhile (clients restored
        // in their queues at the second launch may be served before it ends).
        const double money = byKey["gameControllerData"]["Money"].get<double>();
        EXPECT_GE(money, 5000.25);
        // Nothing is spent in these runs, so both counters must grow by the same amount: with 40
        // earned, Money is 5040.25 and TotalEarnedMoney 9040, a gain of 40 on each side.
        EXPECT_EQ(money - 5000.25, byKey["gameControllerData"]["TotalEarnedMoney"].get<double>() - 9000.0);
        EXPECT_EQ(byKey["gameControllerData"]["Diamonds"].get<double>(), 12.0);
        EXPECT_TRUE(byKey["gameControllerData"]["IsClaimedRateUsReward"].get<bool>());
        // Each ten-second run is expected to add about 8.45 seconds of play time, so the target is
        // 116.9 and anything from 116.4 to 117.4 passes.
        EXPECT_NEAR(byKey["gameControllerData"]["PlayTime"].get<double>(), 100.0 + 2 * 8.45, 0.5);
        EXPECT_EQ(byKey["currentDaySessionCount"].get<int>(), 2);
        EXPECT_FALSE(byKey["savedGameDateTime"].get<std::string>().empty());
        EXPECT_EQ(byKey["levelController"]["CurrentLevelDataIndex"].get<int>(), 0);
    }
}

}  // namespace

namespace {

// The same seed gives the same game: two fast-forwarded runs end in the same state.
TEST(CliSimTest, SameSeedSameStateAndEveryCoinPaid) {
    testing_support::TempDir a, b;
    // Without a player: the money comes from the services alone.
    const std::string args = "sim --minutes 5 --unlock-all --seed 4 --policy none --progress none --report json --data-dir ";
    const auto r1 = RunCli(args + a.path().string());
    const auto r2 = RunCli(args + b.path().string());
    ASSERT_EQ(r1.exitCode, 0) << r1.output;
    const auto j1 = nlohmann::ordered_json::parse(r1.output);
    const auto j2 = nlohmann::ordered_json::parse(r2.output);
    EXPECT_EQ(j1["state_hash"], j2["state_hash"]);
    EXPECT_GT(j1["clients"]["spawned"].get<long>(), 0);
    EXPECT_GT(j1["cars"]["arrived"].get<long>(), 0);
    double earned = 0.0;
    for (auto it = j1["services"].begin(); it != j1["services"].end(); ++it) earned += it.value()["earned"].get<double>();
    // Adding doubles in a different order can change the last bits, hence a comparison within four
    // units in the last place instead of exact equality.
    EXPECT_DOUBLE_EQ(j1["total_earned"].get<double>(), earned);
}

}  // namespace
