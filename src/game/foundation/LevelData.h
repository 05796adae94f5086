#pragma once
#include <string>
#include <vector>

#include "game/foundation/DataAssets.h"

namespace slopeside {

// One resort of the chain.
class LevelData : public GuidDataAsset {
public:
    std::string levelName;         // localisation key of the resort's name
    std::string levelDescription;  // localisation key of its description
    double profitBonusMultiplier = 1.0;
    double upgradePrice = 0.0;  // money the player must hold to move here
    std::string imageSprite;

    template <class V> void Reflect(V& v) {
        GuidDataAsset::Reflect(v);
        v("levelName", levelName);
        v("levelDescription", levelDescription);
        v("profitBonusMultiplier", profitBonusMultiplier);
        v("upgradePrice", upgradePrice);
        v("imageSprite", imageSprite);
    }
    // The resort's profit bonus as currently configured (remote configuration can override
    // the authored value once that service exists).
    double GetRemoteProfitBonusMultiplier() const { return profitBonusMultiplier; }
};

// The ordered list of every resort; index 0 is the first.
class LevelDataCollection : public eng::DataAsset {
public:
    std::vector<const LevelData*> levelsData;
    template <class V> void Reflect(V& v) { v("levelsData", levelsData); }
};

}  // namespace slopeside
