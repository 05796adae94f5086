/*
 * Builds the lift once from its template and applies four levels to it: stands, processing, rope
 * speed and slots. Each upgrade needs its curve and room below the maximum, then raises the level
 * and pushes it to the gates or the lift. The slope lookup at the end serves clients on their way
 * down.
 */
#include "game/economy/SectionSnowLift.h"

#include "game/simulation/BehaviourAction.h"

#include "engine/core/Log.h"
#include "game/economy/SectionsController.h"
#include "game/simulation/SnowLift.h"

namespace slopeside {

void SectionSnowLift::ResetSection() {
    StandsLevel = 1;
    ProcessingLevel = 1;
    LiftSpeedLevel = 1;
    LiftSlotsLevel = 1;
    SectionBase::ResetSection();
}

void SectionSnowLift::CreateLevelObject() {
    const eng::Template* t = data ? data->GetNonProfitTemplate() : nullptr;
    if (!t) {
        eng::Log::Dev("snow lift '{}': no lift template", name());
        return;
    }
    eng::SceneObject& o = InstantiateInPlace(*t);
    CurrentLevelObject = &o;
    // Must be set before the slot and speed calls below, which do nothing while this reference is
    // empty.
    SnowLift = o.GetComponentInChildren<slopeside::SnowLift>(true);
    ListProgressableObjectives(o);
    // Needs the gates listed just above; the levels may already be over 1 here, for example after
    // a restored save.
    SetActiveStandsCount();
    SetSnowLiftSlots();
    SetSnowLiftSpeed();
    MarkProgressableObjectivesInitialized();
}

bool SectionSnowLift::UpgradeStandsLevel() {
    if (!Curves().stands || SectionsController::HasMaxStandsLevel(*this)) return false;
    ++StandsLevel;
    SetActiveStandsCount();
    return true;
}

bool SectionSnowLift::UpgradeProcessingLevel() {
    if (!Curves().processing || SectionsController::HasMaxProcessingLevel(*this)) return false;
    ++ProcessingLevel;
    UpdateProcessingTimes();
    return true;
}

bool SectionSnowLift::UpgradeLiftSpeedLevel() {
    if (!Curves().liftSpeed || SectionsController::HasMaxLiftSpeedLevel(*this)) return false;
    ++LiftSpeedLevel;
    SetSnowLiftSpeed();
    return true;
}

bool SectionSnowLift::UpgradeLiftSlotsLevel() {
    if (!Curves().liftSlots || SectionsController::HasMaxLiftSlotsLevel(*this)) return false;
    ++LiftSlotsLevel;
    SetSnowLiftSlots();
    return true;
}

ProgressableObjective* SectionSnowLift::GetProgressingObjective(int standIndex) const {
    return FindStillBusy(standIndex, false);
}

void SectionSnowLift::SetSnowLiftSlots() {
    // Before the lift exists the level is only stored, and CreateLevelObject applies it later.
    if (slopeside::SnowLift* lift = SnowLift.Get()) lift->SetSnowLiftSlots(*this);
}

void SectionSnowLift::SetSnowLiftSpeed() {
    // The controller turns the level into a speed, so the lift receives the resulting value and
    // not the level.
    if (slopeside::SnowLift* lift = SnowLift.Get()) lift->SetSnowLiftSpeed(SectionsController::GetSnowLiftSpeed(*this));
}

}  // namespace slopeside

namespace slopeside {

BehaviourAction* SectionSnowLift::SkiSlopeSequencer() const {
    static std::vector<ActionSequencer*> found;  // kept: asked each time a client changes floor
    // The buffer is shared by all lifts, so the last call's results must go first. Being static,
    // it also makes this method unfit for calls from several threads at once.
    found.clear();
    gameObject().GetComponentsInChildren<ActionSequencer>(found, false);
    // The first match in search order wins; with no tagged sequence the caller gets null.
    for (ActionSequencer* s : found)
        if (s->gameObject().CompareTag("SkiSlope")) return s;
    return nullptr;
}

}  // namespace slopeside
