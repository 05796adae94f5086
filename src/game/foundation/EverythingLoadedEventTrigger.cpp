/*
 * Raises the two scene-loaded events back to back from Start and keeps a static flag that turns
 * true only after both dispatches have returned.
 */
#include "game/foundation/EverythingLoadedEventTrigger.h"

#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"

namespace slopeside {

void EverythingLoadedEventTrigger::Awake() { isEverythingLoaded_ = false; }

void EverythingLoadedEventTrigger::Start() {
    EventsController::TriggerEvent(SceneEvent::EverythingLoaded);
    EventsController::TriggerEvent(SceneEvent::PostEverythingLoaded);
    isEverythingLoaded_ = true;
}

void EverythingLoadedEventTrigger::OnDestroy() { isEverythingLoaded_ = false; }

}  // namespace slopeside
