/*
 * Gathers world geometry into three stores: triangles turned to face up, upright obstacle prisms
 * (an outline in x and z plus a height range), and a sorted list of distinct floor heights. Quads,
 * rectangles, polygons and indexed meshes are all broken down into AddTriangle, so the winding is
 * settled in one place. Boxes and point clouds likewise reduce to an outline handed to
 * AddObstacle. Flat quads and floor polygons also record their height, while loose triangles and
 * sloping quads do not.
 */
#include "engine/nav/NavGeometry.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Twice the signed area of (a, b, c) in the (x, z) plane, positive when counter-clockwise
// with x to the right and z up.
float Cross2(const Vec2& a, const Vec2& b, const Vec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The corners must be counter-clockwise. Points on an edge count as inside, so an ear touched by
// another outline vertex is not clipped.
bool InsideTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    return Cross2(a, b, p) >= 0.0f && Cross2(b, c, p) >= 0.0f && Cross2(c, a, p) >= 0.0f;
}

// Ear clipping of a simple polygon: appends index triples of `outline` to `out`.
bool Triangulate(std::span<const Vec2> outline, std::vector<int>& out) {
    const int n = static_cast<int>(outline.size());
    if (n < 3) return false;
    float area = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Vec2& p = outline[i];
        const Vec2& q = outline[(i + 1) % n];
        area += p.x * q.y - q.x * p.y;
    }
    if (std::abs(area) <= 1e-12f) return false;
    std::vector<int> ring(n);
    // The ear test below expects counter-clockwise order, so a clockwise outline is walked
    // backwards: four points give 3, 2, 1, 0.
    for (int i = 0; i < n; ++i) ring[i] = area > 0.0f ? i : n - 1 - i;
    // Each round cuts one corner off, so n points end as n - 2 triangles: a pentagon takes two
    // cuts plus the last three points.
    while (ring.size() > 3) {
        const int m = static_cast<int>(ring.size());
        bool clipped = false;
        for (int i = 0; i < m && !clipped; ++i) {
            const int ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
            const Vec2 &a = outline[ia], &b = outline[ib], &c = outline[ic];
            if (Cross2(a, b, c) <= 0.0f) continue;  // reflex or degenerate corner
            bool empty = true;
            for (int j = 0; j < m && empty; ++j) {
                const int k = ring[j];
                if (k == ia || k == ib || k == ic) continue;
                if (InsideTriangle(outline[k], a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + i);
            clipped = true;
        }
        if (!clipped) return false;  // self-intersecting outline
    }
    out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return true;
}

}  // namespace

void NavGeometry::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 n = glm::cross(b - a, c - a);
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), {a, b, c});
    // The normal's y has the opposite sign to Cross2, so counter-clockwise input is the case that
    // gets swapped: (0,0,0), (1,0,0), (0,0,1) gives n.y = -1 and is stored as base, base + 2, base
    // + 1.
    if (n.y >= 0.0f) indices_.insert(indices_.end(), {base, base + 1, base + 2});
    else indices_.insert(indices_.end(), {base, base + 2, base + 1});
}

void NavGeometry::AddTriangles(std::span<const Vec3> vertices, std::span<const int> indices) {
    // A trailing incomplete triple is ignored: 7 indices give two triangles. Indices are not
    // checked against the vertex count, and shared vertices are stored again for each triangle.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        AddTriangle(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
}

void NavGeometry::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
    const float lo = std::min({a.y, b.y, c.y, d.y}), hi = std::max({a.y, b.y, c.y, d.y});
    // Corners within 0.1 mm of each other count as level and record their mean height.
    if (hi - lo <= 1e-4f) AddFloorHeight(0.25f * (a.y + b.y + c.y + d.y));
}

bool NavGeometry::AddFloorPolygon(float y, std::span<const Vec2> outline) {
    std::vector<int> tris;
    // A failure may leave some triples in the local list, but nothing has been added to the
    // geometry yet.
    if (!Triangulate(outline, tris)) return false;
    for (size_t i = 0; i < tris.size(); i += 3) {
        const Vec2 &a = outline[tris[i]], &b = outline[tris[i + 1]], &c = outline[tris[i + 2]];
        AddTriangle({a.x, y, a.y}, {b.x, y, b.y}, {c.x, y, c.y});
    }
    AddFloorHeight(y);
    return true;
}

void NavGeometry::AddFloorRect(float y, const Vec2& minXZ, const Vec2& maxXZ) {
    AddQuad({minXZ.x, y, minXZ.y}, {maxXZ.x, y, minXZ.y}, {maxXZ.x, y, maxXZ.y}, {minXZ.x, y, maxXZ.y});
}

void NavGeometry::AddObstacle(std::span<const Vec2> convexOutline, float yMin, float yMax) {
    if (convexOutline.size() < 3) return;
    obstacles_.push_back({std::vector<Vec2>(convexOutline.begin(), convexOutline.end()), std::min(yMin, yMax),
                          std::max(yMin, yMax)});
}

void NavGeometry::AddObstacleBox(const Vec3& min, const Vec3& max) {
    const Vec2 outline[4] = {{min.x, min.z}, {max.x, min.z}, {max.x, max.z}, {min.x, max.z}};
    AddObstacle(outline, min.y, max.y);
}

void NavGeometry::AddObstacleHull(std::span<const Vec3> points) {
    if (points.size() < 3) return;
    std::vector<Vec2> p;
    p.reserve(points.size());
    float yMin = points[0].y, yMax = points[0].y;
    for (const Vec3& v : points) {
        p.push_back({v.x, v.z});
        yMin = std::min(yMin, v.y);
        yMax = std::max(yMax, v.y);
    }
    // Monotone chain convex hull, counter-clockwise.
    std::sort(p.begin(), p.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vec2> hull(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross2(hull[k - 2], hull[k - 1], p[i]) <= 0.0f) --k;
        hull[k++] = p[i];
    }
    // The way back builds the other chain; t keeps it from popping points of the first one.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross2(hull[k - 2], hull[k - 1], p[i - 1]) <= 0.0f) --k;
        hull[k++] = p[i - 1];
    }
    // The last point repeats the first and is dropped. Points all on one line leave just two,
    // which AddObstacle ignores.
    hull.resize(k > 1 ? k - 1 : k);
    AddObstacle(hull, yMin, yMax);
}

void NavGeometry::Append(const NavGeometry& other) {
    // Taken before the insert, so that the other geometry's indices shift past the vertices
    // already here.
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
    for (int i : other.indices_) indices_.push_back(base + i);
    obstacles_.insert(obstacles_.end(), other.obstacles_.begin(), other.obstacles_.end());
    for (float y : other.floorHeights_) AddFloorHeight(y);
}

void NavGeometry::Clear() {
    vertices_.clear();
    indices_.clear();
    obstacles_.clear();
    floorHeights_.clear();
}

void NavGeometry::AddFloorHeight(float y) {
    auto it = std::lower_bound(floorHeights_.begin(), floorHeights_.end(), y);
    // Keeps the list ascending; only exactly equal heights merge.
    if (it == floorHeights_.end() || *it != y) floorHeights_.insert(it, y);
}

}  // namespace eng
