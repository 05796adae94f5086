#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ObjectBlocks.h"
#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"

namespace slopeside {

// A car's look-ahead: every fourth frame a ray of `detectorLength` along the object's forward
// direction lists what lies ahead. Only things a car must stop for are kept: other vehicles
// and the bus station's box (which counts while a bus stands in it), nearest first; the car's
// own colliders, spawn areas and switch boxes are passed through. The ray sees only the layers
// of `layerMask` (content puts vehicles and the bus station on layers of their own, so that the
// ray skips everything else before looking at it).
class CarCollisionDetector : public eng::Component {
public:
    static constexpr int CastEveryFrames = 4;

    float detectorLength = 1.0f;
    bool IsActive = true;
    eng::LayerMask layerMask = eng::LayerMask::Everything();
    template <class V> void Reflect(V& v) {
        v("detectorLength", detectorLength);
        v("IsActive", IsActive);
        v("layerMask", layerMask);
    }

    // From the pooled blocks: a car's first casts cost the general heap nothing.
    eng::PooledVector<eng::RaycastHit> hits;
    bool HasCollision() const { return !hits.empty(); }
    const eng::RaycastHit& Obstacle() const { return hits.front(); }

    void Update() override;
    // Casts the ray now.
    void Detect();

private:
    // `ownVehicle`: the car or bus this detector belongs to (its own colliders are no obstacle).
    bool IsObstacle(const eng::RaycastHit& hit, const eng::SceneObject* ownVehicle) const;
};

// A trigger box that switches the detectors of cars entering it on or off (off near the
// parking, where cars cross each other's way, on again on the road).
class CarCollisionDetectorSwitcher : public eng::Component {
public:
    bool state = false;
    eng::Ref<eng::BoxCollider> boxCollider;
    template <class V> void Reflect(V& v) {
        v("state", state);
        v("boxCollider", boxCollider);
    }

    void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace slopeside
