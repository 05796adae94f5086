// Hostile input through the command line: damaged content, save documents, option values and
// output paths. Every case is refused with a clear message and exit status 2, and nothing the
// player has stored changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing_support::CommandResult;

using testing_support::RunCli;

// The ordered JSON type keeps the keys in file order, so an edited file differs from its source
// only in the edit and the layout. A file that cannot be opened reads as empty text, on which
// parse throws and fails the test.
Json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return Json::parse(in);
}
// Replaces the whole file; the unnamed stream closes at the end of the statement, so a command run
// afterwards sees all of it.
void WriteJson(const fs::path& p, const Json& j) { std::ofstream(p) << j.dump(1); }

// A copy of the shipped content with one file edited.
struct ContentCase {
    const char* what;
    // Receives the root of a private content copy and may damage any file below it.
    std::function<void(const fs::path&)> edit;
    std::string expected;  // "file: /pointer: what" (its start)
};

void EditJson(const fs::path& file, const std::function<void(Json&)>& f) {
    Json j = ReadJson(file);
    f(j);
    WriteJson(file, j);
}

TEST(HostileContentTest, ValidateRefusesUnplayableContentNamingFileAndPointer) {
    // Appending puts the new instance last. Car_1.json has three children of its own, so the added
    // one is /children/3 in the expected message.
    const auto addChild = [](const fs::path& dir, const char* tmpl, const char* instance) {
        EditJson(dir / "templates" / tmpl, [&](Json& j) { j["children"].push_back(Json{{"instance", instance}}); });
    };
    const ContentCase cases[] = {
        {"a template instancing itself", [&](const fs::path& d) { addChild(d, "cars/Car_1.json", "cars/Car_1"); },
         "templates/cars/Car_1.json: /children/3/instance: template 'cars/Car_1' instances itself: cars/Car_1 -> cars/Car_1"},
        {"two templates instancing each other",
         [&](const fs::path& d) {
             // Neither edit makes a loop by itself; the two together do, so the check has to
             // follow instances across files instead of comparing a template with itself.
             addChild(d, "cars/Car_1.json", "cars/Car_2");
             addChild(d, "cars/Car_2.json", "cars/Car_1");
         },
         "instances itself: cars/Car_1 -> cars/Car_2 -> cars/Car_1"},
        {"a scene listed twice", [](const fs::path& d) { EditJson(d / "build.json", [](Json& j) { j["scenes"].push_back("Setup"); }); },
         "build.json: /scenes/6: scene 'Setup' is listed twice"},
        {"scenes loading each other",
         [](const fs::path& d) {
             // Loading already leads to Setup, so a loader in Setup that points back closes the
             // loop. The component is given the id scene.loading, while the message is expected to
             // show the scene's name, Loading.
             EditJson(d / "scenes/Setup.json", [](Json& j) {
                 j["objects"][0]["components"].push_back(Json{{"type", "SetupSceneLoader"}, {"sceneToLoad", "scene.loading"}});
             });
         },
         "/sceneToLoad: the scenes load each other in a loop: Loading -> Setup -> Loading"},
        {"the setup scene missing from the build",
         [](const fs::path& d) { EditJson(d / "build.json", [](Json& j) { j["scenes"].erase(1); }); },
         "scenes/Loading.json: /objects/1/children/0/components/1/sceneToLoad: SetupSceneLoader names the scene 'Setup'"},
        {"a resort's scene missing", [](const fs::path& d) { EditJson(d / "build.json", [](Json& j) { j["scenes"].erase(5); }); },
         "build.json: /scenes: resort 3 needs the scene 'Level_3'"},
        {"no scenes at all", [](const fs::path& d) { WriteJson(d / "build.json", Json{{"scenes", Json::array()}}); },
         "build.json: /scenes: the build has no scenes"},
        {"an empty resort list", [](const fs::path& d) { EditJson(d / "data/levels.json", [](Json& j) { j[3]["levelsData"] = Json::array(); }); },
         "data/levels.json: /3/levelsData: the resort list is empty"},
        {"no client templates", [](const fs::path& d) { EditJson(d / "data/clients.json", [](Json& j) { j[0]["clientTemplates"] = Json::array(); }); },
         "data/clients.json: /0/clientTemplates: there are no client templates"},
        {"clients that do not move", [](const fs::path& d) { EditJson(d / "data/clients.json", [](Json& j) { j[0]["clientSpeed"] = 0; }); },
         "data/clients.json: /0/clientSpeed: the client speed must be greater than 0"},
        {"a negative resort price", [](const fs::path& d) { EditJson(d / "data/levels.json", [](Json& j) { j[1]["upgradePrice"] = -5; }); },
         "data/levels.json: /1/upgradePrice: must not be negative"},
        {"an absurd multiplier",
         [](const fs::path& d) { EditJson(d / "data/levels.json", [](Json& j) { j[0]["profitBonusMultiplier"] = 1e9; }); },
         "data/levels.json: /0/profitBonusMultiplier: a multiplier of 1000000000.0 is out of range [0, 1000]"},
        {"a curve whose costs overflow",
         [](const fs::path& d) {
             EditJson(d / "data/economy/resort1.json", [](Json& j) {
                 for (Json& a : j)
                     if (a.contains("baseProfitUpgradeCost")) {
                         // A double ends near 1.8e308, so a base cost of 1e300 leaves only about
                         // eight powers of ten before the growing cost becomes infinite. Both
                         // numbers are finite, so the file is still valid JSON and the problem
                         // appears only when the curve is worked out.
                         a["baseProfitUpgradeCost"] = 1e300;
                         a["profitUpgradeCostMultiplier"] = 900;
                         break;
                     }
             });
         },
         "costs inf at level"},
        {"a data file nested too deep",
         [](const fs::path& d) { std::ofstream(d / "data/settings.json") << std::string(5000, '[') << std::string(5000, ']'); },
         "data/settings.json: /: is nested deeper than 256 levels"},
        {"a scene outside the build nested too deep",
         [](const fs::path& d) { std::ofstream(d / "scenes/Unused.json") << std::string(100000, '[') << std::string(100000, ']'); },
         "scenes/Unused.json: /: is nested deeper than 256 levels"},
        {"a locale nested too deep",
         [](const fs::path& d) { std::ofstream(d / "locale/en.json") << std::string(100000, '{') << std::string(100000, '}'); },
         "locale/en.json: /: is nested deeper than 256 levels"},
    };
    // Each case starts from a new copy, so its edit cannot combine with an earlier one and the
    // expected message is due to that edit alone. The checks in the loop do not abort, so one
    // failing case leaves the rest to run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const fs::path content = dir.path() / "content";
        fs::copy(testing_support::SourceDir() / "content", content, fs::copy_options::recursive);
        c.edit(content);
        const auto r = RunCli("validate --content " + content.string());
        EXPECT_EQ(r.exitCode, 2) << r.output;
        // The expected text may match anywhere in the output, so a case can give the file and
        // pointer or just the telling part of the message, as the two looping templates do.
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    }
}

