#pragma once
#include "engine/core/ObjectBlocks.h"
#include "engine/math/Math.h"

namespace eng {

// Complete: the path ends at the requested point. Partial: it ends at the reachable point
// nearest to it. Invalid: there is no path (no mesh, or the start is off the mesh).
enum class NavPathStatus { Complete = 0, Partial = 1, Invalid = 2 };

// A computed path: the corners to walk through in order, the first being the start. The corners
// live in pooled blocks: agents get new paths all the time, each of its own length, and those of
// agents that are gone hand their storage on without a call to the general heap.
struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    PooledVector<Vec3> corners;
    // The requested end point placed on the mesh (where a complete path ends).
    Vec3 end{0.0f};

    // Keeps the corner buffer for reuse.
    void Clear() {
        status = NavPathStatus::Invalid;
        corners.clear();
        end = Vec3(0.0f);
    }
    // Length of the corner polyline.
    float Length() const {
        float length = 0.0f;
        for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
        return length;
    }
};

}  // namespace eng
