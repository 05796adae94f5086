#pragma once
#include <array>
#include <string>
#include <string_view>

namespace slopeside {

// The amount labels. Amounts of idle games grow without bound, so every amount shown passes
// through ToGoodString's suffix scale (1.5M, 3.02B ...). Numbers use the current culture.
class Extensions {
public:
    // Entry i stands for 10^(3(i+1)); the last two short entries are equal.
    static constexpr std::array<std::string_view, 42> suffixes{
        "k", "M", "B", "T", "q", "Q", "s", "S", "o", "N",
        "d", "U", "D", "Td", "qd", "Qd", "sd", "Sd", "Od", "Nd",
        "V", "Uv", "Dv", "Tv", "qv", "Qv", "sv", "Sv", "Ov", "Nv",
        "Tg", "Ut", "Dt", "Tt", "qt", "Qt", "st", "St", "Ot", "Nt",
        "Jillion", "Jillion"};
    static constexpr std::array<std::string_view, 42> suffixNames{
        "Thousand", "Million", "Billion", "Trillion",
        "quadrillion", "Quintillion", "sextillion", "Septillion",
        "octillion", "Nonillion", "decillion", "Undecillion",
        "Duodecillion", "Tredecillion", "Quattuordecillion", "Quindecillion",
        "Sexdecillion", "Septendecillion", "Octodecillion", "Novemdecillion",
        "Vigintillion", "Unvigintillion", "Duovigintillion", "Trevigintillion",
        "Quattuorvigintillion", "Quinvigintillion", "Sesvigintillion", "Septenvigintillion",
        "Octovigintillion", "Novemvigintillion", "Trigintillion", "Untrigintillion",
        "Duotrigintillion", "Tretrigintillion", "Quattuortrigintillion", "Quintrigintillion",
        "Sextrigintillion", "Septentrigintillion", "Octotrigintillion", "Novemtrigintillion",
        "Quadragintillion", "Unquadragintillion"};

    // Below 1,000 (and for zero, negative and non-finite values) "0.##"; below 1,000,000 "n0";
    // above, the mantissa cut (not rounded) to two decimals with the suffix of its power of a
    // thousand: "1.23M", or "1.23 <size=80%>Million</size>" with `showFullName`. From 10^129 the
    // suffix is "Jillion" in both forms.
    static std::string ToGoodString(double num, bool showFullName = false);
    static std::string ToGoodString(int num);
    static std::string ToGoodString(float num);

    // "<size=P%><sprite=0> A</size>": P = fontPercentSize x 100 in the default float form,
    // A = ToGoodString(num, showFullSuffixName).
    static std::string ToMoneyString(double num, float fontPercentSize, bool showFullSuffixName);
    // The same with the diamond icon and the short suffix.
    static std::string ToDiamondString(double num, float fontPercentSize);
    static std::string ToDiamondString(int num, float fontPercentSize);
    // "25%" for (1.25, true): (num - 1 when subtractOne, else num) x 100, rounded to a whole number.
    static std::string ToPercentString(float num, bool subtractOne);

    // (x - min) / (max - min).
    static float ToNormalizedValue(float x, float min, float max);
    static double ToNormalizedValue(double x, double min, double max);
};

}  // namespace slopeside
