#pragma once
#include "engine/math/Math.h"

namespace eng {

// A half line from `origin` along `direction`. Queries normalise the direction themselves.
struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};
    Vec3 GetPoint(float distance) const { return origin + glm::normalize(direction) * distance; }
};

}  // namespace eng
