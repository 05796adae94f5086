/*
 * Runs the toilets' stand, processing and queue levels. Processing does double duty: it sets the
 * service times and also picks the model, by the milestones of the toilets' own curve, where the
 * profit-making sections use their profit level.
 */
#include "game/economy/SectionToiToi.h"

#include "game/economy/SectionsController.h"

namespace slopeside {

void SectionToiToi::ResetSection() {
    ProcessingLevel = 1;
    StandsLevel = 1;
    QueueLevel = 1;
    SectionBase::ResetSection();
}

void SectionToiToi::CreateLevelObject() {
    const UpgradeToiToiProcessingData* curve = Curves().toiToiProcessing;
    // Without a curve a null milestone is passed on; if no object comes back, no cabins are listed
    // or activated.
    eng::SceneObject* o = CreateLevelObjectFromMilestone(curve ? curve->GetBonusDataByLevel(ProcessingLevel) : nullptr);
    if (!o) return;
    ListProgressableObjectives(*o);
    SetActiveStandsCount();
    MarkProgressableObjectivesInitialized();
}

void SectionToiToi::SetCurrentLevelObjectAsUnused() {
    RetireProgressableObjectives();
    DisableCurrentLevelObjectsRenderers();
}

void SectionToiToi::ChangeLevelObjectWhenAvailable() {
    // Without this curve the current model stays.
    if (const auto* curve = Curves().toiToiProcessing) ReplaceLevelObjectAtMilestone(curve->GetBonusDataByLevel(ProcessingLevel));
}

bool SectionToiToi::UpgradeStandsLevel() {
    if (!Curves().stands || SectionsController::HasMaxStandsLevel(*this)) return false;
    ++StandsLevel;
    SetActiveStandsCount();
    return true;
}

bool SectionToiToi::UpgradeProcessingLevel() {
    if (!Curves().processing || SectionsController::HasMaxProcessingLevel(*this)) return false;
    ++ProcessingLevel;
    UpdateProcessingTimes();
    // Comes after the increment because the milestone is looked up by the new level.
    ChangeLevelObjectWhenAvailable();
    return true;
}

bool SectionToiToi::UpgradeQueueLevel() {
    if (!Curves().toiToiQueue || SectionsController::HasMaxToiToiQueueLevel(*this)) return false;
    // Nothing is pushed to the cabins here; the new level is only stored.
    ++QueueLevel;
    return true;
}

}  // namespace slopeside
