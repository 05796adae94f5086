#pragma once
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// The world canvas over the resort office: its button opens the build panel through the panel
// switcher. The tutorial hides it during the opening and points at its button later.
class CanvasOfficeUI : public MonoSingleton<CanvasOfficeUI> {
public:
    eng::Ref<eng::Button> button;
    template <class V> void Reflect(V& v) { v.Required("button", button); }

    void Awake() override;
    void OnDestroy() override;
    void Show() { gameObject().SetActive(true); }
    void Hide() { gameObject().SetActive(false); }
    eng::Button* Button() const { return button.Get(); }

private:
    int listener_ = 0;
};

}  // namespace slopeside
