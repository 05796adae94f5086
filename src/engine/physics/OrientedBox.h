#pragma once
#include "engine/math/Math.h"

namespace eng {

// A box in world space: centre, three orthonormal axes and the half extents along them.
struct OrientedBox {
    Vec3 center{0.0f};
    Vec3 axis[3] = {kVec3Right, kVec3Up, kVec3Forward};
    Vec3 halfExtents{0.0f};

    // A box of the given size around `center`, turned by `rotation`.
    static OrientedBox FromPose(const Vec3& center, const Quat& rotation, const Vec3& size);

    // The smallest axis-aligned box around this one.
    Bounds Aabb() const;
    // Separating-axis test; boxes that only touch overlap.
    bool Overlaps(const OrientedBox& other) const;
    // Where a ray with a unit direction enters the box within [0, maxDistance]. A ray that
    // starts inside does not hit the box (a car's own box never stops its obstacle ray).
    bool Raycast(const Vec3& origin, const Vec3& unitDirection, float maxDistance, float& distance,
                 Vec3& normal) const;
};

}  // namespace eng
