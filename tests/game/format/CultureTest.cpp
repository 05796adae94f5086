/*
 * These tests check how a culture is picked: from a locale name, from a loosely written culture
 * name, or from the environment. Results are compared by name, by separator and, for the invariant
 * culture, by object address. The selected culture and the locale variables are shared by the
 * whole process, so each test that changes them puts the old state back.
 */
#include "game/foundation/format/Culture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "FormatTestSupport.h"

namespace slopeside {
namespace {

TEST(Culture, LocaleNamesBecomeCultureNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de-DE"}, {"fr_FR@euro", "fr-FR"}, {"fr_FR.ISO-8859-15@euro", "fr-FR"},
        {"en_US", "en-US"},       {"C", ""},              {"POSIX", ""},
        {"C.UTF-8", ""},          {"", ""},
    };
    for (const auto& [locale, culture] : cases) EXPECT_EQ(Culture::LocaleToCultureName(locale), culture) << locale;
}

// Case and the choice of dash or underscore do not matter, so "de_de" finds de-DE. An unknown name
// does not keep the earlier selection: after en-US, "xx-YY" leaves the invariant culture current
// and logs one warning.
TEST(Culture, NamesMatchLooselyAndUnknownOnesFallBackWithAWarning) {
    const test::CultureScope restore("");
    test::LogCapture log;
    EXPECT_EQ(Culture::SetCurrent("de_de").name, "de-DE");
    EXPECT_EQ(Culture::SetCurrent("FR-fr").decimalSeparator, ",");
    EXPECT_EQ(&Culture::SetCurrent("Invariant"), &Culture::Invariant());
    EXPECT_EQ(Culture::SetCurrent("en-US").groupSeparator, ",");
    EXPECT_EQ(log.lines.size(), 0u);

    EXPECT_EQ(&Culture::SetCurrent("xx-YY"), &Culture::Invariant());
    EXPECT_EQ(&Culture::Current(), &Culture::Invariant());
    EXPECT_EQ(log.Count(eng::Log::Level::Warn), 1u);
}

// Sets the three locale variables for one test and puts the old values back.
class CultureEnvironment : public ::testing::Test {
protected:
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};

    void SetUp() override {
        for (size_t i = 0; i < 3; ++i) {
            const char* value = std::getenv(kVariables[i]);
            // An unset variable is kept apart from an empty one, so that TearDown can unset it
            // again instead of leaving an empty string behind.
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < 3; ++i) Set(kVariables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        Culture::SetCurrent(previous_);
    }
    static void Set(const char* variable, const char* value) {
        if (value) setenv(variable, value, 1);
        else unsetenv(variable);
    }
    std::string_view Selected(const char* lcAll, const char* lcNumeric, const char* lang) {
        Set("LC_ALL", lcAll);
        Set("LC_NUMERIC", lcNumeric);
        Set("LANG", lang);
        return Culture::UseEnvironment().name;
    }

private:
    std::optional<std::string> saved_[3];
    // Bound when the fixture is constructed, before SetUp and the test body, so it names the
    // culture that was current before the test changed anything.
    const CultureInfo& previous_ = Culture::Current();
};

// The search order is LC_ALL, LC_NUMERIC, LANG. An empty value counts as unset and passes the
// choice on, but "C" is a real choice: it ends the search with the invariant culture even though
// LANG names German.
TEST_F(CultureEnvironment, FirstSetVariableWins) {
    EXPECT_EQ(Selected("de_DE.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8"), "de-DE");
    EXPECT_EQ(Selected("", "fr_FR.UTF-8", "de_DE.UTF-8"), "fr-FR");
    EXPECT_EQ(Selected(nullptr, nullptr, "de_DE.UTF-8"), "de-DE");
    EXPECT_EQ(Selected("C", nullptr, "de_DE.UTF-8"), "");
    EXPECT_EQ(Selected(nullptr, nullptr, nullptr), "");
}

}  // namespace
}  // namespace slopeside
