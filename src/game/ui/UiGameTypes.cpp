/*
 * Fills the type registry with the interface's component types, pairing each C++ class with a
 * string name. The engine's widgets go in first through their own function, then the game's
 * components follow one by one. Nothing is created here; the includes are there to bring in the
 * definitions of the classes named below.
 */
#include "game/ui/UiGameTypes.h"

#include "engine/ui/Widgets.h"
#include "game/foundation/ClickableObjective.h"
#include "game/ui/BaseView.h"
#include "game/ui/CanvasController.h"
#include "game/ui/CanvasOfficeUI.h"
#include "game/ui/HudViews.h"
#include "game/ui/FlowActions.h"
#include "game/ui/FlyingCurrency.h"
#include "game/ui/TopBarView.h"
#include "game/ui/UiComponents.h"
#include "game/ui/ViewAnimations.h"
#include "game/ui/UIWorldTexts.h"

namespace slopeside {

void RegisterUiGameTypes(eng::TypeRegistry& r) {
    // The widgets go into the same registry, so a caller of this function need not register them
    // itself.
    eng::RegisterUiTypes(r);
    // Nothing ties the string to the class name: a class can be renamed without touching content,
    // while a changed string changes the name that content must use.
    r.RegisterComponent<ClickableObjective>("ClickableObjective");
    r.RegisterComponent<CanvasController>("CanvasController");
    r.RegisterComponent<BaseView>("BaseView");
    r.RegisterComponent<DisableCameraRendering>("DisableCameraRendering");
    r.RegisterComponent<ChangeViewOnClick>("ChangeViewOnClick");
    r.RegisterComponent<HideViewOnClick>("HideViewOnClick");
    r.RegisterComponent<TopBarView>("TopBarView");
    r.RegisterComponent<CanvasOfficeUI>("CanvasOfficeUI");
    r.RegisterComponent<TopView>("TopView");
    // These five fill their fields through Reflect, where `progressFill` is required and the
    // others, such as `safeArea`, are plain entries.
    r.RegisterComponent<UIProgressBar>("UIProgressBar");
    r.RegisterComponent<SafeArea>("SafeArea");
    r.RegisterComponent<UIBillboard>("UIBillboard");
    r.RegisterComponent<UILocalPositionY>("UILocalPositionY");
    r.RegisterComponent<SetTransformOnStart>("SetTransformOnStart");
    r.RegisterComponent<CubicBezierTween>("CubicBezierTween");
    r.RegisterComponent<FlyingCurrencyView>("FlyingCurrencyView");
    r.RegisterComponent<ShowHideViewTween>("ShowHideViewTween");
    r.RegisterComponent<ScaleTween>("ScaleTween");
    r.RegisterComponent<RightViewTween>("RightViewTween");
    r.RegisterComponent<FlowActionsController>("FlowActionsController");
    r.RegisterComponent<FlowActionsSequencer>("FlowActionsSequencer");
    r.RegisterComponent<CanvasGroupInitializer>("CanvasGroupInitializer");
    r.RegisterComponent<DoWaitForSeconds>("DoWaitForSeconds");
    r.RegisterComponent<DoObjectActive>("DoObjectActive");
    r.RegisterComponent<DoCanvasGroupInteractable>("DoCanvasGroupInteractable");
    r.RegisterComponent<DoShowView>("DoShowView");
    r.RegisterComponent<DoFadeInCanvasGroup>("DoFadeInCanvasGroup");
    r.RegisterComponent<DoFadeOutCanvasGroup>("DoFadeOutCanvasGroup");
    r.RegisterComponent<DoPlayLegacyAnimation>("DoPlayLegacyAnimation");
    r.RegisterComponent<DoPlayParticles>("DoPlayParticles");
    r.RegisterComponent<DoShowPartialUI>("DoShowPartialUI");
    r.RegisterComponent<DoShowUI>("DoShowUI");
    r.RegisterComponent<DoHideUI>("DoHideUI");
    r.RegisterComponent<BottomView>("BottomView");
    r.RegisterComponent<LeftView>("LeftView");
    r.RegisterComponent<RightView>("RightView");
    // Both halves of the floating texts are needed: the text has a required `label` and the
    // controller a required `worldTextTemplate`.
    r.RegisterComponent<UIWorldText>("UIWorldText");
    r.RegisterComponent<UIWorldTextsController>("UIWorldTextsController");
}

}  // namespace slopeside
