#include "game/foundation/format/Extensions.h"

#include <algorithm>
#include <cmath>

#include "game/foundation/format/Culture.h"
#include "game/foundation/format/Icons.h"
#include "game/foundation/format/NumberFormat.h"

namespace slopeside {
namespace {

void AppendGood(std::string& out, double num, bool showFullName, const CultureInfo& culture) {
    // Zero, negative and non-finite values have no power of ten to scale by.
    if (!std::isfinite(num) || !(num > 0.0)) {
        NumberFormat::Append(out, num, "0.##", culture);
        return;
    }
    // The power of ten is read from the same 15-digit decimal form that is shown, so a value
    // written as 1,000,000 always takes the suffix and never reads "1000k" or "0.99M".
    NumberFormat::Digits digits = NumberFormat::ToDigits(num, NumberFormat::DoubleDigits);
    const int e = digits.point - 1;
    if (e < 3) {
        NumberFormat::Append(out, false, digits, "0.##", culture);
        return;
    }
    if (e <= 5) {
        NumberFormat::Append(out, false, digits, "n0", culture);
        return;
    }
    const int k = e / 3;
    // The mantissa is num / 10^(3k) cut to two decimals. This deliberately departs from the
    // literal binary computation, integer part of num / 10^(3k) x 100, then / 100: in binary
    // 2,300,000 / 10^6 x 100 is 229.99999999999997, which would show "2.29M", and 1,150,000 would
    // show "1.14M". Cutting the decimal digits shows "2.3M" and "1.15M", the amounts the player has.
    digits.point -= 3 * k;
    digits.count = std::min(digits.count, digits.point + 2);
    while (digits.count > 0 && digits.d[static_cast<size_t>(digits.count - 1)] == '0') --digits.count;
    NumberFormat::Append(out, false, digits, "0.##", culture);

    const size_t i = static_cast<size_t>(k - 1);
    const bool pastEnd = i >= Extensions::suffixes.size();
    if (showFullName) {
        out += " <size=80%>";
        out += pastEnd ? Extensions::suffixes.back() : Extensions::suffixNames[i];
        out += "</size>";
    } else {
        out += pastEnd ? Extensions::suffixes.back() : Extensions::suffixes[i];
    }
}

std::string IconAmount(std::string_view icon, double num, float fontPercentSize, bool showFullName) {
    const CultureInfo& culture = Culture::Current();
    std::string out = "<size=";
    NumberFormat::AppendShortest(out, fontPercentSize * 100.0f, culture);
    out += "%>";
    out += icon;
    out += ' ';
    AppendGood(out, num, showFullName, culture);
    out += "</size>";
    return out;
}

}  // namespace

std::string Extensions::ToGoodString(double num, bool showFullName) {
    std::string out;
    AppendGood(out, num, showFullName, Culture::Current());
    return out;
}

std::string Extensions::ToGoodString(int num) { return ToGoodString(static_cast<double>(num), false); }
std::string Extensions::ToGoodString(float num) { return ToGoodString(static_cast<double>(num), false); }

std::string Extensions::ToMoneyString(double num, float fontPercentSize, bool showFullSuffixName) {
    return IconAmount(Icons::CashIconTag, num, fontPercentSize, showFullSuffixName);
}

std::string Extensions::ToDiamondString(double num, float fontPercentSize) {
    return IconAmount(Icons::DiamondIconTag, num, fontPercentSize, false);
}

std::string Extensions::ToDiamondString(int num, float fontPercentSize) {
    return ToDiamondString(static_cast<double>(num), fontPercentSize);
}

std::string Extensions::ToPercentString(float num, bool subtractOne) {
    const float percent = (subtractOne ? num - 1.0f : num) * 100.0f;
    std::string out = NumberFormat::Format(percent, "0");
    out += '%';
    return out;
}

float Extensions::ToNormalizedValue(float x, float min, float max) { return (x - min) / (max - min); }
double Extensions::ToNormalizedValue(double x, double min, double max) { return (x - min) / (max - min); }

}  // namespace slopeside
