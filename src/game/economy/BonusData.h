#pragma once
#include <string>
#include <vector>

#include "engine/core/Template.h"

namespace slopeside {

// Of a list of templates with one entry per resort, the current resort's; past the end of the
// list, or where the entry is empty, the last entry; none for an empty list.
const eng::Template* GetTemplateForCurrentResort(const std::vector<const eng::Template*>& templates);

// A milestone of a profit or toilet processing curve: from `level` on the section's profit is
// multiplied by `profitsMultiplier` (milestones compound) and its level object is the
// milestone's scene template.
struct BonusData {
    int level = 0;
    int profitsMultiplier = 1;
    std::string bonusName;
    std::string bonusDescription;
    std::vector<const eng::Template*> sceneTemplates;  // one per resort

    template <class V> void Reflect(V& v) {
        v.Required("level", level);
        v("profitsMultiplier", profitsMultiplier);
        v("bonusName", bonusName);
        v("bonusDescription", bonusDescription);
        v("sceneTemplates", sceneTemplates);
    }

    int Level() const { return level; }
    int ProfitsMultiplier() const { return profitsMultiplier; }
    const eng::Template* GetSceneTemplate() const { return GetTemplateForCurrentResort(sceneTemplates); }
    bool AnyTemplateIsNull() const {
        for (const eng::Template* t : sceneTemplates)
            if (!t) return true;
        return false;
    }
};

// Milestone lookups shared by the profit and the toilet processing curves.
struct BonusDataList {
    // The last milestone whose level is at most `level`; the first of the list when none is;
    // none for an empty list.
    static const BonusData* GetBonusDataByLevel(const std::vector<BonusData>& list, int level);
    // The milestone after that one, or the last of the list.
    static const BonusData* GetNextBonusDataByLevel(const std::vector<BonusData>& list, int level);
    // The milestone reached, as GetBonusDataByLevel: the panel's bar runs from it to the next.
    static const BonusData* GetPreviousBonusDataByLevel(const std::vector<BonusData>& list, int level);
    // The greatest milestone level (0 for an empty list).
    static int GreatestLevel(const std::vector<BonusData>& list);
};

}  // namespace slopeside
