/*
 * Holds the behaviour that sections share: swapping the objects that show them and keeping track
 * of their service points. Buying or reaching a milestone leads to CreateLevelObject, which each
 * concrete class supplies. Service points move from the current list to a still-busy list when
 * they are retired, so clients being served can finish at the old object. Retiring must come
 * before the new points are listed, because listing empties the current list.
 */
#include "game/economy/SectionBase.h"

#include <algorithm>

#include "engine/anim/Renderer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/simulation/ProgressableObjective.h"

namespace slopeside {

// ------------------------------------------------------------------------------- SectionBase

void SectionBase::Buy() {
    DisableNotBoughtObject();
    CreateLevelObject();
    // Set last, so IsBought still has its old value while CreateLevelObject runs.
    IsBought = true;
}

// A section without data counts as not bought. Only the flag changes here; the objects in the
// scene stay as they are.
void SectionBase::ResetSection() { IsBought = data && data->isBoughtOnStart; }

void SectionBase::CreateNotBoughtObject() {
    const eng::Template* t = data ? data->GetNotBoughtTemplate() : nullptr;
    if (!t) return;
    // Replaces the stored reference, so DisableNotBoughtObject reaches only the object created
    // last.
    notBoughtObject = &InstantiateInPlace(*t);
}

void SectionBase::DisableNotBoughtObject() {
    if (eng::SceneObject* o = notBoughtObject.Get()) o->SetActive(false);
}

void SectionBase::DisableCurrentLevelObjectsRenderers() {
    eng::SceneObject* o = CurrentLevelObject.Get();
    if (!o) return;
    for (eng::Renderer* r : o->GetComponentsInChildren<eng::Renderer>(true)) r->SetEnabled(false);
}

const SectionCurves& SectionBase::Curves() const {
    // The cache is keyed by the data pointer: assigning another definition refreshes it, but
    // editing the curve list of the same definition does not. Without data every curve is nullptr,
    // and so is any curve the definition lacks.
    if (curvesFor_ != data) {
        curves_ = {};
        if (data) {
            curves_.profit = data->GetUpgradeType<UpgradeProfitData>();
            curves_.processing = data->GetUpgradeType<UpgradeProcessingData>();
            curves_.toiToiProcessing = data->GetUpgradeType<UpgradeToiToiProcessingData>();
            curves_.stands = data->GetUpgradeType<UpgradeStandsData>();
            curves_.liftSpeed = data->GetUpgradeType<UpgradeSnowLiftSpeedData>();
            curves_.liftSlots = data->GetUpgradeType<UpgradeSnowLiftSlotsData>();
            curves_.toiToiQueue = data->GetUpgradeType<UpgradeToiToiQueueData>();
        }
        curvesFor_ = data;
    }
    return curves_;
}

eng::SceneObject& SectionBase::InstantiateInPlace(const eng::Template& t) { return world().Instantiate(t, &gameObject()); }

// On either failure CurrentLevelObject keeps its previous value, so callers must check the result
// rather than that reference.
eng::SceneObject* SectionBase::CreateLevelObjectFromMilestone(const BonusData* milestone) {
    if (!milestone) {
        eng::Log::Dev("{} '{}': no milestone for the level object", SectionTypeName(Type()), name());
        return nullptr;
    }
    const eng::Template* t = milestone->GetSceneTemplate();
    if (!t) {
        eng::Log::Dev("{} '{}': milestone {} has no scene template", SectionTypeName(Type()), name(), milestone->level);
        return nullptr;
    }
    eng::SceneObject& o = InstantiateInPlace(*t);
    CurrentLevelObject = &o;
    return &o;
}

bool SectionBase::MilestoneChangesLevelObject(const BonusData* milestone) const {
    if (!milestone) return false;
    const eng::Template* t = milestone->GetSceneTemplate();
    if (!t) return false;
    const eng::SceneObject* current = CurrentLevelObject.Get();
    // Compares names, which works because a level object is named like its template. Renaming the
    // object would make the same template look new, and two templates sharing a name count as one.
    // Without a current object any template is a change.
    return !current || current->name() != t->name();
}

void SectionBase::ReplaceLevelObjectAtMilestone(const BonusData* milestone) {
    if (!MilestoneChangesLevelObject(milestone)) return;
    // Retire first: creating the new object overwrites CurrentLevelObject, and the old one could
    // then no longer be reached through it. CreateLevelObject is not handed the milestone and has
    // to find its template itself.
    SetCurrentLevelObjectAsUnused();
    CreateLevelObject();
}

// ---------------------------------------------------------------------- IProgressableSection

std::vector<ProgressableObjective*> IProgressableSection::ProgressableObjectivesOrderByClientsCount() const {
    std::vector<ProgressableObjective*> out;
    const int inUse = StandsInUse();
    for (const auto& ref : ProgressableObjectives) {
        ProgressableObjective* p = ref.Get();
        // Stopping here instead of skipping relies on stand indices rising with the position in
        // the list. An empty reference also ends the walk, even if later points exist.
        if (!p || p->StandIndex >= inUse) break;
        out.push_back(p);
    }
    // Equal counts keep stand order: counts 2, 0, 2, 0 give stands 1, 3, 0, 2.
    std::stable_sort(out.begin(), out.end(),
                     [](const ProgressableObjective* a, const ProgressableObjective* b) { return a->ClientsCount() < b->ClientsCount(); });
    return out;
}

double IProgressableSection::AvgProgressablesQueue() const {
    const int inUse = StandsInUse();
    int points = 0;
    double clients = 0.0;
    for (const auto& ref : ProgressableObjectives) {
        const ProgressableObjective* p = ref.Get();
        if (!p || p->StandIndex >= inUse) break;
        ++points;
        clients += p->ClientsCount();
    }
    // Three stands in use with 3, 0 and 2 clients give 5 / 3, about 1.67; the test avoids dividing
    // by zero.
    return points == 0 ? 0.0 : clients / points;
}

ProgressableObjective* IProgressableSection::GetProgressingObjective(int standIndex) const {
    return FindStillBusy(standIndex, true);
}

// Several replaced objects can each have left a point with the same stand index; the one retired
// earliest is returned. Finished points stay listed until the next retirement, so without
// mustBeServing the result may already be idle.
ProgressableObjective* IProgressableSection::FindStillBusy(int standIndex, bool mustBeServing) const {
    for (const auto& ref : PreviousLevelObjectProgressableObjectivesStillBusy) {
        ProgressableObjective* p = ref.Get();
        if (p && p->StandIndex == standIndex && (!mustBeServing || p->IsProgressing())) return p;
    }
    return nullptr;
}

void IProgressableSection::ListProgressableObjectives(eng::SceneObject& levelObject) {
    ProgressableObjectives.clear();
    for (ProgressableObjective* p : levelObject.GetComponentsInChildren<ProgressableObjective>(true)) {
        // The size before the insertion is the new entry's position, which gives the indices 0, 1,
        // 2 and so on that the early stops above depend on.
        p->StandIndex = static_cast<int>(ProgressableObjectives.size());
        ProgressableObjectives.emplace_back(p);
    }
}

void IProgressableSection::SetActiveStands(int standsLevel) const {
    // The cast makes the comparison signed, so a level of 0 or below switches every stand off.
    // Level 2 of 5 leaves stands 0 and 1 active.
    for (size_t i = 0; i < ProgressableObjectives.size(); ++i)
        if (ProgressableObjective* p = ProgressableObjectives[i].Get())
            p->gameObject().SetActive(static_cast<long long>(i) < standsLevel);
}

void IProgressableSection::MarkProgressableObjectivesInitialized() const {
    for (const auto& ref : ProgressableObjectives)
        if (ProgressableObjective* p = ref.Get()) p->IsInitialized = true;
}

// Every current point is marked unused, but only busy ones are carried over. Finished or vanished
// points of earlier objects are dropped before the new ones are appended, which keeps the list
// from growing with each replacement and leaves it ordered by retirement.
void IProgressableSection::RetireProgressableObjectives() {
    for (const auto& ref : ProgressableObjectives)
        if (ProgressableObjective* p = ref.Get()) p->IsMarkedUnused = true;
    auto& stillBusy = PreviousLevelObjectProgressableObjectivesStillBusy;
    stillBusy.erase(std::remove_if(stillBusy.begin(), stillBusy.end(),
                                   [](const auto& ref) { return !ref.Get() || !ref->IsBusy(); }),
                    stillBusy.end());
    for (const auto& ref : ProgressableObjectives)
        if (ProgressableObjective* p = ref.Get(); p && p->IsBusy()) stillBusy.push_back(ref);
    ProgressableObjectives.clear();
}

// Includes the retired points, so clients still at a replaced object also get the new processing
// time.
void IProgressableSection::UpdateProcessingTimes() const {
    for (const auto& ref : PreviousLevelObjectProgressableObjectivesStillBusy)
        if (ProgressableObjective* p = ref.Get()) p->UpdateProcessingTime();
    for (const auto& ref : ProgressableObjectives)
        if (ProgressableObjective* p = ref.Get()) p->UpdateProcessingTime();
}

}  // namespace slopeside
