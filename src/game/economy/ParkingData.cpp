#include "game/economy/ParkingData.h"

#include <algorithm>
#include <cmath>

namespace slopeside {

double ParkingData::GetSpaceUpgradeCost(int level) const {
    // −1 ("no curve") for an empty table or a level below 1; the last price past the end.
    if (spaceUpgradesPrices.empty() || level < 1) return -1.0;
    return spaceUpgradesPrices[std::min(static_cast<size_t>(level - 1), spaceUpgradesPrices.size() - 1)];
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
