#pragma once
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "game/foundation/DataAssets.h"

namespace slopeside {

// The parking's definition: how often cars come with each advertising level and what the
// spaces and advertising upgrades cost.
class ParkingData : public GuidDataAsset {
public:
    // Advertising levels end here (the step from 99 to 100 is the last).
    static constexpr int MaxAdvertisingLevel = 100;

    std::string sectionName;
    float baseCarsPerMinute = 8.0f;
    float carsSpeed = 4.0f;
    double advertisingBaseCost = 2.0;
    double advertisingUpgradeCostMultiplier = 2.0;
    float advertisingCarsPerMinuteAddValue = 0.8f;
    std::vector<double> spaceUpgradesPrices{50.0, 1000.0, 10000.0, 150000.0, 1000000.0};
    std::vector<const eng::Template*> carTemplates;

    template <class V> void Reflect(V& v) {
        GuidDataAsset::Reflect(v);
        v("sectionName", sectionName);
        v("baseCarsPerMinute", baseCarsPerMinute);
        v("carsSpeed", carsSpeed);
        v("advertisingBaseCost", advertisingBaseCost);
        v("advertisingUpgradeCostMultiplier", advertisingUpgradeCostMultiplier);
        v("advertisingCarsPerMinuteAddValue", advertisingCarsPerMinuteAddValue);
        v("spaceUpgradesPrices", spaceUpgradesPrices);
        if (spaceUpgradesPrices.empty()) v.Fail(v.PointerOf("spaceUpgradesPrices"), "the price table is empty");
        v("carTemplates", carTemplates);
    }

    float SpaceUpgradesCount() const { return static_cast<float>(spaceUpgradesPrices.size()); }
    // Entry L−1 of the spaces prices, the last one past the end.
    double GetSpaceUpgradeCost(int level) const;
    // The base cost multiplied level−1 times by the multiplier.
    double GetAdvertisingUpgradeCost(int level) const;
    // The base rate with the per-level addition added level−1 times.
    float GetCarsEntryPerMinute(int level) const;
};

}  // namespace slopeside
