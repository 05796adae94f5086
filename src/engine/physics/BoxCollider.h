#pragma once
#include "engine/physics/Collider.h"

namespace eng {

// A box in the object's local space (centre and size), placed, turned and scaled with the
// transform. Scale is taken per axis through the parents (a non-uniform scale under a turned
// parent, which would skew the box, is treated as if it did not).
class BoxCollider final : public Collider {
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f};

    template <class V> void Reflect(V& v) {
        v("center", center);
        v("size", size);
        v("isTrigger", isTrigger);
    }

    OrientedBox ComputeWorldBox() const override;
    void LocalShape(Vec3& a, Vec3& b) const override {
        a = center;
        b = size;
    }
};

}  // namespace eng
