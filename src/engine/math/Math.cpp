/*
 * Converts between Euler angles in degrees and quaternions, both ways in Y * X * Z order, so one
 * undoes the other up to equivalent angles.
 */
#include "engine/math/Math.h"

#include <glm/gtx/euler_angles.hpp>

namespace eng {

Quat QuatFromEulerDegrees(const Vec3& euler) {
    const Vec3 r = glm::radians(euler);
    const Quat qy = glm::angleAxis(r.y, kVec3Up);
    const Quat qx = glm::angleAxis(r.x, kVec3Right);
    const Quat qz = glm::angleAxis(r.z, kVec3Forward);
    return glm::normalize(qy * qx * qz);
}

Vec3 EulerDegreesFromQuat(const Quat& q) {
    // Inverse of Y * X * Z.
    const glm::mat3 m = glm::mat3_cast(q);
    float x, y, z;
    glm::extractEulerAngleYXZ(glm::mat4(m), y, x, z);
    Vec3 e = glm::degrees(Vec3{x, y, z});
    // Negative angles move up a full turn: -90 is returned as 270.
    for (int i = 0; i < 3; ++i)
        if (e[i] < 0.0f) e[i] += 360.0f;
    return e;
}

}  // namespace eng
