#include "game/economy/BonusData.h"

#include <algorithm>

#include "game/foundation/LevelController.h"

namespace slopeside {

const eng::Template* GetTemplateForCurrentResort(const std::vector<const eng::Template*>& templates) {
    if (templates.empty()) return nullptr;
    // Without a resort controller the scene plays as the first resort.
    const LevelController* levels = LevelController::Instance();
    const int index = levels ? std::max(0, levels->CurrentLevelDataIndex) : 0;
    if (static_cast<size_t>(index) < templates.size() && templates[static_cast<size_t>(index)])
        return templates[static_cast<size_t>(index)];
    return templates.back();
}

namespace {
// Position of the milestone reached at `level`. Below every milestone the section is on its
// way to the first one, so that is the one reported (the last would show a level below 1
// with the model and bar of the final milestone).
size_t ReachedIndex(const std::vector<BonusData>& list, int level) {
    size_t found = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].level <= level) found = i;
    return found;
}
}  // namespace

const BonusData* BonusDataList::GetBonusDataByLevel(const std::vector<BonusData>& list, int level) {
    if (list.empty()) return nullptr;
    return &list[ReachedIndex(list, level)];
}

const BonusData* BonusDataList::GetNextBonusDataByLevel(const std::vector<BonusData>& list, int level) {
    if (list.empty()) return nullptr;
    const size_t i = ReachedIndex(list, level) + 1;
    return i < list.size() ? &list[i] : &list.back();
}

const BonusData* BonusDataList::GetPreviousBonusDataByLevel(const std::vector<BonusData>& list, int level) {
    if (list.empty()) return nullptr;
    return &list[ReachedIndex(list, level)];
}

int BonusDataList::GreatestLevel(const std::vector<BonusData>& list) {
    int best = 0;
    for (size_t i = 0; i < list.size(); ++i) best = i == 0 ? list[i].level : std::max(best, list[i].level);
    return best;
}

}  // namespace slopeside
