#pragma once
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/core/Template.h"
#include "game/economy/BonusData.h"

namespace slopeside {

// An upgrade curve: what the step from level L to L+1 costs and where the levels end. Levels
// start at 1; a section is at the maximum when its level is at least MaxLevel.
class BaseUpgradeData : public eng::DataAsset {
public:
    virtual int MaxLevel() const = 0;
    virtual double GetUpgradeCost(int level) const = 0;
};

// `base` multiplied level−1 times by `multiplier` (the base for level ≤ 1). Up to `exactUpTo`
// the product is formed step by step, as a loop would, and the steps are kept so that a query
// costs one lookup; beyond it (only saved levels past a curve's maximum get there) it is
// computed in closed form.
class RepeatedProduct {
public:
    double At(double base, double multiplier, int level, int exactUpTo) const;

private:
    mutable std::vector<double> steps_;  // steps_[k]: the cost at level k+1
    mutable double base_ = 0.0;
    mutable double multiplier_ = 0.0;
};

// Profit per service: baseProfit + profitUpgradeBonus × (L−1), times the compounded
// milestone multiplier. The levels end at the greatest milestone.
class UpgradeProfitData : public BaseUpgradeData {
public:
    double baseProfit = 0.0;
    double baseProfitUpgradeCost = 0.0;
    double profitUpgradeBonus = 0.0;
    double profitUpgradeCostMultiplier = 0.0;
    std::vector<BonusData> bonusDatas;

    template <class V> void Reflect(V& v) {
        v.Required("baseProfit", baseProfit);
        v.Required("baseProfitUpgradeCost", baseProfitUpgradeCost);
        v.Required("profitUpgradeBonus", profitUpgradeBonus);
        v.Required("profitUpgradeCostMultiplier", profitUpgradeCostMultiplier);
        v("bonusDatas", bonusDatas);
    }

    int MaxLevel() const override { return BonusDataList::GreatestLevel(bonusDatas); }
    double GetUpgradeCost(int level) const override;
    const std::vector<BonusData>& BonusDatas() const { return bonusDatas; }
    double GetProfitByLevel(int level) const { return profitUpgradeBonus * (static_cast<double>(level) - 1.0) + baseProfit; }
    const BonusData* GetBonusDataByLevel(int level) const { return BonusDataList::GetBonusDataByLevel(bonusDatas, level); }
    const BonusData* GetNextBonusDataByLevel(int level) const {
        return BonusDataList::GetNextBonusDataByLevel(bonusDatas, level);
    }
    const BonusData* GetPreviousBonusDataByLevel(int level) const {
        return BonusDataList::GetPreviousBonusDataByLevel(bonusDatas, level);
    }
    // Product of the multipliers of every milestone reached; multipliers below 1 are skipped.
    double GetBonusMultiplierByLevel(int level) const;

private:
    RepeatedProduct cost_;
};

// Time of one service: 60 / (60/b + m × (60/b) × (L−1)), so the service rate grows by m times
// the base rate per level and level 1 takes b seconds.
class UpgradeProcessingData : public BaseUpgradeData {
public:
    float baseProcessingTime = 0.0f;
    float processingLevelBonusMultiplier = 0.05f;
    double baseProcessingUpgradeCost = 0.0;
    double processingUpgradeCostMultiplier = 1.8;
    int maxProcessingLevel = 100;

    template <class V> void Reflect(V& v) {
        v.Required("baseProcessingTime", baseProcessingTime);
        v("processingLevelBonusMultiplier", processingLevelBonusMultiplier);
        v.Required("baseProcessingUpgradeCost", baseProcessingUpgradeCost);
        v("processingUpgradeCostMultiplier", processingUpgradeCostMultiplier);
        v("maxProcessingLevel", maxProcessingLevel);
    }

    int MaxLevel() const override { return maxProcessingLevel; }
    double GetUpgradeCost(int level) const override;
    float ProcessingLevelBonusMultiplier() const { return processingLevelBonusMultiplier; }
    float GetProcessingTime(int level) const;

private:
    RepeatedProduct cost_;
};

// The toilets' processing curve: its milestones choose the toilet model, and its levels end
// at the greatest milestone.
class UpgradeToiToiProcessingData : public UpgradeProcessingData {
public:
    std::vector<BonusData> bonusDatas;

