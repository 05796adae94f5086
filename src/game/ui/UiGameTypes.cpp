#include "game/ui/UiGameTypes.h"

#include "engine/ui/Widgets.h"
#include "game/foundation/ClickableObjective.h"
#include "game/ui/BaseView.h"
#include "game/ui/CanvasController.h"
#include "game/ui/CanvasOfficeUI.h"
#include "game/ui/HudViews.h"
#include "game/ui/TopBarView.h"
#include "game/ui/UIWorldTexts.h"

namespace slopeside {

void RegisterUiGameTypes(eng::TypeRegistry& r) {
    eng::RegisterUiTypes(r);
    r.RegisterComponent<ClickableObjective>("ClickableObjective");
    r.RegisterComponent<CanvasController>("CanvasController");
    r.RegisterComponent<BaseView>("BaseView");
    r.RegisterComponent<DisableCameraRendering>("DisableCameraRendering");
    r.RegisterComponent<ChangeViewOnClick>("ChangeViewOnClick");
    r.RegisterComponent<HideViewOnClick>("HideViewOnClick");
    r.RegisterComponent<TopBarView>("TopBarView");
    r.RegisterComponent<CanvasOfficeUI>("CanvasOfficeUI");
    r.RegisterComponent<TopView>("TopView");
    r.RegisterComponent<BottomView>("BottomView");
    r.RegisterComponent<LeftView>("LeftView");
    r.RegisterComponent<RightView>("RightView");
    r.RegisterComponent<UIWorldText>("UIWorldText");
    r.RegisterComponent<UIWorldTextsController>("UIWorldTextsController");
}

}  // namespace slopeside
