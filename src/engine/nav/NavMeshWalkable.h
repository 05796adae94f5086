#pragma once
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/nav/NavGeometry.h"

namespace eng {

// A walkable area of a level: the top face of a box in the object's space. The level's
// navigation surface collects these when it builds.
class NavMeshWalkable : public Component {
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f, 0.0f, 1.0f};

    template <class V>
    void Reflect(V& v) {
        v("center", center);
        v("size", size);
    }

    // Adds the box's top face, in world space, to `geometry`.
    void AddTo(NavGeometry& geometry) const;

    void OnEnable() override;
    void OnDisable() override;
};

// A static obstacle of a level: a box in the object's space whose footprint is cut out of the
// walkable area, for floors an agent standing on would touch it from. Enabling or disabling one
// after its level's mesh was built rebuilds that mesh on the next frame.
class NavMeshObstacle : public Component {
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f, 1.0f, 1.0f};

    template <class V>
    void Reflect(V& v) {
        v("center", center);
        v("size", size);
    }

    void AddTo(NavGeometry& geometry) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
