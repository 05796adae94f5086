/*
 * Connects the office button to the panel switcher on Awake and removes that same listener, by its
 * stored id, on destruction.
 */
#include "game/ui/CanvasOfficeUI.h"

#include "game/ui/CanvasController.h"

namespace slopeside {

void CanvasOfficeUI::Awake() {
    if (eng::Button* b = button.Get())
        listener_ = b->AddListener([] {
            if (CanvasController* cc = CanvasController::Instance()) cc->ChangeViewTo("BuildSectionView");
        });
}

void CanvasOfficeUI::OnDestroy() {
    if (eng::Button* b = button.Get()) b->RemoveListener(listener_);
}

}  // namespace slopeside
