#pragma once
#include <algorithm>
#include <array>
#include <vector>

#include "game/economy/SectionType.h"
#include "game/foundation/DataAssets.h"
#include "game/foundation/MonoSingleton.h"
#include "game/progression/BonusFloatVariableData.h"

namespace slopeside {

enum class PuzzleBonusType { None = 0, Profit = 1, StandCost = 2 };

class PuzzleData : public GuidDataAsset {
public:
    const BonusFloatVariableData* profitBonusValue = nullptr;
    const BonusFloatVariableData* standCostBonusValue = nullptr;
};

class PuzzleGroupData : public GuidDataAsset {
public:
    SectionType type = SectionType::None;
    std::vector<const PuzzleData*> puzzleDatas;
};

// A puzzle of four slices; its level is the level every slice has reached.
struct Puzzle {
    const PuzzleData* Data = nullptr;
    std::array<int, 4> SliceLevels{0, 0, 0, 0};
};

struct PuzzleGroup {
    const PuzzleGroupData* Data = nullptr;
    std::vector<Puzzle> Puzzles;
    bool IsUnlocked = false;
};

// Owns the puzzle groups and answers the economy's bonus queries. This holds their state and
// those queries; drawing slices, saving and the window come with the puzzles' own work.
class PuzzlesController : public MonoSingleton<PuzzlesController> {
public:
    std::vector<PuzzleGroup> puzzleGroups;

    // The highest slice level when every slice has it, else one less.
    static int GetLevelOfPuzzle(const Puzzle& p) {
        const int m = *std::max_element(p.SliceLevels.begin(), p.SliceLevels.end());
        const bool all = std::all_of(p.SliceLevels.begin(), p.SliceLevels.end(), [m](int l) { return l == m; });
        return all ? m : m - 1;
    }
    static float GetPuzzleBonus(const Puzzle& p, PuzzleBonusType type, bool multiplyByLevel) {
        const BonusFloatVariableData* v = nullptr;
        if (type == PuzzleBonusType::Profit) v = p.Data ? p.Data->profitBonusValue : nullptr;
        else if (type == PuzzleBonusType::StandCost) v = p.Data ? p.Data->standCostBonusValue : nullptr;
        else return -1.0f;
        const float value = v ? v->value : 0.0f;
        return multiplyByLevel ? value * static_cast<float>(GetLevelOfPuzzle(p)) : value;
    }
    // 1 (or 0) plus the bonuses of every puzzle of the unlocked groups of that section kind.
    float GetTotalPuzzlesBonusMultiplier(PuzzleBonusType type, SectionType sectionType, bool increase) const {
        float sum = increase ? 1.0f : 0.0f;
        for (const PuzzleGroup& g : puzzleGroups) {
            if (!g.IsUnlocked || !g.Data || g.Data->type != sectionType) continue;
            for (const Puzzle& p : g.Puzzles) sum += GetPuzzleBonus(p, type, true);
        }
        return sum;
    }
};

}  // namespace slopeside
