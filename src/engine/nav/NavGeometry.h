#pragma once
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace eng {

// The input of a navigation mesh build: walkable surfaces as triangles, and obstacles that cut
// holes into them. Floors are given as outlines in (x, z) at a height; their heights are kept so
// that the built mesh lies exactly on them.
class NavGeometry {
public:
    // A region carved out of the walkable surface: a convex outline in (x, z) from yMin to yMax.
    struct Obstacle {
        std::vector<Vec2> outline;  // (x, z) pairs, convex, either winding
        float yMin = 0.0f;
        float yMax = 0.0f;
    };

    // Walkable triangles in world space, any winding. Triangles steeper than the build's slope
    // limit are not walkable.
    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
    void AddTriangles(std::span<const Vec3> vertices, std::span<const int> indices);
    // A planar quad given by its corners in order around the outline (the top face of a box).
    void AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
    // A horizontal floor at height y: a simple polygon in (x, z), convex or not, either winding.
    // Returns false (and adds nothing) when the outline cannot be triangulated.
    bool AddFloorPolygon(float y, std::span<const Vec2> outline);
    void AddFloorRect(float y, const Vec2& minXZ, const Vec2& maxXZ);

    // Cuts the walkable surface inside a convex (x, z) outline for every floor from which an
    // agent would touch the range [yMin, yMax]: floors up to yMax, and down to an agent's
    // height below yMin.
    void AddObstacle(std::span<const Vec2> convexOutline, float yMin, float yMax);
    void AddObstacleBox(const Vec3& min, const Vec3& max);
    // An obstacle covering the (x, z) footprint of arbitrary points (their convex hull).
    void AddObstacleHull(std::span<const Vec3> points);

    void Append(const NavGeometry& other);
    void Clear();
    bool empty() const { return indices_.empty(); }

    const std::vector<Vec3>& vertices() const { return vertices_; }
    // Three vertex indices per triangle, wound so that the normal points up.
    const std::vector<int>& indices() const { return indices_; }
    const std::vector<Obstacle>& obstacles() const { return obstacles_; }
    // Heights of the horizontal floors that were added (sorted, without duplicates).
    const std::vector<float>& floorHeights() const { return floorHeights_; }

private:
    void AddFloorHeight(float y);

    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    std::vector<Obstacle> obstacles_;
    std::vector<float> floorHeights_;
};

}  // namespace eng