    template <class V> void Reflect(V& v) {
        UpgradeProcessingData::Reflect(v);
        v("bonusDatas", bonusDatas);
    }

    int MaxLevel() const override { return BonusDataList::GreatestLevel(bonusDatas); }
    const std::vector<BonusData>& BonusDatas() const { return bonusDatas; }
    const BonusData* GetBonusDataByLevel(int level) const { return BonusDataList::GetBonusDataByLevel(bonusDatas, level); }
    const BonusData* GetNextBonusDataByLevel(int level) const {
        return BonusDataList::GetNextBonusDataByLevel(bonusDatas, level);
    }
};

// Number of stands in use; the step from L stands costs standsPrices[L−1] (the last price
// past the end of the table).
class UpgradeStandsData : public BaseUpgradeData {
public:
    int maxStands = 5;
    std::vector<double> standsPrices{100.0, 200.0, 300.0, 400.0};

    template <class V> void Reflect(V& v) {
        v("maxStands", maxStands);
        v("standsPrices", standsPrices);
        if (standsPrices.empty()) v.Fail(v.PointerOf("standsPrices"), "the price table is empty");
    }

    int MaxLevel() const override { return maxStands; }
    double GetUpgradeCost(int level) const override;
};

// Lift speed baseSpeed + baseSpeed/100 × (L−1); the step from L costs baseUpgradeCost × 2^L.
class UpgradeSnowLiftSpeedData : public BaseUpgradeData {
public:
    float baseSpeed = 1.0f;
    double baseUpgradeCost = 100.0;
    int maxLevel = 100;

    template <class V> void Reflect(V& v) {
        v("baseSpeed", baseSpeed);
        v("baseUpgradeCost", baseUpgradeCost);
        v("maxLevel", maxLevel);
    }

    int MaxLevel() const override { return maxLevel; }
    double GetUpgradeCost(int level) const override;
    float BaseSpeed() const { return baseSpeed; }
    float speedLevelMultiplier() const { return baseSpeed / 100.0f; }
    float GetSpeed(int level) const { return baseSpeed + speedLevelMultiplier() * (static_cast<float>(level) - 1.0f); }
};

// Seats per carrier: level L uses the carrier model snowLiftClientSlotTemplates[L−1] and opens
// L boarding places. The step from L costs upgradePrices[L−1], 0 past the end.
class UpgradeSnowLiftSlotsData : public BaseUpgradeData {
public:
    int slotsCount = 8;  // carriers on the rope
    std::vector<const eng::Template*> snowLiftClientSlotTemplates;
    std::vector<double> upgradePrices;

    template <class V> void Reflect(V& v) {
        v("slotsCount", slotsCount);
        v("snowLiftClientSlotTemplates", snowLiftClientSlotTemplates);
        v("upgradePrices", upgradePrices);
    }

    int MaxLevel() const override { return static_cast<int>(snowLiftClientSlotTemplates.size()); }
    double GetUpgradeCost(int level) const override;
    int SlotsCount() const { return slotsCount; }
    const eng::Template* GetSlotTemplateByLevel(int level) const;
};

// How many clients may wait at the toilets; the step from L costs upgradeCost[L−1] (the last
// entry past the end).
class UpgradeToiToiQueueData : public BaseUpgradeData {
public:
    std::vector<double> upgradeCost{100.0, 200.0, 300.0, 400.0, 500.0, 600.0, 700.0, 800.0, 900.0, 1000.0};

    template <class V> void Reflect(V& v) {
        v("upgradeCost", upgradeCost);
        if (upgradeCost.empty()) v.Fail(v.PointerOf("upgradeCost"), "the price table is empty");
    }

    int MaxLevel() const override { return static_cast<int>(upgradeCost.size()); }
    double GetUpgradeCost(int level) const override;
};

}  // namespace slopeside
