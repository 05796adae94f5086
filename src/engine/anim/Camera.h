#pragma once
#include <cmath>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/math/Ray.h"

namespace eng {

// The drawing surface the cameras fill (not the interface's layout units): its size in pixels and how many pixels make one point
// of the interface (the display's DPI over 96, times the player's interface scale). Screen
// points have their origin at the top-left corner, y downwards, as the window reports them.
// Headless runs keep the defaults.
struct Display {
    static inline int width = 1280;
    static inline int height = 720;
    static inline float pointScale = 1.0f;
    static float aspect() { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f; }
};

// A camera looking along its object's forward axis (+z), up along its up axis. Orthographic
// cameras show `orthographicSize` world units from the centre to the top of the screen.
// `renderingEnabled` is off while a full-screen view hides the world.
class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 10.0f;
    float fieldOfView = 60.0f;  // vertical, degrees, for perspective cameras
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool renderingEnabled = true;

    template <class V> void Reflect(V& v) {
        v("orthographic", orthographic);
        v("orthographicSize", orthographicSize);
        v("fieldOfView", fieldOfView);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        if constexpr (requires { v.Fail(std::string(), std::string()); }) {
            const float values[] = {orthographicSize, fieldOfView, nearClipPlane, farClipPlane};
            for (float f : values)
                if (!std::isfinite(f)) v.Fail(v.PointerOf("orthographicSize"), "camera values must be finite numbers");
            if (orthographicSize <= 0.0f) v.Fail(v.PointerOf("orthographicSize"), "must be above 0");
            if (!(farClipPlane > nearClipPlane)) v.Fail(v.PointerOf("farClipPlane"), "must be beyond nearClipPlane");
        }
    }

    // The main camera: the first enabled camera on an active object tagged "MainCamera", else
    // the first enabled camera; nullptr when there is none.
    static Camera* Main();

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    // The ray from the near plane through a screen point (pixels, top-left origin).
    Ray ScreenPointToRay(const Vec2& screenPoint) const;
    // Pixels (top-left origin) and, in z, the distance in front of the camera.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // (0,0) bottom-left to (1,1) top-right, z the distance in front of the camera.
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    // Whether any part of the box is inside the camera's view.
    bool FrustumContains(const Bounds& worldBounds) const;
};

}  // namespace eng
