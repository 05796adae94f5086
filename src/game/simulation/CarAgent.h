#pragma once
#include <deque>
#include <vector>

#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Component.h"
#include "engine/core/ObjectBlocks.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/simulation/CarCollisionDetector.h"
#include "game/simulation/CarWaypoint.h"

namespace slopeside {

// How vehicles follow a route of waypoints: straight towards each in turn, never past it.
struct VehicleDriving {
    // A waypoint counts as reached this close.
    static constexpr float ArrivalDistance = 0.1f;
    // Steps `from` towards `to` by at most `step`.
    static eng::Vec3 MoveTowards(const eng::Vec3& from, const eng::Vec3& to, float step);
    static bool IsNear(const eng::Vec3& a, const eng::Vec3& b);
};

// A car bringing clients: it drives to a parking slot, lets its clients out next to
// `clientLocator`, waits for them and drives home. It turns towards its next waypoint, brakes
// for what its collision detector sees ahead and raises CarAgentEvent::PathCompleted once at
// the end of each route.
class CarAgent : public eng::Component {
public:
    eng::Ref<eng::SceneObject> clientLocator;
    eng::Ref<CarCollisionDetector> carCollisionDetector;
    template <class V> void Reflect(V& v) {
        v("clientLocator", clientLocator);
        v("carCollisionDetector", carCollisionDetector);
    }

    // Route state.
    float speed = 0.0f;
    eng::PooledDeque<eng::Ref<CarWaypoint>> path;  // pooled: a deque allocates as soon as it exists
    eng::Ref<CarWaypoint> TargetWaypoint;
    bool IsPathCompleted = false;
    // The car was recreated at start-up for a parked car of the last session.
    bool ForcedSpawnOnNewSession = false;
    // Speed factor (the tutorial speeds its first car up).
    float SpeedUpMultiplier = 1.0f;
    // Braking factor, 0 (standing) to 1 (full speed).
    float breakMultiplier = 1.0f;

    void Awake() override;
    void Update() override;

    // Drives `route` (its last waypoint is the target) at `speed` units per second.
    void Set(const std::vector<CarWaypoint*>& route, float speed);
    // Ends the route at once: the car stands on its parking slot (recreated at start-up).
    void ForceFinishPath();

    bool IsTargetAParkingSlot() const;
    bool IsTargetAUndergroundParkingSlot() const;
    // Whether the end of its route is a parking slot (or the underground slot).
    bool IsAtParkingSlot() const { return IsTargetAParkingSlot() || IsTargetAUndergroundParkingSlot(); }
    eng::LegacyAnimation* RendererScaleAnimation() const { return rendererScaleAnimation_.Get(); }

private:
    void CompletePath();
    void UpdateBraking(float dt);
    void SetUnderground(bool below);
    bool underground_ = false;

    eng::Ref<eng::LegacyAnimation> rendererScaleAnimation_;
};

}  // namespace slopeside
