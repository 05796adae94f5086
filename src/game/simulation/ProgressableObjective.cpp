#include "game/simulation/ProgressableObjective.h"

#include <algorithm>

#include "engine/time/Time.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/progression/SpecialBonusController.h"
#include "game/simulation/ClientAgent.h"

namespace slopeside {

SectionBase* ProgressableObjective::ParentSectionBase() {
    if (SectionBase* s = parentSection_.Get()) return s;
    SectionBase* s = GetComponentInParent<SectionBase>(true);
    parentSection_ = s;
    return s;
}

IProgressableSection* ProgressableObjective::ParentSection() {
    SectionBase* s = ParentSectionBase();
    return s ? s->AsProgressable() : nullptr;
}

void ProgressableObjective::SetCurrentAgent(ClientAgent* agent) {
    CurrentAgent = agent;
    isProgressing_ = true;
    ProgressMaxValue = GetProgressMaxValue();
    ProgressValue = 0.0f;
    EventsController::TriggerEvent(ProgressableStateEvent::Started, agent);
}

void ProgressableObjective::StopProgress(ClientAgent* agent) {
    if (!IsBusy()) return;
    CurrentAgent.Reset();
    isProgressing_ = false;
    EventsController::TriggerEvent(ProgressableStateEvent::Completed, agent);
}

void ProgressableObjective::UpdateProcessingTime() { ProgressMaxValue = GetProgressMaxValue(); }

float ProgressableObjective::GetProgressMaxValue() {
    SectionBase* section = ParentSectionBase();
    if (!section) return -1.0f;
    if (section->AsUnite()) return SectionsController::GetProcessingTime(*section);
    if (section->AsSeparate()) return SectionsController::GetProcessingTime(*section, StandIndex);
    return -1.0f;
}

void ProgressableObjective::AddClient(ClientAgent* agent) {
    if (agent) clients_.emplace_back(agent);
}

void ProgressableObjective::RemoveClient(const ClientAgent* agent) {
    auto it = std::find_if(clients_.begin(), clients_.end(), [agent](const auto& c) { return c.Get() == agent; });
    if (it != clients_.end()) clients_.erase(it);
}

bool ProgressableObjective::ContainsClientAgent(const ClientAgent* agent) const {
    return std::any_of(clients_.begin(), clients_.end(), [agent](const auto& c) { return c.Get() == agent; });
}

void ProgressableObjective::Update() {
    if (!isProgressing_) return;
    if (!IsBusy()) {
        // The client being served is gone: the service ends with nobody to complete it.
        isProgressing_ = false;
        return;
    }
    if (ProgressValue >= ProgressMaxValue) {
        StopProgress(CurrentAgent.Get());
        return;
    }
    const SectionBase* section = ParentSectionBase();
    const bool entrance = section && section->Type() == SectionType::ParkEntrance;
    // Without the special bonus controller in the loaded scenes no bonus is active.
    const SpecialBonusController* bonuses = SpecialBonusController::Instance();
    if (entrance && bonuses && bonuses->IsInstantEntryActive()) {
        StopProgress(CurrentAgent.Get());
        return;
    }
    const float dt = eng::Time::deltaTime();
    if (!entrance && bonuses && bonuses->IsFastProgressActive()) ProgressValue += dt * bonuses->CachedFastProgressMultiplier;
    else ProgressValue += dt;
}

}  // namespace slopeside
