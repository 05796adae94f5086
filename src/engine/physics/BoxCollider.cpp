#include "engine/physics/BoxCollider.h"

#include "engine/core/SceneObject.h"

namespace eng {

OrientedBox BoxCollider::ComputeWorldBox() const {
    // Up the parent chain in one pass: the centre as a point, the rotation and the scale as
    // products. Cheaper than building every parent's matrix, and this runs for every collider
    // at every fixed step.
    const SceneObject* o = &gameObject();
    const Transform& own = o->transform();
    Vec3 p = own.localPosition() + own.localRotation() * (own.localScale() * center_);
    Quat r = own.localRotation();
    Vec3 s = own.localScale();
    for (const SceneObject* parent = o->parent(); parent; parent = parent->parent()) {
        const Transform& t = parent->transform();
        p = t.localPosition() + t.localRotation() * (t.localScale() * p);
        r = t.localRotation() * r;
        s = t.localScale() * s;
    }
    return OrientedBox::FromPose(p, r, size_ * s);
}

}  // namespace eng
