#pragma once
#include <limits>
#include <vector>

#include "engine/math/Ray.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"

namespace eng {

class World;

// Ray queries against the colliders of the current world, and the installation of its physics.
// Every query hits triggers unless told QueryTriggers::Ignore, and never hits a collider
// whose box contains the ray's origin. Distances are along the normalised direction.
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Adds the trigger dispatch to the world after every fixed step (once; later calls return
    // the same physics world). The first enabled collider installs it too, but start-up code
    // should call this before the first frame: installing from inside another frame system's
    // callback would change the world's system list while it runs.
    static PhysicsWorld& Install(World& world);
    // The current world's physics, or nullptr when none is installed.
    static PhysicsWorld* Current();

    // The nearest hit within maxDistance.
    static bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit,
                        QueryTriggers triggers = QueryTriggers::Hit);
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                        RaycastHit& hit, QueryTriggers triggers = QueryTriggers::Hit);
    // Every hit within maxDistance, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              LayerMask mask = LayerMask::Everything(),
                                              QueryTriggers triggers = QueryTriggers::Hit);
    // The same into a list the caller keeps, so repeated casts do not allocate.
    static void RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, std::vector<RaycastHit>& out,
                           QueryTriggers triggers = QueryTriggers::Hit);
    // The first hit on the segment from `start` to `end`.
    static bool Linecast(const Vec3& start, const Vec3& end, LayerMask mask, RaycastHit& hit,
                         QueryTriggers triggers = QueryTriggers::Hit);
    static bool Linecast(const Vec3& start, const Vec3& end, LayerMask mask = LayerMask::Everything(),
                         QueryTriggers triggers = QueryTriggers::Hit);
    // Recomputes every collider's box now (for queries with autoSyncTransforms off).
    static void SyncTransforms();
};

}  // namespace eng
