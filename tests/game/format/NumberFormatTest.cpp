/*
 * These tests check the number formatter directly, through tables of value, pattern, culture and
 * expected text. They cover the pattern forms, the separators and symbols of each culture, the
 * different rounding of floats and doubles, and the shortest text for a float. Most cases pass the
 * culture explicitly, and the last test covers the default, which is whatever culture is current.
 */
#include "game/foundation/format/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FormatTestSupport.h"

namespace slopeside {
namespace {

using test::kNnbsp;

// A name that is not found is reported and replaced by the invariant culture, so a typing error in
// a table shows up as a failure and not as a null dereference. The empty name finds the invariant
// culture.
const CultureInfo& Named(const char* name) {
    const CultureInfo* culture = Culture::Find(name);
    EXPECT_NE(culture, nullptr) << name;
    return culture ? *culture : Culture::Invariant();
}

struct PatternCase {
    double value;
    NumberPattern pattern;
    // Repeats the pattern as text for the failure message only; the formatter is given the pattern
    // field.
    const char* patternText;
    const char* culture;
    // An owning string, because the French results are put together at run time from the group
    // separator.
    std::string expected;
};

TEST(NumberFormat, DoublePatternsPerCulture) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string nnbsp = kNnbsp;
    // Decimals are rounded on the 15-digit form: 1.005 is stored slightly below that value, but 15
    // digits read 1.00500000000000, so it becomes 1.01. A carry may reach the whole part, as when
    // 0.96 gives "1.0". Zeros in a pattern set a least width and never cut, so 123 with "00" stays
    // 123. A negative value that rounds to zero loses its sign: -0.001 gives "0", while -0.5 with
    // "0" gives "-1".
    const PatternCase cases[] = {
        // Up to two decimals, trailing zeros dropped, half away from zero on the 15-digit form.
        {0.0, "0.##", "0.##", "", "0"},
        {0.5, "0.##", "0.##", "", "0.5"},
        {0.5, "0.##", "0.##", "de-DE", "0,5"},
        {0.5, "0.##", "0.##", "fr-FR", "0,5"},
        {12.3456, "0.##", "0.##", "en-US", "12.35"},
        {1.999, "0.##", "0.##", "", "2"},
        {1.005, "0.##", "0.##", "", "1.01"},
        {2.675, "0.##", "0.##", "", "2.68"},
        {0.005, "0.##", "0.##", "", "0.01"},
        {0.004, "0.##", "0.##", "", "0"},
        {99.995, "0.##", "0.##", "", "100"},
        {1234567.891, "0.##", "0.##", "", "1234567.89"},
        {-2.5, "0.##", "0.##", "de-DE", "-2,5"},
        {-0.001, "0.##", "0.##", "", "0"},
        {-0.0, "0.##", "0.##", "", "0"},
        {1e-300, "0.##", "0.##", "", "0"},
        // Group separators, no decimals.
        {1234.5, "n0", "n0", "", "1,235"},
        {1234.5, "n0", "n0", "en-US", "1,235"},
        {1234.5, "n0", "n0", "de-DE", "1.235"},
        {1234.5, "n0", "n0", "fr-FR", "1" + nnbsp + "235"},
        {999999.5, "n0", "n0", "", "1,000,000"},
        {100000.0, "n0", "n0", "", "100,000"},
        {999.0, "n0", "n0", "", "999"},
        {0.4, "n0", "n0", "", "0"},
        {-1234567.0, "n0", "n0", "de-DE", "-1.234.567"},
        {1e20, "n0", "n0", "", "100,000,000,000,000,000,000"},
        // Whole numbers and padding.
        {2.5, "0", "0", "", "3"},
        {0.49, "0", "0", "", "0"},
        {-0.5, "0", "0", "", "-1"},
        {5.0, "00", "00", "", "05"},
        {123.0, "00", "00", "", "123"},
        {7.0, "000", "000", "", "007"},
        {0.05, "0.0", "0.0", "", "0.1"},
        {3.0, "0.0", "0.0", "fr-FR", "3,0"},
        {0.96, "0.0", "0.0", "", "1.0"},
        // Fixed decimals.
        {5.25, "F2", "F2", "", "5.25"},
        {3.0, "F2", "F2", "de-DE", "3,00"},
        {0.125, "F2", "F2", "", "0.13"},
        {1234.5, "F2", "F2", "", "1234.50"},
        // Non-finite values take the culture's symbols whatever the pattern.
        {nan, "0.##", "0.##", "", "NaN"},
        {inf, "n0", "n0", "", "Infinity"},
        {-inf, "0.##", "0.##", "", "-Infinity"},
        {inf, "0.##", "0.##", "de-DE", "\xE2\x88\x9E"},
        {-inf, "F2", "F2", "fr-FR", "-\xE2\x88\x9E"},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(NumberFormat::Format(c.value, c.pattern, Named(c.culture)), c.expected)
            << c.value << " \"" << c.patternText << "\" in \"" << c.culture << "\"";
}

TEST(NumberFormat, FloatsRoundOnSevenDigitsAndDoublesOnFifteen) {
    // 2.675f is 2.67499995...: seven digits read 2.675000, fifteen read 2.67499995231628.
    EXPECT_EQ(NumberFormat::Format(2.675f, "0.##", Culture::Invariant()), "2.68");
    // The cast keeps the value exactly but selects the double form, whose 15 digits show that it
    // lies below 2.675, so it rounds down. Widening a float before formatting can therefore change
    // the visible text.
    EXPECT_EQ(NumberFormat::Format(static_cast<double>(2.675f), "0.##", Culture::Invariant()), "2.67");
    EXPECT_EQ(NumberFormat::Format(12.5f, "0", Culture::Invariant()), "13");
    // An integer argument works as well, and the pattern pads it to three digits.
    EXPECT_EQ(NumberFormat::Format(42, "000", Culture::Invariant()), "042");
}

// The shortest form uses only as many digits as are needed to tell the float from its neighbours.
// 123456789.0f is stored as 123456792, for which eight digits are enough, and a zero fills the
// last place: 123456790. The exponent form appears at 1e9 and at 1e-5, with at least two exponent
// digits, while 0.0001 is still written out. The product 0.85f * 100.0f rounds to exactly 85,
// which keeps size labels free of stray decimals.
TEST(NumberFormat, ShortestFloatForm) {
    struct Case {
        float value;
        const char* culture;
        const char* expected;
    };
    const Case cases[] = {
        {85.0f, "", "85"},
        {1.5f, "", "1.5"},
        {1.5f, "de-DE", "1,5"},
        {0.1f, "", "0.1"},
        {100.0f, "", "100"},
        {0.85f * 100.0f, "", "85"},
        {-2.25f, "fr-FR", "-2,25"},
        {123456789.0f, "", "123456790"},
        {1e9f, "", "1E+09"},
        {1e10f, "", "1E+10"},
        {0.0001f, "", "0.0001"},
        {1e-5f, "", "1E-05"},
        {1.25e-5f, "de-DE", "1,25E-05"},
        {-0.0f, "", "0"},
        {std::numeric_limits<float>::quiet_NaN(), "", "NaN"},
        {std::numeric_limits<float>::infinity(), "en-US", "\xE2\x88\x9E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormat::ToShortestString(c.value, Named(c.culture)), c.expected)
            << c.value << " in \"" << c.culture << "\"";
}

// Neither call names a culture, so both must follow the scope: German uses a point for groups and
// a comma for decimals. Elsewhere in these tests the culture is passed in, so only this test would
// notice a wrong default.
TEST(NumberFormat, FormatsInTheCurrentCultureByDefault) {
    const test::CultureScope german("de-DE");
    EXPECT_EQ(NumberFormat::Format(1234.5, "n0"), "1.235");
    EXPECT_EQ(NumberFormat::ToShortestString(0.5f), "0,5");
}

}  // namespace
}  // namespace slopeside
