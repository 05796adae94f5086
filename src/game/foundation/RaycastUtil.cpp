/*
 * Answers where a ray meets the world, in two ways. Collider queries go through the physics engine
 * with a layer mask, and the camera variants first turn a screen point into a ray. Plane queries
 * need no colliders: they solve for a horizontal plane in RayPlane, which the world position
 * methods share.
 */
#include "game/foundation/RaycastUtil.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace slopeside {

using eng::Vec2;
using eng::Vec3;

eng::RaycastHit RaycastUtil::GetRaycastHit(const Vec3& from, const Vec3& dir, eng::LayerMask mask) {
    eng::RaycastHit hit;
    // A miss hands back a fresh hit, so nothing the query may have written leaks out.
    if (!eng::Physics::Raycast(from, dir, eng::Physics::kInfinity, mask, hit)) hit = eng::RaycastHit{};
    return hit;
}

std::vector<eng::RaycastHit> RaycastUtil::GetRaycastHitAll(const Vec3& from, const Vec3& dir, eng::LayerMask mask) {
    return eng::Physics::RaycastAll(eng::Ray{from, dir}, eng::Physics::kInfinity, mask);
}

eng::RaycastHit RaycastUtil::GetRaycastHitFromLinecast(const Vec3& start, const Vec3& end, eng::LayerMask mask) {
    eng::RaycastHit hit;
    if (!eng::Physics::Linecast(start, end, mask, hit)) hit = eng::RaycastHit{};
    return hit;
}

eng::RaycastHit RaycastUtil::GetCameraRaycastHit(const eng::Camera& camera, const Vec2& screenPoint, eng::LayerMask mask) {
    const eng::Ray ray = camera.ScreenPointToRay(screenPoint);
    return GetRaycastHit(ray.origin, ray.direction, mask);
}

std::vector<eng::RaycastHit> RaycastUtil::GetCameraRaycastHitAll(const eng::Camera& camera, const Vec2& screenPoint,
                                                                 eng::LayerMask mask) {
    const eng::Ray ray = camera.ScreenPointToRay(screenPoint);
    return GetRaycastHitAll(ray.origin, ray.direction, mask);
}

Vec3 RaycastUtil::GetCameraRaycastHitPoint(const eng::Camera& camera, const Vec2& screenPoint, eng::LayerMask mask) {
    const eng::RaycastHit hit = GetCameraRaycastHit(camera, screenPoint, mask);
    // A miss and a hit exactly at the origin look the same here; a caller that must tell them
    // apart needs GetCameraRaycastHit.
    return hit.collider() ? hit.point : Vec3(0.0f);
}

eng::RaycastHit RaycastUtil::GetTwoVectorsCenterHit(const eng::Camera& camera, const Vec2& first, const Vec2& second,
                                                    eng::LayerMask mask) {
    // The midpoint is taken in pixels before casting: (100, 200) and (300, 400) cast one ray
    // through (200, 300).
    return GetCameraRaycastHit(camera, (first + second) * 0.5f, mask);
}

bool RaycastUtil::RayPlane(const Vec3& origin, const Vec3& dir, float height, bool facingUp, float& distance) {
    const float len = glm::length(dir);
    // Written as a negated comparison so that a NaN length is rejected along with zero.
    if (!(len > 0.0f) || !std::isfinite(len)) return false;
    const Vec3 d = dir / len;
    // A plane is hit from either side, as long as the ray is not parallel to it and the
    // crossing lies ahead; the facing only fixes the normal's sign.
    const float normalY = facingUp ? 1.0f : -1.0f;
    const float denom = d.y * normalY;
    if (std::abs(denom) < 1e-6f) return false;
    // From height 10 down to plane 0 with d.y = -0.5, t is -10 / -0.5 = 20. With the normal
    // flipped both signs change and t is still 20.
    const float t = (height - origin.y) * normalY / denom;
    if (!(t >= 0.0f) || !std::isfinite(t)) return false;
    // Written only on success; after a false return the caller's value is untouched.
    distance = t;
    return true;
}

Vec3 RaycastUtil::GetWorldInputPosition(const eng::Camera& camera, const Vec2& inputPosition) {
    const eng::Ray ray = camera.ScreenPointToRay(inputPosition);
    float t = 0.0f;
    if (!RayPlane(ray.origin, ray.direction, groundPlaneHeight, true, t)) return Vec3(0.0f);
    return ray.GetPoint(t);
}

Vec3 RaycastUtil::GetTwoVectorsWorldInputPosition(const eng::Camera& camera, const Vec2& first, const Vec2& second) {
    return GetWorldInputPosition(camera, (first + second) * 0.5f);
}

Vec3 RaycastUtil::GetTopPlaneRaycastPoint(const eng::Camera& camera, const Vec3& inputWorldPosition) {
    const Vec3 back = -camera.transform().forward();
    float t = 0.0f;
    // For a ground point at height 0 and a backward direction with y = 0.8, the distance to the
    // plane at 50 is 50 / 0.8 = 62.5.
    if (!RayPlane(inputWorldPosition, back, topPlaneHeight, false, t)) return camera.transform().position();
    return eng::Ray{inputWorldPosition, back}.GetPoint(t);
}

}  // namespace slopeside
