#pragma once
#include <string>

namespace slopeside {

// How a bonus value is labelled.
enum class DisplayType { Default = 0, Percentage = 1, Seconds = 2, Minutes = 3 };

class NumberUtil {
public:
    // Percentage: the percent text of value x 100 ("30%"); Seconds: "12s"; Minutes: "5min"
    // (the value is not divided by 60); Default and anything else: the short suffix scale.
    static std::string GetValueWithSuffix(float value, DisplayType displayType);
};

}  // namespace slopeside