TEST(HostileContentTest, RunAndSimExitTwoOnUnplayableContent) {
    testing_support::TempDir dir;
    const fs::path content = dir.path() / "content";
    fs::copy(testing_support::SourceDir() / "content", content, fs::copy_options::recursive);
    // The same damage as in the validate case with an empty resort list: here the commands that
    // play must stop on it as well, not just the command that checks.
    EditJson(content / "data/levels.json", [](Json& j) { j[3]["levelsData"] = Json::array(); });
    const std::string where = " --content " + content.string() + " --data-dir " + (dir.path() / "data").string();
    for (const char* command : {"run --seconds 1", "sim --minutes 1"}) {
        const auto r = RunCli(command + where);
        EXPECT_EQ(r.exitCode, 2) << command << "\n" << r.output;
        EXPECT_NE(r.output.find("the resort list is empty"), std::string::npos) << r.output;
    }
}

TEST(HostileCommandLineTest, OutOfRangeNumbersAreRefused) {
    testing_support::TempDir dir;
    const std::string data = " --data-dir " + dir.path().string();
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"sim --minutes nan", "--minutes: 'nan' is not a finite number"},
        {"sim --minutes inf", "--minutes: 'inf' is not a finite number"},
        {"sim --minutes -1", "--minutes: -1 is out of range"},
        {"sim --minutes 1e9", "--minutes: 1e9 is out of range"},
        {"sim --minutes 5x", "--minutes: '5x' is not a number"},
        {"run --seconds -inf", "--seconds: '-inf' is not a finite number"},
        {"run --seconds 1e300", "--seconds: 1e300 is out of range"},
        {"sim --speed 0", "--speed: 0 is out of range [0.1, 10000]"},
        {"sim --speed 0.001", "--speed: 0.001 is out of range"},
        {"sim --speed nan", "--speed: 'nan' is not a finite number"},
        {"sim --speed 1e9", "--speed: 1e9 is out of range"},
        {"sim --seed -1", "--seed: '-1' is not a whole number"},
        {"sim --seed 1.5", "--seed: '1.5' is not a whole number"},
        {"run --seed 18446744073709551616", "--seed: 18446744073709551616 is out of range"},
    };
    // The cases separate text that is not a number, such as 5x, from nan and inf, which are
    // recognised but not finite, and from finite values outside the limits. A seed of -1 counts as
    // not a whole number, while -1 minutes is out of range. The last seed is 2 to the power 64,
    // one more than an unsigned 64-bit integer holds.
    for (const auto& c : cases) {
        const auto r = RunCli(c.args + data);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "settings.json")) << "nothing was played";
}

