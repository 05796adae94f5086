#include "engine/anim/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace eng {

Camera* Camera::Main() {
    // From the cameras' own index, not a walk of the hierarchy: asked several times a frame.
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    Camera* first = nullptr;
    for (Component* c : w->ComponentsOfExactType<Camera>()) {
        auto* cam = static_cast<Camera*>(c);
        if (!cam->enabled() || !cam->gameObject().activeInHierarchy()) continue;
        if (cam->gameObject().tag() == "MainCamera") return cam;
        if (!first) first = cam;
    }
    return first;
}

Mat4 Camera::ViewMatrix() const {
    // The world's axes are left-handed (x east, y up, z north, as content is authored), the
    // clip space's right-handed: the view puts the camera's right axis to the right of the
    // screen, its up axis up and its forward axis into the screen, which mirrors handedness
    // (front faces wind the other way round).
    const Transform& t = transform();
    const Vec3 p = t.position(), r = t.right(), u = t.up(), f = t.forward();
    Mat4 v(1.0f);
    v[0][0] = r.x, v[1][0] = r.y, v[2][0] = r.z;
    v[0][1] = u.x, v[1][1] = u.y, v[2][1] = u.z;
    v[0][2] = -f.x, v[1][2] = -f.y, v[2][2] = -f.z;
    v[3][0] = -glm::dot(r, p);
    v[3][1] = -glm::dot(u, p);
    v[3][2] = glm::dot(f, p);
    return v;
}

Mat4 Camera::ProjectionMatrix() const {
    const float aspect = Display::aspect();
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect;
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(const Vec2& screenPoint) const {
    const float w = static_cast<float>(std::max(1, Display::width));
    const float h = static_cast<float>(std::max(1, Display::height));
    const float nx = 2.0f * screenPoint.x / w - 1.0f;
    const float ny = 1.0f - 2.0f * screenPoint.y / h;
    const Mat4 inv = glm::inverse(ViewProjection());
    Vec4 a = inv * Vec4(nx, ny, -1.0f, 1.0f);
    Vec4 b = inv * Vec4(nx, ny, 1.0f, 1.0f);
    a /= a.w;
    b /= b.w;
    return Ray{Vec3(a), glm::normalize(Vec3(b) - Vec3(a))};
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 c = ViewProjection() * Vec4(world, 1.0f);
    const float depth = glm::dot(world - transform().position(), transform().forward());
    if (c.w != 0.0f) c /= c.w;
    return Vec3(c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f, depth);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 v = WorldToViewportPoint(world);
    return Vec3(v.x * static_cast<float>(Display::width), (1.0f - v.y) * static_cast<float>(Display::height), v.z);
}

bool Camera::FrustumContains(const Bounds& b) const {
    // Clip-space test of the box's eight corners against each plane in turn: the box is out
    // only when all corners lie beyond one plane.
    const Mat4 vp = ViewProjection();
    Vec4 corners[8];
    const Vec3 lo = b.Min(), hi = b.Max();
    for (int i = 0; i < 8; ++i)
        corners[i] = vp * Vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1.0f);
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            bool allOut = true;
            for (const Vec4& c : corners)
                if (sign * c[axis] <= c.w) {
                    allOut = false;
                    break;
                }
            if (allOut) return false;
        }
    }
    return true;
}

}  // namespace eng
