#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "game/economy/SectionType.h"
#include "game/foundation/DataAssets.h"
#include "game/foundation/MonoSingleton.h"
#include "game/progression/BonusVersion.h"

namespace slopeside {

enum class BoosterType { None = 0, Profit = 1, Discount = 2, Speed = 3 };

// A levelled bonus of one section kind and one bonus kind, bought with diamonds.
class BoosterData : public GuidDataAsset {
public:
    SectionType sectionType = SectionType::None;
    BoosterType boosterType = BoosterType::None;
    int basePrice = 0;
    int upgradePrice = 0;
    int maxLevel = 0;
    float bonusPerLevelMultiplier = 0.0f;
};

// One booster and the level bought (0: not bought, no bonus).
struct Booster {
    const BoosterData* Data = nullptr;
    int Level = 0;
};

// Owns the boosters and answers the economy's multiplier queries. This holds the boosters'
// state and the queries the economy reads; buying levels, saving and the panels come with
// the boosters' own work. Every change goes through the setters, which count it (BonusVersion).
class BoostersController : public MonoSingleton<BoostersController> {
public:
    const std::vector<Booster>& Boosters() const { return boosters_; }
    void SetBoosters(std::vector<Booster> list) {
        boosters_ = std::move(list);
        BonusVersion::Changed();
    }
    void AddBooster(const Booster& booster) {
        boosters_.push_back(booster);
        BonusVersion::Changed();
    }
    // Ignored for an index past the list.
    void SetLevel(size_t index, int level) {
        if (index >= boosters_.size()) return;
        boosters_[index].Level = level;
        BonusVersion::Changed();
    }

    // The first booster of that section kind and bonus kind, or none.
    const Booster* GetBooster(SectionType sectionType, BoosterType boosterType) const {
        for (const Booster& b : boosters_)
            if (b.Data && b.Data->sectionType == sectionType && b.Data->boosterType == boosterType) return &b;
        return nullptr;
    }
    static float GetBonusMultiplier(const Booster* booster) {
        return booster && booster->Data ? booster->Data->bonusPerLevelMultiplier * static_cast<float>(booster->Level) : 0.0f;
    }
    // The bonus fraction of the section kind's booster of that kind; 0 when it has none.
    float GetBonusMultiplierBySection(SectionType sectionType, BoosterType boosterType) const {
        return GetBonusMultiplier(GetBooster(sectionType, boosterType));
    }

private:
    std::vector<Booster> boosters_;
};

}  // namespace slopeside
