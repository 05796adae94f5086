/*
 * Polls the input once per Update and turns it into events: first the back key, then the first
 * touch on mobile or mouse button 0 elsewhere. Handlers run inside the trigger calls, before
 * Update goes on.
 */
#include "game/foundation/InputController.h"

#include "engine/input/Input.h"
#include "game/foundation/EventsController.h"
#include "game/ui/CanvasController.h"

namespace slopeside {

bool IsBlockingViewOpen() {
    const CanvasController* cc = CanvasController::Instance();
    // Without a canvas controller nothing counts as blocking.
    return cc && cc->IsAnyViewActive();
}

void InputController::OnEnable() { eng::Input::Install(world()); }

void InputController::Update() {
    if (eng::Input::GetKeyDown(eng::Key::Escape)) EventsController::TriggerEvent(EventType::ButtonEscape);
    if (eng::Input::isMobile) {
        const auto& touches = eng::Input::touches();
        if (touches.empty()) return;
        // Only the first touch in the list is followed; further fingers raise nothing.
        switch (touches.front().phase) {
            case eng::TouchPhase::Began: EventsController::TriggerEvent(EventType::ScreenTouchBegan); break;
            case eng::TouchPhase::Moved: EventsController::TriggerEvent(EventType::ScreenTouchMoved); break;
            case eng::TouchPhase::Ended: EventsController::TriggerEvent(EventType::ScreenTouchEnded); break;
            case eng::TouchPhase::Canceled: EventsController::TriggerEvent(EventType::ScreenTouchCanceled); break;
            case eng::TouchPhase::Stationary: break;
        }
        return;
    }
    // Two separate tests, so a press and release within one frame raise both events, in that
    // order.
    if (eng::Input::GetMouseButtonDown(0)) EventsController::TriggerEvent(EventType::ScreenTouchBegan);
    if (eng::Input::GetMouseButtonUp(0)) EventsController::TriggerEvent(EventType::ScreenTouchEnded);
}

}  // namespace slopeside
