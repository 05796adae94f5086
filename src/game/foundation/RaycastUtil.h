#pragma once
#include <vector>

#include "engine/anim/Camera.h"
#include "engine/math/Math.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"

namespace slopeside {

// Ray and plane queries for taps, camera moves and obstacle checks. Ray lengths are unlimited;
// screen points are pixels with the origin at the top-left corner.
class RaycastUtil {
public:
    // The horizontal plane at height 0 (facing up) and at height 50 (facing down).
    static constexpr float groundPlaneHeight = 0.0f;
    static constexpr float topPlaneHeight = 50.0f;

    // The first hit along the ray, or an empty hit.
    static eng::RaycastHit GetRaycastHit(const eng::Vec3& from, const eng::Vec3& dir, eng::LayerMask mask);
    static std::vector<eng::RaycastHit> GetRaycastHitAll(const eng::Vec3& from, const eng::Vec3& dir, eng::LayerMask mask);
    static eng::RaycastHit GetRaycastHitFromLinecast(const eng::Vec3& start, const eng::Vec3& end, eng::LayerMask mask);
    static eng::RaycastHit GetCameraRaycastHit(const eng::Camera& camera, const eng::Vec2& screenPoint, eng::LayerMask mask);
    static std::vector<eng::RaycastHit> GetCameraRaycastHitAll(const eng::Camera& camera, const eng::Vec2& screenPoint,
                                                               eng::LayerMask mask);
    // The point of the first hit, or the zero vector.
    static eng::Vec3 GetCameraRaycastHitPoint(const eng::Camera& camera, const eng::Vec2& screenPoint, eng::LayerMask mask);
    static eng::RaycastHit GetTwoVectorsCenterHit(const eng::Camera& camera, const eng::Vec2& first, const eng::Vec2& second,
                                                  eng::LayerMask mask);
    // Where the camera ray through the screen point meets the ground plane; the zero vector
    // when it does not (a ray parallel to the ground or pointing away from it).
    static eng::Vec3 GetWorldInputPosition(const eng::Camera& camera, const eng::Vec2& inputPosition);
    static eng::Vec3 GetTwoVectorsWorldInputPosition(const eng::Camera& camera, const eng::Vec2& first, const eng::Vec2& second);
    // Where the ray from a world point against the camera's forward direction meets the top
    // plane: the camera position that has the point in the centre of the screen. The camera's
    // position when the ray does not meet the plane.
    static eng::Vec3 GetTopPlaneRaycastPoint(const eng::Camera& camera, const eng::Vec3& inputWorldPosition);

    // Where a ray meets the horizontal plane at `height` from the side `facingUp` says, at
    // `distance` along its normalised direction; false when it does not.
    static bool RayPlane(const eng::Vec3& origin, const eng::Vec3& dir, float height, bool facingUp, float& distance);
};

}  // namespace slopeside
