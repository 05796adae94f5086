#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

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

// The world camera as the interface sees it: whether it draws (switched off under full-screen
// views) and which way it looks (world canvases turn to it). The camera rig keeps the pose up
// to date and follows the flag; the default looks down on the resort from the south.
struct WorldCamera {
    static bool RenderingEnabled() { return rendering_; }
    static void SetRenderingEnabled(bool on) { rendering_ = on; }
    static const eng::Vec3& Forward() { return forward_; }
    static const eng::Vec3& Up() { return up_; }
    static void SetPose(const eng::Vec3& forward, const eng::Vec3& up) {
        forward_ = forward;
        up_ = up;
        ++poseVersion_;
    }
    // Changes with every new pose (billboards turn only then).
    static uint64_t PoseVersion() { return poseVersion_; }

private:
    inline static bool rendering_ = true;
    inline static eng::Vec3 forward_{0.0f, -0.70710677f, 0.70710677f};
    inline static eng::Vec3 up_{0.0f, 0.70710677f, 0.70710677f};
    inline static uint64_t poseVersion_ = 1;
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
    friend class CanvasController;
    mutable int8_t exempt_ = -1;  // the view manager's verdict on the except-list, once asked
    eng::Ref<eng::Canvas> canvas_;
    IShowHideAnimation* showHide_ = nullptr;  // a component of this object
    bool fullScreen_ = false;
    bool hiding_ = false;
    uint32_t hideGeneration_ = 0;
};

}  // namespace slopeside
