#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/OrientedBox.h"

namespace eng {

class PhysicsWorld;

// Base of the colliders. An enabled collider on an active object takes part in ray casts and
// in the trigger overlap test that runs after every fixed step. Trigger events go to the
// components of the collider's own object: OnTriggerEnter/OnTriggerExit(the other collider).
class Collider : public Component {
public:
    // A trigger reports overlaps; two colliders that are not triggers never produce events.
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger) {
        isTrigger_ = trigger;
        ShapeChanged();
    }

    ~Collider() override;
    void OnEnable() final;
    void OnDisable() final;

    // The collider's box as its transform places it now.
    virtual OrientedBox ComputeWorldBox() const = 0;
    // The shape's own parameters in local space, so that the world box can be kept while
    // neither they nor any transform up the chain changed.
    virtual void LocalShape(Vec3& a, Vec3& b) const = 0;
    // Axis-aligned bounds of that box.
    Bounds bounds() const { return ComputeWorldBox().Aabb(); }

    int layer() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

protected:
    // Tells the physics world that the shape or the trigger flag may have changed: every write
    // of them goes through here, so that the world recomputes only the colliders that changed.
    void ShapeChanged();
    bool isTrigger_ = false;
    // LocalShape gives a centre and a size that ComputeWorldBox places as a box collider does
    // (BoxCollider.cpp): the physics world then works such a box out itself, redoing only the
    // parts whose inputs changed.
    bool boxShape_ = false;

private:
    friend class PhysicsWorld;
    bool pending_ = false;  // queued in its physics world for a new box
    PhysicsWorld* physics_ = nullptr;
    uint32_t key_ = 0;   // registration order in its physics world, kept for the collider's life
    int32_t entry_ = -1; // index in the physics world's collider list while registered
};

}  // namespace eng
