#include "game/economy/UpgradeData.h"

#include <algorithm>
#include <cmath>

namespace slopeside {

double RepeatedProduct::At(double base, double multiplier, int level, int exactUpTo) const {
    if (level <= 1) return base;
    if (level > exactUpTo) return base * std::pow(multiplier, static_cast<double>(level - 1));
    if (steps_.empty() || base_ != base || multiplier_ != multiplier) {
        steps_.assign(1, base);
        base_ = base;
        multiplier_ = multiplier;
    }
    const auto wanted = static_cast<size_t>(level);
    while (steps_.size() < wanted) steps_.push_back(steps_.back() * multiplier);
    return steps_[wanted - 1];
}

double UpgradeProfitData::GetUpgradeCost(int level) const {
    return cost_.At(baseProfitUpgradeCost, profitUpgradeCostMultiplier, level, MaxLevel());
}

double UpgradeProfitData::GetBonusMultiplierByLevel(int level) const {
    double m = 1.0;
    for (const BonusData& b : bonusDatas)
        if (b.level <= level && b.profitsMultiplier >= 1) m *= b.profitsMultiplier;
    return m;
}

double UpgradeProcessingData::GetUpgradeCost(int level) const {
    return cost_.At(baseProcessingUpgradeCost, processingUpgradeCostMultiplier, level, MaxLevel());
}

float UpgradeProcessingData::GetProcessingTime(int level) const {
    const float b = baseProcessingTime;
    const float m = processingLevelBonusMultiplier;
    return 60.0f / (60.0f / b + m * ((60.0f / b) * (static_cast<float>(level) - 1.0f)));
}

namespace {
// Entry L−1 of a price table, the last entry past the end; −1 ("no curve") for an empty table
// or a level below 1, which no section has.
double PriceAt(const std::vector<double>& prices, int level) {
    if (prices.empty() || level < 1) return -1.0;
    const auto i = std::min(static_cast<size_t>(level - 1), prices.size() - 1);
    return prices[i];
}
}  // namespace

double UpgradeStandsData::GetUpgradeCost(int level) const { return PriceAt(standsPrices, level); }

double UpgradeSnowLiftSpeedData::GetUpgradeCost(int level) const {
    // The base doubled `level` times; doubling is exact, so this equals the repeated sum.
    if (level <= 0) return baseUpgradeCost;
    return std::ldexp(baseUpgradeCost, level);
}

double UpgradeSnowLiftSlotsData::GetUpgradeCost(int level) const {
    // Past the end of the table (an empty one included) the seats cost nothing; before its start
    // there is no price.
    if (level < 1) return -1.0;
    if (static_cast<size_t>(level - 1) >= upgradePrices.size()) return 0.0;
    return upgradePrices[static_cast<size_t>(level - 1)];
}

const eng::Template* UpgradeSnowLiftSlotsData::GetSlotTemplateByLevel(int level) const {
    if (level < 1 || static_cast<size_t>(level - 1) >= snowLiftClientSlotTemplates.size()) return nullptr;
    return snowLiftClientSlotTemplates[static_cast<size_t>(level - 1)];
}

double UpgradeToiToiQueueData::GetUpgradeCost(int level) const { return PriceAt(upgradeCost, level); }

}  // namespace slopeside
