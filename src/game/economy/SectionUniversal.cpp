/*
 * Provides the shared behaviour of sections that earn a profit and have one processing level for
 * all stands. Profit upgrades may change the model, stand upgrades open more service points and
 * processing upgrades refresh the service times. Building a level object lists its service points
 * before the stand count is applied to them.
 */
#include "game/economy/SectionUniversal.h"

#include "game/simulation/ClientAgent.h"
#include "game/simulation/ProgressableObjective.h"

#include "game/economy/SectionsController.h"

namespace slopeside {

void SectionUniversal::Buy() {
    SectionBase::Buy();
    // Applied again after the purchase; the call is virtual, so a ski school also brings out its
    // teachers here.
    SetActiveStandsCount();
}

void SectionUniversal::ResetSection() {
    ProfitLevel = 1;
    StandsLevel = 1;
    ProcessingLevel = 1;
    SectionBase::ResetSection();
}

void SectionUniversal::CreateLevelObject() {
    const UpgradeProfitData* curve = Curves().profit;
    eng::SceneObject* o = CreateLevelObjectFromMilestone(curve ? curve->GetBonusDataByLevel(ProfitLevel) : nullptr);
    if (!o) return;
    ListProgressableObjectives(*o);
    SetActiveStandsCount();
    MarkProgressableObjectivesInitialized();
}

void SectionUniversal::SetCurrentLevelObjectAsUnused() {
    // The service points are retired as part of giving up the model, before its renderers are
    // switched off.
    RetireProgressableObjectives();
    DisableCurrentLevelObjectsRenderers();
}

void SectionUniversal::ChangeLevelObjectWhenAvailable() {
    // Without a profit curve there are no milestones, so the model is left alone.
    if (const auto* curve = Curves().profit) ReplaceLevelObjectAtMilestone(curve->GetBonusDataByLevel(ProfitLevel));
}

void SectionUniversal::ForceSetClientPositionsInQueue() {
    for (const auto& point : ProgressableObjectives) {
        // Empty entries in either list, of points or of clients, are skipped.
        if (!point) continue;
        const auto clients = point->GetClients();  // a copy: placing a client touches no list
        for (const auto& c : clients)
            if (c) c->ForceSetQueuePosition();
    }
}

bool SectionUniversal::UpgradeProfitLevel() {
    if (!Curves().profit || SectionsController::HasMaxLevel(*this)) return false;
    ++ProfitLevel;
    // Must follow the increment: going from level 9 to 10 looks up the milestone data of 10.
    ChangeLevelObjectWhenAvailable();
    return true;
}

bool SectionUniversal::UpgradeStandsLevel() {
    if (!Curves().stands || SectionsController::HasMaxStandsLevel(*this)) return false;
    ++StandsLevel;
    SetActiveStandsCount();
    return true;
}

bool SectionUniversal::UpgradeProcessingLevel() {
    if (!Curves().processing || SectionsController::HasMaxProcessingLevel(*this)) return false;
    ++ProcessingLevel;
    UpdateProcessingTimes();
    return true;
}

double SectionUniversal::GetEarnPerSecond() const {
    const SectionsController* c = SectionsController::Instance();
    // With no controller instance the section reports zero earnings instead of failing.
    return c ? c->GetEarnPerSecond(*this) : 0.0;
}

// Buy, CreateLevelObject and UpgradeStandsLevel all go through this method, so an override takes
// effect in each of them.
void SectionUniversal::SetActiveStandsCount() { SetActiveStands(StandsLevel); }

}  // namespace slopeside
