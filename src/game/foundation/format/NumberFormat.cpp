/*
 * Writes numbers as text by turning them into decimal digits with a point position, then rounding
 * and laying out those digits by a pattern and a culture's symbols. Rounding works on the decimal
 * digits, not on the binary value, so the digit count chosen first decides what counts as a half.
 * The shortest float form skips that fixed digit count and switches to an exponent for very large
 * or small values. Non-finite values are answered before digits are made.
 */
#include "game/foundation/format/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace slopeside {
namespace {

// Reads to_chars' scientific form "d.ddde+XX" into digits.
NumberFormat::Digits ParseScientific(const char* first, const char* last) {
    NumberFormat::Digits out;
    const char* p = first;
    for (; p != last && *p != 'e'; ++p)
        if (*p != '.') out.d[static_cast<size_t>(out.count++)] = *p;
    int exponent = 0;
    // from_chars does not accept a leading '+', so it is skipped. "1.5e-05" gives digits "15" and
    // exponent -5, hence point -4: 0.15 x 10^-4.
    if (p != last) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), last, exponent);
    out.point = exponent + 1;
    while (out.count > 0 && out.d[static_cast<size_t>(out.count - 1)] == '0') --out.count;
    return out;
}

// Rounds half away from zero, keeping `decimals` digits after the point.
void RoundTo(NumberFormat::Digits& v, int decimals) {
    // Index of the first digit to drop. 1.005 to two decimals has digits "1005" and point 1, so
    // keep is 3; the '5' there rounds the rest up to "101", read as 1.01.
    const int keep = v.point + decimals;
    if (keep >= v.count) return;
    // The first dropped place is a zero ahead of the stored digits, so the value is below half a
    // unit and becomes zero.
    if (keep < 0) {
        v = {};
        return;
    }
    const bool up = v.d[static_cast<size_t>(keep)] >= '5';
    v.count = keep;
    if (up) {
        // Nines that carry would turn into trailing zeros, so they are dropped. If none are left,
        // as with 9.999 to two decimals, the result is a single '1' with the point one place
        // further: 10.
        int i = v.count - 1;
        while (i >= 0 && v.d[static_cast<size_t>(i)] == '9') v.count = i--;
        if (i >= 0) {
            ++v.d[static_cast<size_t>(i)];
        } else {
            v.d[0] = '1';
            v.count = 1;
            ++v.point;
        }
    }
    while (v.count > 0 && v.d[static_cast<size_t>(v.count - 1)] == '0') --v.count;
    // Resets point as well: a leftover -2 would make Append write 0.001 as "0.00" with "0.##"
    // instead of "0".
    if (v.count == 0) v = {};
}

// Places outside the stored digits read as '0', which supplies leading zeros, the zeros after a
// decimal point and the dropped trailing zeros of whole numbers.
char DigitAt(const NumberFormat::Digits& v, int index) {
    return (index >= 0 && index < v.count) ? v.d[static_cast<size_t>(index)] : '0';
}

bool AppendNonFinite(std::string& out, double value, const CultureInfo& culture) {
    if (std::isnan(value)) {
        out += culture.nanSymbol;
        return true;
    }
    if (std::isinf(value)) {
        out += value > 0 ? culture.positiveInfinitySymbol : culture.negativeInfinitySymbol;
        return true;
    }
    return false;
}

}  // namespace

NumberFormat::Digits NumberFormat::ToDigits(double magnitude, int significantDigits) {
    if (magnitude == 0.0) return {};
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                 significantDigits - 1);
    return ParseScientific(buffer, r.ptr);
}

void NumberFormat::Append(std::string& out, bool negative, Digits v, NumberPattern pattern,
                          const CultureInfo& culture) {
    RoundTo(v, pattern.maxDecimals);
    // A value that rounds to zero is written without a sign.
    if (negative && v.count > 0) out += '-';

    const int integerDigits = std::max(v.point, 0);
    const int width = std::max(integerDigits, pattern.minIntegerDigits);
    for (int i = 0; i < width; ++i) {
        // Separators are placed by the digits still to come: 1234567 gets one before i = 1 and one
        // before i = 4.
        if (pattern.grouping && i > 0 && (width - i) % 3 == 0) out += culture.groupSeparator;
        out += DigitAt(v, i - (width - v.point));
    }

    // For 0.05 the digits are "5" and point is -1, so two decimals are written, '0' then '5'. For
    // 1200 the difference is negative and minDecimals decides.
    const int decimals = std::max(pattern.minDecimals, v.count - v.point);
    if (decimals > 0) {
        out += culture.decimalSeparator;
        for (int j = 0; j < decimals; ++j) out += DigitAt(v, v.point + j);
    }
}

void NumberFormat::Append(std::string& out, double value, NumberPattern pattern, const CultureInfo& culture,
                          int significantDigits) {
    if (AppendNonFinite(out, value, culture)) return;
    Append(out, std::signbit(value), ToDigits(std::fabs(value), significantDigits), pattern, culture);
}

void NumberFormat::AppendShortest(std::string& out, float value, const CultureInfo& culture) {
    if (AppendNonFinite(out, value, culture)) return;
    // Negative zero also ends here, so it is written without a sign.
    if (value == 0.0f) {
        out += '0';
        return;
    }
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const Digits v = ParseScientific(buffer, r.ptr);
    if (std::signbit(value)) out += '-';
    if (v.point > std::max(v.count, 9) || v.point < -3) {
        out += v.d[0];
        if (v.count > 1) {
            out += culture.decimalSeparator;
            out.append(v.d.data() + 1, static_cast<size_t>(v.count - 1));
        }
        const int exponent = v.point - 1;
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
        return;
    }
    // The sign is already written. At most 12 decimals can occur here, so the pattern's 16 never
    // round the shortest digits.
    Append(out, false, v, "0.################", culture);
}

std::string NumberFormat::Format(double value, NumberPattern pattern, const CultureInfo& culture) {
    std::string out;
    Append(out, value, pattern, culture, DoubleDigits);
    return out;
}

std::string NumberFormat::Format(float value, NumberPattern pattern, const CultureInfo& culture) {
    std::string out;
    // The float widens to double unchanged, so 0.1f carries binary noise after its seventh digit;
    // FloatDigits cuts that off before the pattern rounds.
    Append(out, value, pattern, culture, FloatDigits);
    return out;
}

std::string NumberFormat::Format(int value, NumberPattern pattern, const CultureInfo& culture) {
    std::string out;
    // An int has at most 10 digits, so 15 significant digits keep it exact.
    Append(out, static_cast<double>(value), pattern, culture, DoubleDigits);
    return out;
}

std::string NumberFormat::Format(double value, NumberPattern pattern) {
    return Format(value, pattern, Culture::Current());
}
std::string NumberFormat::Format(float value, NumberPattern pattern) {
    return Format(value, pattern, Culture::Current());
}
std::string NumberFormat::Format(int value, NumberPattern pattern) {
    return Format(value, pattern, Culture::Current());
}

std::string NumberFormat::ToShortestString(float value, const CultureInfo& culture) {
    std::string out;
    AppendShortest(out, value, culture);
    return out;
}

std::string NumberFormat::ToShortestString(float value) { return ToShortestString(value, Culture::Current()); }

}  // namespace slopeside
