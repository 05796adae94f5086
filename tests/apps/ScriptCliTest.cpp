/*
 * Runs the command line on small play scripts and checks its exit code and printed text.
 * WriteScript puts a script in a temporary folder, RunCli plays it, and the tests search the
 * output for exact fragments, so a change of wording or indentation there fails them. The last
 * test feeds validate a damaged copy of the content instead of a script.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestSupport.h"

namespace {

using testing_support::RunCli;

// The name play.txt is part of the expected fault messages ("play.txt:2: ..."). The stream is a
// temporary, closed at the end of its statement, so the text is on disk before a command reads it.
// A second call with the same folder replaces the script.
std::string WriteScript(const testing_support::TempDir& dir, const std::string& text) {
    const auto path = dir.path() / "play.txt";
    std::ofstream(path) << text;
    return path.string();
}

TEST(ScriptCliTest, PlaysCommandsAndPrintsTheInterface) {
    testing_support::TempDir dir;
    const std::string script = WriteScript(dir,
                                           "0 give money 250\n"
                                           "0 give diamonds 3\n"
                                           "0.5 print hud\n"
                                           "1 press TopView/StatsButton\n"
                                           "1 key escape\n"
                                           "2 pause\n"
                                           "2 resume 60\n"
                                           "2 print wallet\n"
                                           "2 print views\n");
    const auto r = RunCli("run --script " + script + " --data-dir " + (dir.path() / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("print hud\n  money \"<size=100%><sprite=0> 250</size>\"\n  diamonds \"<size=100%><sprite=1> 3</size>\""),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("/min\""), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("  money 250\n  diamonds 3\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("TopView [TopBar] hud\n    ResortsButton: button\n      Label: text \"Resorts\""), std::string::npos)
        << r.output;
    // The same script gives the same transcript.
    testing_support::TempDir other;
    // Same script path but a fresh data folder, so nothing the first run stored can alter the
    // second transcript.
    const auto again = RunCli("run --script " + script + " --data-dir " + (other.path() / "data").string());
    EXPECT_EQ(again.output, r.output);
}

TEST(ScriptCliTest, FaultsExitWithTwoAndTheLine) {
    testing_support::TempDir dir;
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"0 print hud\n0 jump\n", "play.txt:2: unknown command 'jump'"},
        {"0 print hud\n1 press TopView/NoSuchButton\n", "play.txt:2: no interface object at 'TopView/NoSuchButton'"},
        {"0 press TopView\n", "play.txt:1: 'TopView' is not a button"},
        {"0 tap Helipad\n", "play.txt:1: no tappable object 'Helipad' (known: Slalom, Office, ParkEntrance"},
        {"0 print view NoSuchView\n", "play.txt:1: print view: no view 'NoSuchView'"},
    };
    for (const Case& c : cases) {
        const std::string script = WriteScript(dir, c.text);
        // Both commands must report the same fault; the options inside the second string go before
        // --script.
        for (const char* command : {"run", "sim --policy none --progress none"}) {
            const auto r = RunCli(std::string(command) + " --script " + script + " --data-dir " + (dir.path() / "data").string());
            EXPECT_EQ(r.exitCode, 2) << command << ": " << c.text << r.output;
            EXPECT_NE(r.output.find(c.says), std::string::npos) << command << ": " << r.output;
        }
    }
}

}  // namespace

namespace {

TEST(LocaleCliTest, ValidateNamesATextWhoseTermIsMissing) {
    testing_support::TempDir dir;
    std::filesystem::copy(testing_support::SourceDir() / "content", dir.path() / "content",
                          std::filesystem::copy_options::recursive);
    const auto locale = dir.path() / "content" / "locale" / "en.json";
    std::ifstream in(locale);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The quotes make the search match the whole key, not a longer one containing it.
    const std::string needle = "\"HudStats\"";
    const size_t at = text.find(needle);
    // Replacing at npos would throw, so a renamed key stops the test here.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, needle.size(), "\"HudStatz\"");
    std::ofstream(locale) << text;
    const auto r = RunCli("validate --content " + (dir.path() / "content").string());
    EXPECT_NE(r.exitCode, 0) << r.output;
    // Two searches leave the object's index between them open, so reordering the scene does no
    // harm.
    EXPECT_NE(r.output.find("scenes/Setup.json: /objects/"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("/term: unknown locale term 'HudStats'"), std::string::npos) << r.output;
}

}  // namespace
