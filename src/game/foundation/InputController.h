#pragma once
#include "game/foundation/Events.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// Whether a view that blocks the world (a panel, a dialog) is open: world taps and gestures
// are ignored then.
bool IsBlockingViewOpen();

// Publishes raw touches and the back key as events, for the tutorial and the exit dialog.
class InputController : public MonoSingleton<InputController> {
public:
    using EventType = InputControllerEventType;
    void OnEnable() override;
    void Update() override;
};

}  // namespace slopeside
