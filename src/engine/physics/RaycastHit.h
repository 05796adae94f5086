#pragma once
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace eng {

class Collider;
class SceneObject;

// Whether ray casts report trigger colliders. Taps select objects through their trigger boxes,
// so queries hit triggers unless told otherwise.
enum class QueryTriggers { Hit, Ignore };

// One ray hit. It names the collider by id, so a hit kept across frames reads as empty once
// the collider is destroyed.
struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // outward normal of the face the ray entered
    float distance = 0.0f;
    ObjectId colliderId;

    Collider* collider() const;
    SceneObject* gameObject() const;
};

}  // namespace eng