TEST(HostileCommandLineTest, AnUnusableDataDirectoryIsRefusedAtStart) {
    testing_support::TempDir dir;
    std::ofstream(dir.path() / "a-file") << "not a directory";
    const std::string bad = (dir.path() / "a-file").string();
    // No directory can be created below a regular file, so this differs from the other path, which
    // exists but is of the wrong kind.
    const std::string below = (dir.path() / "a-file" / "below").string();
    for (const std::string& args : {"run --seconds 1 --data-dir " + bad, "sim --minutes 1 --data-dir " + bad,
                                    "run --seconds 1 --data-dir " + below, "save export --data-dir " + bad}) {
        const auto r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.output;
        EXPECT_NE(r.output.find("unusable data directory"), std::string::npos) << r.output;
    }
}

// A played game's data directory and its exported save.
class HostileSaveTest : public ::testing::Test {
protected:
    // Runs before each test on that test's own directory. A short run makes the store, and its
    // export is kept as the reference for later comparisons. If an assertion fails here,
    // GoogleTest does not run the test body.
    void SetUp() override {
        ASSERT_EQ(RunCli("run --seconds 3" + data).exitCode, 0);
        const auto e = RunCli("save export" + data);
        ASSERT_EQ(e.exitCode, 0) << e.output;
        exported = e.output;
    }
    std::string Export() { return RunCli("save export" + data).output; }
    testing_support::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string data = " --data-dir " + dir.path().string();
    std::string exported;
};

TEST_F(HostileSaveTest, ImportRefusesUnplayableDocumentsAndReportsClampedValues) {
    const Json doc = Json::parse(exported);
    // The exported document with one record's value replaced.
    const auto with = [&](const std::string& key, const Json& value) {
        // Works on a copy so that doc stays as exported for the next case. An entry whose Key
        // matches gets the new value and the other records are left alone, so a refusal can be
        // traced to that one record.
        Json d = doc;
        for (Json& e : d["DataObjects"])
            if (e["Key"] == key) e["Value"] = value;
        return d.dump();
    };
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } refused[] = {
        {"not JSON", "{\"DataObjects\": [", "refused: the save is not valid JSON"},
        {"nested too deep", "{\"DataObjects\": " + std::string(1000, '[') + std::string(1000, ']') + "}", "nested deeper than 256"},
        {"an entry without a key", R"({"DataObjects":[{"Value":1}]})", "has no text Key"},
        {"a resort that does not exist", with("levelController", Json{{"CurrentLevelDataIndex", 99}}),
         "refused record 'levelController': resort index 99 is not in the resort list"},
        {"money as text", with("gameControllerData", Json{{"Money", "lots"}}), "refused record 'gameControllerData'"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir.path() / "doc.json") << c.text;
        const auto r = RunCli("save import " + (dir.path() / "doc.json").string() + data);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // Compares the full export, so a document that was partly applied before its bad record
        // was found would show up.
        EXPECT_EQ(Export(), exported) << "nothing stored";
    }

    std::ofstream(dir.path() / "doc.json") << with("parkingControllerData", Json{{"Level", 1e300}, {"AdvertisingLevel", -7}});
    const auto r = RunCli("save import " + (dir.path() / "doc.json").string() + data);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // 1e300 is first cut to 2147483647, the largest 32-bit signed integer, and then to the top of
    // the range, 10; the message shows the middle value, not the one in the document.
    EXPECT_NE(r.output.find("clamped parking Level: 2147483647 is out of range [1, 10]; read as 10"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("clamped parking AdvertisingLevel: -7 is out of range [1, 100]; read as 1"), std::string::npos) << r.output;
    EXPECT_NE(Export(), exported) << "stored as given; the game reads it clamped";
}

TEST_F(HostileSaveTest, ExportWritesOnlyToRegularFilesThroughLinks) {
    const fs::path fifo = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir.path() / "folder");
    // An ordinary open of a pipe for writing waits until something reads from it, so the command
    // has to look at the file type first or this loop would hang.
    for (const fs::path& out : {fifo, dir.path() / "folder", fs::path("/dev/null")}) {
        const auto r = RunCli("save export --out " + out.string() + data);
        EXPECT_EQ(r.exitCode, 2) << out << "\n" << r.output;
        EXPECT_NE(r.output.find("is not a regular file"), std::string::npos) << r.output;
    }
    EXPECT_TRUE(fs::is_fifo(fifo) && fs::is_empty(dir.path() / "folder"));

    // A link is followed: its target gets the save, the link stays a link.
    fs::create_directories(dir.path() / "real");
    std::ofstream(dir.path() / "real" / "save.json") << "old";
    // The target is relative, so it is resolved from the folder holding the link, not from the
    // working directory.
    fs::create_symlink("real/save.json", dir.path() / "link.json");
    const auto r = RunCli("save export --out " + (dir.path() / "link.json").string() + data);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Writing a new file and renaming it over link.json would replace the link itself and fail
    // here.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.json"));
    std::ifstream in(dir.path() / "real" / "save.json");
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, exported);
}

}  // namespace
