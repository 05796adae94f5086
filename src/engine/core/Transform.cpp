#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstddef>

#include "engine/core/SceneObject.h"

namespace eng {

// The object whose member a transform is (SceneObject::transform_): a fixed step back from
// the transform's address, so that no transform stores a pointer to its object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
SceneObject& Transform::Owner() const {
    constexpr std::size_t kOffset = offsetof(SceneObject, transform_);
    return *reinterpret_cast<SceneObject*>(const_cast<char*>(reinterpret_cast<const char*>(this)) - kOffset);
}
#pragma GCC diagnostic pop

SceneObject& Transform::gameObject() const { return Owner(); }

Transform* Transform::parent() const {
    SceneObject* p = Owner().parent();
    return p ? &p->transform() : nullptr;
}

Mat4 Transform::localToWorldMatrix() const {
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    const Transform* p = parent();
    return p ? p->localToWorldMatrix() * local : local;
}

// World poses are composed up the parent chain as translation, rotation and per-axis scale
// (T·R·S, the same as multiplying the matrices, without building them).
Vec3 Transform::position() const {
    // TransformPoint of the origin, without turning and scaling a zero vector.
    Vec3 p = localPosition_ + Vec3(0.0f);
    for (const SceneObject* o = Owner().parent(); o; o = o->parent()) {
        const Transform& t = o->transform();
        p = t.localPosition_ + t.localRotation_ * (t.localScale_ * p);
    }
    return p;
}

Quat Transform::rotation() const {
    Quat r = localRotation_;
    for (const SceneObject* o = Owner().parent(); o; o = o->parent()) r = o->transform().localRotation_ * r;
    return r;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const SceneObject* o = Owner().parent(); o; o = o->parent()) s = o->transform().localScale_ * s;
    return s;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
    for (const SceneObject* o = Owner().parent(); o; o = o->parent()) {
        const Transform& t = o->transform();
        p = t.localPosition_ + t.localRotation_ * (t.localScale_ * p);
    }
    return p;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    const Vec3 s = lossyScale();
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(world, 1.0f));
    return (glm::inverse(rotation()) * (world - position())) / s;
}

void Transform::SetPosition(const Vec3& world) {
    const Transform* p = parent();
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
    Moved();
}

void Transform::SetRotation(const Quat& world) {
    const Transform* p = parent();
    localRotation_ = p ? glm::normalize(glm::inverse(p->rotation()) * world) : world;
    Turned();
}

static_assert(sizeof(Transform) == 48, "the watch flags share the stamp's word");

uint64_t Transform::worldStamp() const {
    uint64_t newest = stamp_;
    for (const SceneObject* o = Owner().parent(); o; o = o->parent()) newest = std::max(newest, o->transform().stamp_);
    return newest;
}

}  // namespace eng
