#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/MonoSingleton.h"
#include "game/foundation/Payload.h"
#include "game/ui/BaseView.h"

namespace slopeside {

// The view manager: every started view, the visible ones in the order they were shown (the
// back key closes the last), the panel switcher's current and previous view, and whether a
// blocking view is open (world taps and gestures are ignored then).
//
// Views of the except-list (tutorial hand, tutorial, off-screen arrows) never enter the
// visible list and never block. The list is read once per view, when it is first checked.
class CanvasController : public MonoSingleton<CanvasController> {
public:
    std::vector<eng::Ref<BaseView>> views;
    std::vector<eng::Ref<BaseView>> visibleViews;
    eng::Ref<BaseView> currentView;
    eng::Ref<BaseView> previousView;
    std::vector<std::string> exceptVisibleViewsToHide{"TutorialHandView", "TutorialView", "TutorialOffscreenArrowView",
                                                      "HelicopterOffscreenArrowView"};

    void OnEnable() override;
    void OnDisable() override;

    // The first started view of type T (or derived from it).
    template <class T> T* GetView() const {
        for (const auto& r : views)
            if (T* t = dynamic_cast<T*>(r.Get())) return t;
        return nullptr;
    }
    // The first started view whose registered type name is `name`.
    BaseView* GetView(const std::string& name) const;

    // The panel switcher: hides the current view (animated), then shows the view asked for,
    // which becomes current. A view that does not exist leaves nothing current.
    template <class T> void ChangeViewTo() { ChangeViewTo(GetView<T>()); }
    void ChangeViewTo(const std::string& name);
    void ChangeViewTo(BaseView* view);

    // Closes the most recently shown view (the device back key).
    void HideLastVisibleView();
    // Some view outside the except-list is visible.
    bool IsAnyViewActive() const;
    bool IsExempt(const BaseView& view) const;

private:
    void OnViewCreated(const Payload& p);
    void OnViewDestroyed(const Payload& p);
    void OnViewShowStarted(const Payload& p);
    void OnViewHideStarted(const Payload& p);
    void OnButtonEscape(const Payload& p);
};

// On a button: a click opens a view through the panel switcher (ChangeViewTo), by its type
// name. A view that is not in the game yet only closes the current one.
class ChangeViewOnClick : public eng::Component {
public:
    std::string view;
    template <class V> void Reflect(V& v) { v.Required("view", view); }
    void Awake() override;
    void OnDestroy() override;

private:
    int listener_ = 0;
};

// On a button: a click closes the view it belongs to (animated).
class HideViewOnClick : public eng::Component {
public:
    void Awake() override;
    void OnDestroy() override;

private:
    int listener_ = 0;
};

}  // namespace slopeside
