/*
 * These tests fix the exact text that players see for large numbers, money, diamonds, percentages
 * and values with units. Amounts below a million are written out with group separators, and larger
 * ones are scaled by powers of a thousand and given a suffix or a full name. The labels wrap that
 * text in size and sprite tags. Expected strings depend on the current culture, so each block
 * selects one through a CultureScope first.
 */
#include "game/foundation/format/Extensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "FormatTestSupport.h"
#include "game/foundation/format/NumberUtil.h"

namespace slopeside {
namespace {

using test::CultureScope;

TEST(ExtensionsToGoodString, SuffixScaleInTheInvariantCulture) {
    const CultureScope invariant("");
    const double inf = std::numeric_limits<double>::infinity();
    // From a million up, decimals are cut, yet 1,150,000 must not drop to 1.14M through binary
    // error. 999,999.5 is still below a million, so it is rounded with grouping and never reaches
    // "1M". Past the table the last suffix stays while scaling goes on in steps of a thousand:
    // 1e126 and 1e129 read the same, and 1.5e200 is divided by 1e198 to give 150.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {0.5, "0.5"},
        {999.0, "999"},
        {1234.5, "1,235"},
        {100000.0, "100,000"},
        {999999.0, "999,999"},
        {999999.5, "1,000,000"},
        {1e6, "1M"},
        {1239000.0, "1.23M"},
        {1999999.0, "1.99M"},  // cut, not rounded
        {1150000.0, "1.15M"},  // 1.15e6 / 1e6 x 100 is 114.99... in binary
        {25.5e9, "25.5B"},
        {999.999e12, "999.99T"},
        {1e15, "1q"},
        {1e18, "1Q"},
        {1e120, "1Nt"},
        {1e126, "1Jillion"},  // the table's own last entry
        {1e129, "1Jillion"},  // past the table
        {1.5e200, "150Jillion"},
        {std::numeric_limits<double>::max(), "179.76Jillion"},
        // No power of ten to scale by: the plain two-decimal form.
        {-1234567.891, "-1234567.89"},
        {-0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const auto& [num, expected] : cases) EXPECT_EQ(Extensions::ToGoodString(num), expected) << num;
}

TEST(ExtensionsToGoodString, EveryPowerOfAThousandTakesItsOwnSuffix) {
    const CultureScope invariant("");
    for (size_t i = 0; i < Extensions::suffixes.size(); ++i) {
        // Powers of ten above 10^22 have no exact double, so this also checks that a value a hair
        // off its power still shows "1" and not 999.99 of the suffix before.
        const double num = std::pow(10.0, 3.0 * static_cast<double>(i + 1));
        // Entry 0 stands for thousands, which are written out in full, so its suffix does not
        // appear in the output.
        const std::string expected = i == 0 ? "1,000" : "1" + std::string(Extensions::suffixes[i]);
        EXPECT_EQ(Extensions::ToGoodString(num), expected) << "10^" << 3 * (i + 1);
        if (i > 0) {
            EXPECT_EQ(Extensions::ToGoodString(num, true),
                      "1 <size=80%>" + std::string(Extensions::suffixNames[i]) + "</size>")
                << "10^" << 3 * (i + 1);
        }
        // Just below the power the previous suffix still applies.
        if (i > 1) {
            // Starts at the third entry, because just below a million the text is a grouped number
            // without a suffix. For 10^9 the value is 999,000,000 and must read as 999 with the
            // suffix of 10^6.
            EXPECT_EQ(Extensions::ToGoodString(num * 0.999),
                      "999" + std::string(Extensions::suffixes[i - 1]))
                << "0.999 x 10^" << 3 * (i + 1);
        }
    }
}

TEST(ExtensionsToGoodString, FullNamesAndCultures) {
    {
        const CultureScope invariant("");
        EXPECT_EQ(Extensions::ToGoodString(25.5e9, true), "25.5 <size=80%>Billion</size>");
        EXPECT_EQ(Extensions::ToGoodString(1e129, true), "1 <size=80%>Jillion</size>");
        EXPECT_EQ(Extensions::ToGoodString(1500, false), "1,500");
        EXPECT_EQ(Extensions::ToGoodString(2.5f), "2.5");
    }
    {
        const CultureScope german("de-DE");
        EXPECT_EQ(Extensions::ToGoodString(0.5), "0,5");
        EXPECT_EQ(Extensions::ToGoodString(1234.5), "1.235");
        // The culture changes the separators only; suffixes and full names are the same in all
        // three cultures used here.
        EXPECT_EQ(Extensions::ToGoodString(1239000.0), "1,23M");
        EXPECT_EQ(Extensions::ToGoodString(std::numeric_limits<double>::infinity()), "\xE2\x88\x9E");
    }
    {
        const CultureScope french("fr-FR");
        // The separator is joined on as its own string. Written inside one literal, the digits 456
        // would be read as part of the preceding hex escape.
        EXPECT_EQ(Extensions::ToGoodString(123456), std::string("123") + test::kNnbsp + "456");
        EXPECT_EQ(Extensions::ToGoodString(25.5e9, true), "25,5 <size=80%>Billion</size>");
    }
}

TEST(ExtensionsIconLabels, MoneyAndDiamonds) {
    {
        const CultureScope invariant("");
        EXPECT_EQ(Extensions::ToMoneyString(1500000.0, 0.85f, false), "<size=85%><sprite=0> 1.5M</size>");
        // The full name brings its own size tag, so the two tags nest and must close in order,
        // inner first.
        EXPECT_EQ(Extensions::ToMoneyString(1500000.0, 1.0f, true),
                  "<size=100%><sprite=0> 1.5 <size=80%>Million</size></size>");
        // Below a thousand the second decimal is rounded, not cut as it is with a suffix, so
        // 12.345 gives 12.35.
        EXPECT_EQ(Extensions::ToMoneyString(12.345, 0.7f, false), "<size=70%><sprite=0> 12.35</size>");
        EXPECT_EQ(Extensions::ToDiamondString(42, 1.0f), "<size=100%><sprite=1> 42</size>");
        EXPECT_EQ(Extensions::ToDiamondString(2.5e9, 1.25f), "<size=125%><sprite=1> 2.5B</size>");
    }
    {
        // The size takes the culture's decimal separator too.
        const CultureScope german("de-DE");
        EXPECT_EQ(Extensions::ToMoneyString(1234.0, 0.855f, false), "<size=85,5%><sprite=0> 1.234</size>");
    }
}

TEST(ExtensionsPercentAndSuffixLabels, WholePercentsAndUnits) {
    const CultureScope invariant("");
    EXPECT_EQ(Extensions::ToPercentString(1.25f, true), "25%");
    EXPECT_EQ(Extensions::ToPercentString(1.0f, true), "0%");
    EXPECT_EQ(Extensions::ToPercentString(0.5f, false), "50%");
    EXPECT_EQ(Extensions::ToPercentString(0.125f, false), "13%");
    EXPECT_EQ(Extensions::ToPercentString(0.9f, true), "-10%");
    // 1.15f is slightly less than 1.15, so the change comes to about 14.999998 percent; cutting
    // instead of rounding would show 14%.
    EXPECT_EQ(Extensions::ToPercentString(1.15f, true), "15%");

    EXPECT_EQ(NumberUtil::GetValueWithSuffix(12.4f, DisplayType::Seconds), "12s");
    // The display type adds a unit but converts nothing: 90 stays 90 and is not turned into hours.
    EXPECT_EQ(NumberUtil::GetValueWithSuffix(90.0f, DisplayType::Minutes), "90min");
    EXPECT_EQ(NumberUtil::GetValueWithSuffix(0.3f, DisplayType::Percentage), "30%");
    EXPECT_EQ(NumberUtil::GetValueWithSuffix(1500.0f, DisplayType::Default), "1,500");
    // A display type cast from 7 gets the suffix form with no unit, so an unexpected number still
    // produces readable text.
    EXPECT_EQ(NumberUtil::GetValueWithSuffix(2.5e6f, static_cast<DisplayType>(7)), "2.5M");
}

}  // namespace
}  // namespace slopeside
