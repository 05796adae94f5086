/*
 * Feeds script text to ParseScript and checks both outcomes: a list of commands with their fields,
 * or an error with a line number and a message. No game is started, so these tests cover the
 * syntax and not what the commands do.
 */
#include <gtest/gtest.h>

#include "game/ui/Script.h"

using slopeside::ParseScript;
using slopeside::ScriptCommand;

namespace {

TEST(ScriptParseTest, ReadsEveryCommand) {
    const auto p = ParseScript(
        "# a comment\n\n0 tap Automat\n0 press AutomatView/ProfitButton\n0.5 hold AutomatView/Plus 1.25\r\n"
        "1 key escape\n2 pause\n2 resume 600\n3 give money 1e3\n3 give diamonds 5\n4 print views\n4 print hud\n"
        "4 print wallet\n4 print view StatsView");
    ASSERT_FALSE(p.error) << p.error->line << ": " << p.error->message;
    ASSERT_EQ(p.commands.size(), 12u);
    EXPECT_EQ(p.commands[0].line, 3);
    EXPECT_EQ(p.commands[2].kind, ScriptCommand::Kind::Hold);
    EXPECT_EQ(p.commands[2].target, "AutomatView/Plus");
    // This line ends in a carriage return and a newline, and neither may spoil the number.
    EXPECT_DOUBLE_EQ(p.commands[2].amount, 1.25);
    EXPECT_DOUBLE_EQ(p.commands[6].amount, 1000.0);
    EXPECT_EQ(p.commands[11].name, "StatsView");
}

TEST(ScriptParseTest, FaultsNameTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"0 fly away", 1, "unknown command 'fly'"},
        {"x press A/B", 1, "not a time"},
        {"-1 press A/B", 1, "not a time"},
        {"nan press A/B", 1, "not a time"},
        {"0 press\n", 1, "usage: T press PATH"},
        {"0 press A/B C", 1, "usage"},
        {"1 tap A\n0 tap B", 2, "backwards"},
        {"0 hold A/B 0", 1, "positive"},
        {"0 key space", 1, "unknown key"},
        {"0 resume 5", 1, "resume without a pause"},
        {"0 pause\n1 pause", 2, "already paused"},
        {"0 give gold 5", 1, "neither money nor diamonds"},
        {"0 give money lots", 1, "not an amount"},
        {"0 print", 1, "usage"},
        {"0 print everything", 1, "unknown subject"},
        {"0 print view", 1, "usage"},
        {"\n\n# c\n7", 4, "without a command"},
    };
    for (const Case& c : cases) {
        const auto p = ParseScript(c.text);
        // Stops the test here, because the checks below read through the error.
        ASSERT_TRUE(p.error) << c.text;
        EXPECT_EQ(p.error->line, c.line) << c.text;
        // Compares a fragment, so the wording around it is free to change.
        EXPECT_NE(p.error->message.find(c.says), std::string::npos) << c.text << " → " << p.error->message;
    }
}

}  // namespace
