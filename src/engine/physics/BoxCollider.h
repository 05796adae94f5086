#pragma once
#include "engine/physics/Collider.h"

namespace eng {

// A box in the object's local space (centre and size), placed, turned and scaled with the
// transform. Scale is taken per axis through the parents (a non-uniform scale under a turned
// parent, which would skew the box, is treated as if it did not).
class BoxCollider final : public Collider {
public:
    BoxCollider() { boxShape_ = true; }
    const Vec3& center() const { return center_; }
    const Vec3& size() const { return size_; }
    void SetCenter(const Vec3& c) {
        center_ = c;
        ShapeChanged();
    }
    void SetSize(const Vec3& s) {
        size_ = s;
        ShapeChanged();
    }

    template <class V> void Reflect(V& v) {
        v("center", center_);
        v("size", size_);
        v("isTrigger", isTrigger_);
        ShapeChanged();  // content read into (or copied onto) a collider already in the world
    }

    OrientedBox ComputeWorldBox() const override;
    void LocalShape(Vec3& a, Vec3& b) const override {
        a = center_;
        b = size_;
    }

private:
    Vec3 center_{0.0f};
    Vec3 size_{1.0f};
};

}  // namespace eng
