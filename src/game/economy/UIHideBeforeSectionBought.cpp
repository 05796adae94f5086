/*
 * Shows or hides one interface element by whether a given section is bought. The registered events
 * all lead to the same Refresh, which reads the current state from the controllers and not from
 * the event's payload, so their order does not matter.
 */
#include "game/economy/UIHideBeforeSectionBought.h"

#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/LevelController.h"

namespace slopeside {

void UIHideBeforeSpecificSectionBought::Awake() {
    EventsController::RegisterListener(SectionsControllerEvent::SectionsLoaded, this, &UIHideBeforeSpecificSectionBought::OnChanged);
    EventsController::RegisterListener(SectionsControllerEvent::SectionBought, this, &UIHideBeforeSpecificSectionBought::OnChanged);
    EventsController::RegisterListener(GameControllerEvent::GameReseted, this, &UIHideBeforeSpecificSectionBought::OnChanged);
    // Sets the right state for an element created after the sections have loaded, without waiting
    // for the next event.
    Refresh();
}

void UIHideBeforeSpecificSectionBought::OnDestroy() {
    EventsController::UnregisterListener(SectionsControllerEvent::SectionsLoaded, this, &UIHideBeforeSpecificSectionBought::OnChanged);
    EventsController::UnregisterListener(SectionsControllerEvent::SectionBought, this, &UIHideBeforeSpecificSectionBought::OnChanged);
    EventsController::UnregisterListener(GameControllerEvent::GameReseted, this, &UIHideBeforeSpecificSectionBought::OnChanged);
}

void UIHideBeforeSpecificSectionBought::Refresh() {
    const SectionsController* sections = SectionsController::Instance();
    const LevelController* levels = LevelController::Instance();
    // With either controller absent the element keeps its present state until a later event.
    if (!sections || !levels) return;
    if (levels->CurrentLevelDataIndex != 0) {
        gameObject().SetActive(true);
        return;
    }
    // The lookup gives null while the list is unfilled or has no such section, and the element is
    // then hidden.
    const SectionBase* section = sections->GetSectionByType(sectionType);
    gameObject().SetActive(section && section->IsBought);
}

}  // namespace slopeside
