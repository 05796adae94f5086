/*
 * Keeps an object's active state in step with whether a section kind is bought. Both events lead
 * to Refresh, which reads the state from the section itself rather than from the payload, so it
 * can be called at any time.
 */
#include "game/economy/EnableDisableWithSection.h"

#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"

namespace slopeside {

void EnableDisableWithSection::Awake() {
    EventsController::RegisterListener(SceneEvent::PostEverythingLoaded, this, &EnableDisableWithSection::OnChanged);
    EventsController::RegisterListener(SectionsControllerEvent::SectionBought, this, &EnableDisableWithSection::OnChanged);
}

void EnableDisableWithSection::OnDestroy() {
    EventsController::UnregisterListener(SceneEvent::PostEverythingLoaded, this, &EnableDisableWithSection::OnChanged);
    EventsController::UnregisterListener(SectionsControllerEvent::SectionBought, this, &EnableDisableWithSection::OnChanged);
}

void EnableDisableWithSection::Refresh() {
    const SectionsController* sections = SectionsController::Instance();
    const SectionBase* section = sections ? sections->GetSectionByType(sectionType) : nullptr;
    // Without a controller or such a section the object stays as it is.
    if (!section) return;
    switch (enableType) {
        case EnableType::EnableWhenBought: gameObject().SetActive(section->IsBought); break;
        case EnableType::EnableWhenNotBought: gameObject().SetActive(!section->IsBought); break;
        // Unlike EnableWhenNotBought, this never shows the object, so one hidden for another
        // reason stays hidden.
        case EnableType::DisableWhenBought:
            if (section->IsBought) gameObject().SetActive(false);
            break;
    }
}

}  // namespace slopeside
