#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "game/economy/SectionType.h"
#include "game/foundation/DataAssets.h"
#include "game/foundation/MonoSingleton.h"
#include "game/progression/BonusFloatVariableData.h"
#include "game/progression/BonusVersion.h"

namespace slopeside {

enum class EpicUpgradeType {
    None = 0,
    Slalom = 1,
    HungrySkiers = 2,
    GovernmentHelp = 3,
    CarpoolingMarketing = 4,
    StaffTraining = 5,
    BetterSnowCannons = 6,
    OnlinePromoPass = 7,
    LongerInstantProgress = 8,
    PremiumAdCampaign = 9,
    VVIP = 10,
    Manager = 11,
    OfflineManager = 12,
    NoAds = 13,
};

enum class EpicUpgradeGroupType { Default = 0, Ads = 1, Managers = 2, All = 3 };

// A permanent improvement bought level by level with diamonds.
class EpicUpgradeData : public GuidDataAsset {
public:
    EpicUpgradeType epicUpgradeType = EpicUpgradeType::None;
    EpicUpgradeGroupType epicUpgradeGroupType = EpicUpgradeGroupType::Default;
    int basePrice = 0;
    int upgradePrice = 0;
    int maxLevel = 0;  // −1: no limit
    const BonusFloatVariableData* bonusValue = nullptr;
    bool HasBonusValue() const { return bonusValue != nullptr; }
};

// A manager: speeds up its own section.
class EpicUpgradeDataManager : public EpicUpgradeData {
public:
    SectionType sectionType = SectionType::None;
};

struct EpicUpgrade {
    const EpicUpgradeData* Data = nullptr;
    int Level = 0;
};

// Owns the epic upgrades and answers the current-bonus queries of the Parts that apply them.
// This holds their state and those queries; buying, saving and the window come with the epic
// upgrades' own work. Every change goes through the setters, which count it (BonusVersion).
class EpicUpgradesController : public MonoSingleton<EpicUpgradesController> {
public:
    const std::vector<EpicUpgrade>& Upgrades() const { return upgrades_; }
    void SetUpgrades(std::vector<EpicUpgrade> list) {
        upgrades_ = std::move(list);
        BonusVersion::Changed();
    }
    // Ignored for an index past the list.
    void SetLevel(size_t index, int level) {
        if (index >= upgrades_.size()) return;
        upgrades_[index].Level = level;
        BonusVersion::Changed();
    }

    const EpicUpgrade* GetEpicUpgradeByType(EpicUpgradeType type) const {
        for (const EpicUpgrade& u : upgrades_)
            if (u.Data && u.Data->epicUpgradeType == type) return &u;
        return nullptr;
    }
    const EpicUpgrade* GetManagerEpicUpgradeBySectionType(SectionType sectionType) const {
        for (const EpicUpgrade& u : upgrades_) {
            if (!u.Data || u.Data->epicUpgradeGroupType != EpicUpgradeGroupType::Managers) continue;
            const auto* m = dynamic_cast<const EpicUpgradeDataManager*>(u.Data);
            if (m && m->sectionType == sectionType) return &u;
        }
        return nullptr;
    }
    // The bonus per level times the level; −1 when the upgrade has no bonus value.
    static float GetCurrentBonusValue(const EpicUpgrade& upgrade) {
        if (!upgrade.Data || !upgrade.Data->bonusValue) return -1.0f;
        return upgrade.Data->bonusValue->value * static_cast<float>(upgrade.Level);
    }

private:
    std::vector<EpicUpgrade> upgrades_;
};

}  // namespace slopeside
