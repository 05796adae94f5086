#include "game/economy/ParkingData.h"

#include <algorithm>
#include <cmath>

namespace slopeside {

double ParkingData::GetSpaceUpgradeCost(int level) const {
    if (spaceUpgradesPrices.empty()) return 0.0;
    const long long last = static_cast<long long>(spaceUpgradesPrices.size()) - 1;
    return spaceUpgradesPrices[static_cast<size_t>(std::clamp<long long>(static_cast<long long>(level) - 1, 0, last))];
}

double ParkingData::GetAdvertisingUpgradeCost(int level) const {
    // Step by step up to the last level; a saved level beyond it in closed form.
    if (level > MaxAdvertisingLevel)
        return advertisingBaseCost * std::pow(advertisingUpgradeCostMultiplier, static_cast<double>(level - 1));
    double cost = advertisingBaseCost;
    for (int i = 1; i < level; ++i) cost *= advertisingUpgradeCostMultiplier;
    return cost;
}

float ParkingData::GetCarsEntryPerMinute(int level) const {
    if (level > MaxAdvertisingLevel)
        return baseCarsPerMinute + advertisingCarsPerMinuteAddValue * (static_cast<float>(level) - 1.0f);
    float rate = baseCarsPerMinute;
    for (int i = 1; i < level; ++i) rate += advertisingCarsPerMinuteAddValue;
    return rate;
}

}  // namespace slopeside
