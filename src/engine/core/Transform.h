#pragma once
#include <cstdint>

#include "engine/math/Math.h"

namespace eng {

class SceneObject;

// Local pose of a scene object relative to its parent, and the world pose derived from it.
class Transform {
public:
    // A transform is a member of its scene object and finds it from its own address.
    explicit Transform(SceneObject& /*owner*/) { Touch(); }

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(const Quat& r) {
        localRotation_ = r;
        Touch();
    }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        Touch();
    }
    Vec3 localEulerAngles() const { return EulerDegreesFromQuat(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(QuatFromEulerDegrees(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return EulerDegreesFromQuat(rotation()); }
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    void SetEulerAngles(const Vec3& e) { SetRotation(QuatFromEulerDegrees(e)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& r) {
        SetPosition(p);
        SetRotation(r);
    }

    Vec3 forward() const { return rotation() * kVec3Forward; }
    Vec3 right() const { return rotation() * kVec3Right; }
    Vec3 up() const { return rotation() * kVec3Up; }

    // Local-to-world matrix (translation, rotation, scale through every parent).
    Mat4 localToWorldMatrix() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

    SceneObject& gameObject() const;
    Transform* parent() const;

    // Change stamps: every change of a local pose (and every change of parent) takes a new
    // value of one process-wide counter. The world stamp is the newest stamp up the parent
    // chain, so a holder of something derived from the world pose can tell whether it is stale
    // by comparing one number.
    void Touch() { stamp_ = ++clock_; }
    uint64_t stamp() const { return stamp_; }
    uint64_t worldStamp() const;

private:
    SceneObject& Owner() const;

    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    uint64_t stamp_ = 0;
    static inline uint64_t clock_ = 0;
};

}  // namespace eng
