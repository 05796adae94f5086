#pragma once
#include <array>
#include <string>

#include "game/foundation/format/Culture.h"

namespace slopeside {

// One of the number patterns the game writes, checked when the program is compiled:
//   custom: "0", "00", "000", "0.0", "0.##" (zeros are required digits, '#' optional decimals);
//   standard: "N<d>"/"n<d>" (group separators, d decimals), "F<d>"/"f<d>" (d decimals).
// Decimals are rounded half away from zero; optional decimals drop their trailing zeros.
class NumberPattern {
public:
    consteval NumberPattern(const char* text) {
        if (text[0] == 'n' || text[0] == 'N' || text[0] == 'f' || text[0] == 'F') {
            grouping = text[0] == 'n' || text[0] == 'N';
            int digits = 0;
            const char* p = text + 1;
            if (*p == '\0') digits = 2;
            for (; *p != '\0'; ++p) {
                if (*p < '0' || *p > '9') throw "unsupported number pattern";
                digits = digits * 10 + (*p - '0');
            }
            minDecimals = maxDecimals = digits;
            return;
        }
        const char* p = text;
        minIntegerDigits = 0;
        for (; *p == '0'; ++p) ++minIntegerDigits;
        if (minIntegerDigits == 0) throw "unsupported number pattern";
        if (*p == '.') {
            for (++p; *p == '0'; ++p) ++minDecimals;
            maxDecimals = minDecimals;
            for (; *p == '#'; ++p) ++maxDecimals;
            if (maxDecimals == 0) throw "unsupported number pattern";
        }
        if (*p != '\0') throw "unsupported number pattern";
    }

    int minIntegerDigits = 1;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
};

// Our own small number formatter: plain computations on a stack buffer, no streams or locales.
//
// A double is first taken to 15 significant digits and a float to 7, and the pattern rounds
// that decimal form. So 1.005 reads "1.01" with "0.##" although the nearest double lies just
// below 1.005: labels round what a reader would write, not the binary noise.
class NumberFormat {
public:
    // A finite value >= 0 as decimal digits: value = 0.d[0]d[1]...d[count-1] x 10^point,
    // without trailing zeros; zero has count 0.
    struct Digits {
        std::array<char, 24> d{};
        int count = 0;
        int point = 0;
    };
    static constexpr int DoubleDigits = 15;
    static constexpr int FloatDigits = 7;

    static std::string Format(double value, NumberPattern pattern);
    static std::string Format(double value, NumberPattern pattern, const CultureInfo& culture);
    static std::string Format(float value, NumberPattern pattern);
    static std::string Format(float value, NumberPattern pattern, const CultureInfo& culture);
    static std::string Format(int value, NumberPattern pattern);
    static std::string Format(int value, NumberPattern pattern, const CultureInfo& culture);

    // The default text of a float: the shortest digits that read back as the same float, in
    // fixed form ("85", "1.5", "0.0001") unless it has more than 9 integer digits or its first
    // digit lies past the fourth decimal, then in exponent form ("1E+10", "1.5E-05").
    static std::string ToShortestString(float value);
    static std::string ToShortestString(float value, const CultureInfo& culture);

    // Building blocks for composite labels. Non-finite values write the culture's symbols.
    static void Append(std::string& out, double value, NumberPattern pattern, const CultureInfo& culture,
                       int significantDigits = DoubleDigits);
    static void Append(std::string& out, bool negative, Digits digits, NumberPattern pattern,
                       const CultureInfo& culture);
    static void AppendShortest(std::string& out, float value, const CultureInfo& culture);
    // `magnitude` must be finite and >= 0.
    static Digits ToDigits(double magnitude, int significantDigits);
};

}  // namespace slopeside
