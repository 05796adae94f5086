/*
 * Keeps the entrance's three kinds of level and carries each change into the scene. An upgrade is
 * refused without its curve or at the maximum; otherwise the level rises by one and is then pushed
 * to the stands or the level object. Building the level object reads the levels as they stand, so
 * values set beforehand by a reset or a restored save take effect there.
 */
#include "game/economy/SectionParkEntrance.h"

#include <algorithm>

#include "game/economy/SectionsController.h"

namespace slopeside {

void SectionParkEntrance::ResetSection() {
    ProfitLevel = 1;
    StandsLevel = 1;
    // Also restores the list to its full length, which UpgradeProcessingLevel and StandsCounted
    // take as their upper limit.
    ProcessingLevels.assign(MaxStands, 1);
    SectionBase::ResetSection();
}

void SectionParkEntrance::CreateLevelObject() {
    const UpgradeProfitData* curve = Curves().profit;
    eng::SceneObject* o = CreateLevelObjectFromMilestone(curve ? curve->GetBonusDataByLevel(ProfitLevel) : nullptr);
    if (!o) return;
    ListProgressableObjectives(*o);
    SetActiveStandsCount();
    MarkProgressableObjectivesInitialized();
}

void SectionParkEntrance::SetCurrentLevelObjectAsUnused() {
    RetireProgressableObjectives();
    DisableCurrentLevelObjectsRenderers();
}

void SectionParkEntrance::ChangeLevelObjectWhenAvailable() {
    if (const auto* curve = Curves().profit) ReplaceLevelObjectAtMilestone(curve->GetBonusDataByLevel(ProfitLevel));
}

bool SectionParkEntrance::UpgradeProfitLevel() {
    if (!Curves().profit || SectionsController::HasMaxLevel(*this)) return false;
    ++ProfitLevel;
    ChangeLevelObjectWhenAvailable();
    return true;
}

bool SectionParkEntrance::UpgradeStandsLevel() {
    if (!Curves().stands || SectionsController::HasMaxStandsLevel(*this)) return false;
    ++StandsLevel;
    SetActiveStandsCount();
    return true;
}

bool SectionParkEntrance::UpgradeProcessingLevel(int standIndex) {
    // The index is checked first because the calls below use it unchecked: with five entries 0 to
    // 4 pass, 5 and -1 are refused.
    if (standIndex < 0 || standIndex >= static_cast<int>(ProcessingLevels.size())) return false;
    if (!Curves().processing || SectionsController::HasMaxProcessingLevel(*this, standIndex)) return false;
    ++ProcessingLevels[static_cast<size_t>(standIndex)];
    UpdateProcessingTimes();
    return true;
}

double SectionParkEntrance::GetEarnPerSecond() const {
    const SectionsController* c = SectionsController::Instance();
    return c ? c->GetEarnPerSecond(*this) : 0.0;
}

ProgressableObjective* SectionParkEntrance::GetProgressingObjective(int standIndex) const {
    return FindStillBusy(standIndex, false);
}

int SectionParkEntrance::StandsCounted() const {
    // With five entries, a StandsLevel of 7 counts as 5 and 3 stays 3; StandsInUse still reports
    // the raw level.
    return std::clamp(StandsLevel, 0, static_cast<int>(ProcessingLevels.size()));
}

}  // namespace slopeside
