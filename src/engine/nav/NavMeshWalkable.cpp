/*
 * Turns box components into navigation geometry: a walkable box gives its top face, an obstacle
 * all eight corners as a hull. Enabling or disabling either marks the scene's surface dirty, if it
 * has one enabled.
 */
#include "engine/nav/NavMeshWalkable.h"

#include "engine/core/SceneObject.h"
#include "engine/nav/NavMeshSurface.h"

namespace eng {
namespace {

// The eight corners of a box in world space, bottom four first.
void BoxCorners(const Transform& t, const Vec3& center, const Vec3& size, Vec3 out[8]) {
    const Mat4 m = t.localToWorldMatrix();
    const Vec3 h = size * 0.5f;
    int i = 0;
    for (float y : {-h.y, h.y})
        for (const Vec2& xz : {Vec2(-h.x, -h.z), Vec2(h.x, -h.z), Vec2(h.x, h.z), Vec2(-h.x, h.z)})
            out[i++] = Vec3(m * Vec4(center + Vec3(xz.x, y, xz.y), 1.0f));
}

void MarkChanged(const Component& c) {
    if (NavMeshSurface* s = NavMeshSurface::ForScene(c.gameObject().scene())) s->MarkDirty();
}

}  // namespace

void NavMeshWalkable::AddTo(NavGeometry& geometry) const {
    Vec3 c[8];
    BoxCorners(transform(), center, size, c);
    // Corners 4 to 7 are the +y ring, as BoxCorners goes through -h.y first.
    geometry.AddQuad(c[4], c[5], c[6], c[7]);
}

void NavMeshWalkable::OnEnable() { MarkChanged(*this); }
void NavMeshWalkable::OnDisable() { MarkChanged(*this); }

void NavMeshObstacle::AddTo(NavGeometry& geometry) const {
    Vec3 c[8];
    BoxCorners(transform(), center, size, c);
    geometry.AddObstacleHull(c);
}

void NavMeshObstacle::OnEnable() { MarkChanged(*this); }
void NavMeshObstacle::OnDisable() { MarkChanged(*this); }

}  // namespace eng
