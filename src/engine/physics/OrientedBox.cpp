/*
 * Builds turned boxes from a pose, bounds them along the world axes, and tests them against each
 * other and against rays. The tests project onto the box axes with dot products, so they need
 * those axes at unit length, which FromPose gives for a unit quaternion. They keep no state
 * between calls.
 */
#include "engine/physics/OrientedBox.h"

#include <cmath>

namespace eng {

OrientedBox OrientedBox::FromPose(const Vec3& center, const Quat& rotation, const Vec3& size) {
    OrientedBox b;
    b.center = center;
    const glm::mat3 m = glm::mat3_cast(rotation);
    for (int i = 0; i < 3; ++i) b.axis[i] = m[i];
    // A mirrored size still gives positive extents: (-2, 4, 1) becomes (1, 2, 0.5).
    b.halfExtents = glm::abs(size) * 0.5f;
    return b;
}

Bounds OrientedBox::Aabb() const {
    Vec3 e(0.0f);
    // Sums how far each axis reaches along the world axes: a cube of side 2 turned 45 degrees
    // about Y reaches 0.707 + 0.707 = 1.414 in X.
    for (int i = 0; i < 3; ++i) e += glm::abs(axis[i]) * halfExtents[i];
    return Bounds{center, e * 2.0f};
}

bool OrientedBox::Overlaps(const OrientedBox& o) const {
    // Gottschalk's 15 axes, with the rotation of `o` expressed in this box's frame. The small
    // bias keeps near-parallel edge pairs from producing a false separating axis.
    constexpr float kBias = 1e-6f;
    float r[3][3], ar[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(axis[i], o.axis[j]);
            ar[i][j] = std::abs(r[i][j]) + kBias;
        }
    const Vec3 d = o.center - center;
    const float t[3] = {glm::dot(d, axis[0]), glm::dot(d, axis[1]), glm::dot(d, axis[2])};
    const Vec3& a = halfExtents;
    const Vec3& b = o.halfExtents;

    for (int i = 0; i < 3; ++i)
        if (std::abs(t[i]) > a[i] + b[0] * ar[i][0] + b[1] * ar[i][1] + b[2] * ar[i][2]) return false;
    for (int j = 0; j < 3; ++j) {
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tj) > b[j] + a[0] * ar[0][j] + a[1] * ar[1][j] + a[2] * ar[2][j]) return false;
    }
    // The edge cross products stay unnormalised, since both sides of the comparison scale alike.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * ar[i2][j] + a[i2] * ar[i1][j];
            const float rb = b[j1] * ar[i][j2] + b[j2] * ar[i][j1];
            const float dist = std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (dist > ra + rb) return false;
        }
    }
    return true;
}

bool OrientedBox::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                          Vec3& normal) const {
    const Vec3 rel = origin - center;
    float tEnter = -INFINITY, tExit = INFINITY;
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float o = glm::dot(rel, axis[i]);
        const float dd = glm::dot(dir, axis[i]);
        const float h = halfExtents[i];
        // Parallel to this pair of faces: a miss outside them, no limit between them.
        if (std::abs(dd) < 1e-12f) {
            if (std::abs(o) > h) return false;
            continue;
        }
        // With h = 1, o = -3 and dd = 1 this gives 2 and 4, entering through the negative face.
        float t0 = (-h - o) / dd, t1 = (h - o) / dd;
        // Entering through the face whose normal points against the ray.
        float sign = -1.0f;
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1.0f;
        }
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return false;
    }
    // A negative entry means the box lies behind or holds the origin; a miss leaves the outputs
    // untouched.
    if (enterAxis < 0 || tEnter < 0.0f || tEnter > maxDistance) return false;
    distance = tEnter;
    normal = axis[enterAxis] * enterSign;
    return true;
}

}  // namespace eng
