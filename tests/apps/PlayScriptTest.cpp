// The shipped play scripts, run by the command line as a player would play them.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace {

using testing_support::CommandResult;

CommandResult SimScript(const std::string& script, const std::string& extra = "") {
    testing_support::TempDir data;
    return testing_support::RunCommand(std::string(SLOPESIDE_CLI) + " sim --new --seed 1 --policy none --progress none --data-dir " +
                                       data.path().string() + " --script " +
                                       (testing_support::SourceDir() / script).string() + " " + extra + " 2>&1");
}

// The text printed by the script command at `time` ("[    1.00] print wallet"), up to the next
// print.
std::string Printed(const std::string& output, const std::string& header) {
    const size_t at = output.find(header);
    if (at == std::string::npos) return "";
    const size_t end = output.find("] print ", at + header.size());
    return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(PlayScriptTest, TwoPressesInOneFrameBuyOneLevelAndPressesWithoutMoneyChangeNothing) {
    const CommandResult r = SimScript("tests/scripts/automat-profit-twice.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // 15 given, the first level's 10 paid once; the view shows level 2 and the next price.
    const std::string wallet1 = Printed(r.output, "[    1.00] print wallet");
    EXPECT_NE(wallet1.find("money 5\n"), std::string::npos) << wallet1;
    const std::string view1 = Printed(r.output, "[    1.00] print view UpgradeSectionUniversalView");
    EXPECT_NE(view1.find("Value: text \"2\""), std::string::npos) << view1;
    EXPECT_NE(view1.find("Upgrade<br><size=100%><sprite=0> 11.2</size>"), std::string::npos) << view1;
    // 5 left for a price of 11.2: both presses do nothing.
    const std::string wallet2 = Printed(r.output, "[    2.00] print wallet");
    EXPECT_NE(wallet2.find("money 5\n"), std::string::npos) << wallet2;
    const std::string view2 = Printed(r.output, "[    2.00] print view UpgradeSectionUniversalView");
    EXPECT_NE(view2.find("Value: text \"2\""), std::string::npos) << view2;
    EXPECT_NE(view2.find("UpgradeButton: holdable button disabled"), std::string::npos) << view2;
}

// A new game played through the build panel and the upgrade panels alone (no money given):
// the recorded script buys every section up to the restaurant.
TEST(PlayScriptTest, ANewGameIsPlayedUpToTheRestaurantThroughThePanels) {
    const CommandResult r = SimScript("content/scripts/first-restaurant.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string hud = Printed(r.output, "print hud");
    EXPECT_NE(hud.find("money \"<size=100%><sprite=0> "), std::string::npos) << hud;
    EXPECT_NE(hud.find("diamonds \"<size=100%><sprite=1> 0</size>\""), std::string::npos) << hud;
    EXPECT_NE(hud.find("/min\""), std::string::npos) << hud;
    const std::string build = Printed(r.output, "print view BuildSectionView");
    for (const char* section : {"SkiRental", "Bar", "Shop", "Restaurant"}) {
        const std::string header = std::string(section) + ": row";
        const size_t row = build.find(header);
        ASSERT_NE(row, std::string::npos) << section << "\n" << build;
        const size_t next = build.find(": row", row + header.size());
        EXPECT_NE(build.substr(row, next - row).find("Bought: image"), std::string::npos)
            << section << " is not bought; if the simulation changed, record the script again with "
            << "tools/record-first-restaurant\n" << build;
    }
    // The report lists the script's purchases in the player's words: the autoplayer bought nothing.
    EXPECT_EQ(r.output.find("Bought: 0 purchases"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("buy Restaurant"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Snack Automat profit"), std::string::npos) << r.output;
}

}  // namespace
