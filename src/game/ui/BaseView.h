#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Canvas;
}

namespace slopeside {

// A view's show and hide animation (on the view's own object).
class IShowHideAnimation {
public:
    virtual ~IShowHideAnimation() = default;
    virtual void StartHideTween(std::function<void()> onCompleted) = 0;
    virtual void StartShowTween() = 0;
};

// Marks a view that covers the whole screen: the world camera stops drawing while it is shown.
class DisableCameraRendering : public eng::Component {};

// Whether the world camera draws (switched off under full-screen views). The camera, once it
// exists, follows this flag.
struct WorldCamera {
    static bool RenderingEnabled() { return rendering_; }
    static void SetRenderingEnabled(bool on) { rendering_ = on; }

private:
    inline static bool rendering_ = true;
};

// Base of every panel, dialog and overlay. A view with a canvas is visible while its canvas is
// enabled; one without is visible while its object is active. Views register with the view
// manager through events when they start and unregister when destroyed.
//
// A view is authored in the setup scene (its canvas, placement and widgets) and gets a small
// subclass only where it has logic; BaseView itself is usable for views without any.
//
// Hiding takes effect for input at once: the canvas's input receiver is switched off when the
// hide starts, so nothing on a closing view can be pressed during its hide animation. Showing
// a view while its hide animation runs cancels the hide.
class BaseView : public eng::Component {
public:
    bool autoHideOnStart = true;
    template <class V> void Reflect(V& v) { v("autoHideOnStart", autoHideOnStart); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    virtual void Show();
    void Hide() { Hide(true); }
    void Hide(bool useTween);
    void StartHide();
    bool IsVisible() const;
    // Between Hide and the end of its animation.
    bool IsHiding() const { return hiding_; }

    virtual void OnBeforeShowing() {}
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnHideWithEscape() {}

    // The view's registered type name ("StatsView"), by which scripts and buttons name it; a
    // view without a class of its own is named by its object.
    std::string ViewName() const;
    eng::Canvas* canvas() const { return canvas_.Get(); }
    IShowHideAnimation* showHideAnimation() const { return showHide_; }
    bool isFullScreen() const { return fullScreen_; }

private:
    eng::Ref<eng::Canvas> canvas_;
    IShowHideAnimation* showHide_ = nullptr;  // a component of this object
    bool fullScreen_ = false;
    bool hiding_ = false;
    uint32_t hideGeneration_ = 0;
};

}  // namespace slopeside
