/*
 * Forwards static ray queries to the physics of whichever world is current, and attaches a
 * PhysicsWorld to a world. Each query looks that physics up anew through Current, and finds
 * nothing when there is none. The overloads funnel into one Raycast and one RaycastAll call on
 * PhysicsWorld.
 */
#include "engine/physics/Physics.h"

#include <memory>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace eng {

PhysicsWorld& Physics::Install(World& world) {
    // Returning early keeps a second Step from being added to the same world.
    if (PhysicsWorld* p = PhysicsWorld::Find(world)) return *p;
    // The world's system list owns it, so it outlives every collider the world destroys.
    auto physics = std::make_shared<PhysicsWorld>(world);
    world.AddSystem(FramePhase::AfterFixedStep, [physics] { physics->Step(); });
    return *physics;
}

PhysicsWorld* Physics::Current() {
    World* w = World::CurrentOrNull();
    return w ? PhysicsWorld::Find(*w) : nullptr;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit, QueryTriggers triggers) {
    PhysicsWorld* p = Current();
    return p && p->Raycast(ray, maxDistance, mask, hit, triggers);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, RaycastHit& hit,
                      QueryTriggers triggers) {
    return Raycast(Ray{origin, direction}, maxDistance, mask, hit, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    RaycastAll(ray, maxDistance, mask, out, triggers);
    return out;
}

void Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, std::vector<RaycastHit>& out,
                         QueryTriggers triggers) {
    // Cleared here too, so that without a physics world the caller does not read an earlier cast's
    // hits.
    out.clear();
    if (PhysicsWorld* p = Current()) p->RaycastAll(ray, maxDistance, mask, out, triggers);
}

bool Physics::Linecast(const Vec3& start, const Vec3& end, LayerMask mask, RaycastHit& hit, QueryTriggers triggers) {
    // The direction is normalised later, so the length must go in as the limit: from (0,0,0) to
    // (0,0,5) it is 5. Equal points give no hit.
    return Raycast(Ray{start, end - start}, glm::length(end - start), mask, hit, triggers);
}

bool Physics::Linecast(const Vec3& start, const Vec3& end, LayerMask mask, QueryTriggers triggers) {
    RaycastHit hit;
    return Linecast(start, end, mask, hit, triggers);
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* p = Current()) p->SyncTransforms();
}

// The cast checks no type, so colliderId must name a collider; a null result passes through.
Collider* RaycastHit::collider() const { return static_cast<Collider*>(Object::Resolve(colliderId)); }

SceneObject* RaycastHit::gameObject() const {
    Collider* c = collider();
    return c ? &c->gameObject() : nullptr;
}

}  // namespace eng
