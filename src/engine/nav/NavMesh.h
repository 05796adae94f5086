#pragma once
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavPath.h"

class dtNavMesh;

namespace eng {

// How walkable regions are split into polygons. Watershed gives the best polygons but is slow on
// large open floors, monotone is the fastest and gives long thin polygons, layers lie in between
// and suit small tiles.
enum class NavPartition { Watershed = 0, Monotone = 1, Layers = 2 };

// Voxel resolution and the agent the mesh is built for (distances in metres).
struct NavBuildSettings {
    float cellSize = 0.4f;     // horizontal voxel size
    float cellHeight = 0.05f;  // vertical voxel size
    float agentRadius = 0.3f;  // the walkable area keeps this distance from walls and edges
    float agentHeight = 2.0f;  // the clearance a floor needs
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;  // degrees
    float minRegionArea = 1.0f;   // square metres: smaller islands are dropped
    NavPartition partition = NavPartition::Layers;
    int tileCells = 64;  // the mesh is built in square tiles of this many cells a side

    template <class V>
    void Reflect(V& v) {
        v("cellSize", cellSize);
        v("cellHeight", cellHeight);
        v("agentRadius", agentRadius);
        v("agentHeight", agentHeight);
        v("agentMaxClimb", agentMaxClimb);
        v("agentMaxSlope", agentMaxSlope);
        v("minRegionArea", minRegionArea);
        v("partition", partition);
        v("tileCells", tileCells);
    }
};

// The tiles of a build as Detour made them, before they were joined into a mesh. With the same
// geometry and settings they make that build's mesh again (NavMesh::Assemble) without the
// voxel work.
struct NavTiles {
    std::vector<std::vector<unsigned char>> tiles;  // in the order they were added
};

// A navigation mesh built from walkable geometry, with its queries. One mesh serves a level;
// `Active()` is the one agents walk on. Queries reuse internal buffers and do not allocate
// once they have warmed up. Not copyable: agents and the active list refer to it by address.
class NavMesh {
public:
    static constexpr float kNoLimit = std::numeric_limits<float>::infinity();

    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds the mesh, replacing any previous one. Returns false (and leaves the mesh empty)
    // when the geometry has no walkable area or a build step fails.
    // With `keep`, the tiles are also copied there, to be assembled again later.
    bool Build(const NavGeometry& geometry, const NavBuildSettings& settings = {}, NavTiles* keep = nullptr);
    // Makes the mesh that Build(geometry, settings) makes, from the tiles such a build kept:
    // the same tiles joined in the same order, then the same finishing steps. Returns false
    // (and leaves the mesh empty) when a tile is damaged or does not fit the geometry's grid.
    bool Assemble(const NavGeometry& geometry, const NavBuildSettings& settings, const NavTiles& kept);
    // Raised whenever Build gives a different mesh for the same geometry and settings, so that
    // tiles kept by an earlier revision are not assembled again.
    static constexpr uint32_t kBuildRevision = 1;
    void Clear();
    bool built() const;
    // Changes with every build of any mesh, so a holder can tell that what it walked on changed.
    uint64_t version() const { return version_; }
    const NavBuildSettings& settings() const { return settings_; }
    int polygonCount() const { return polygonCount_; }
    // Whether every polygon is horizontal and joins its neighbours at the same height; straight
    // lines between path corners then lie on the surface.
    bool flat() const { return flat_; }
    // Milliseconds the last build (or assembly) took.
    double buildMilliseconds() const { return buildMs_; }

    // The nearest point of the mesh within `maxDistance` of `p` (kNoLimit: anywhere), or none.
    std::optional<Vec3> NearestPoint(const Vec3& p, float maxDistance = kNoLimit) const;
    // The same answer as NearestPoint, remembered (until the mesh changes) for points asked
    // again and again, such as the places walks head for: a second ask costs a table look-up.
    std::optional<Vec3> NearestPointOfPlace(const Vec3& p, float maxDistance) const;
    // The nearest mesh point inside the box p ± halfExtents, or none.
    std::optional<Vec3> NearestPointInBox(const Vec3& p, const Vec3& halfExtents) const;
    // Whether `p` lies over the mesh (or within a centimetre of its outline) with the surface
    // within `verticalTolerance` of it (default: the agent's climb height).
    bool IsOnMesh(const Vec3& p, float verticalTolerance = -1.0f) const;
    // The surface height under (p.x, p.z) nearest to p.y within the vertical search range.
    std::optional<float> HeightAt(const Vec3& p) const;

    // The shortest path from `from` to `to` into `out` (its buffers are reused). The start must
    // lie within `searchExtents()` of the mesh. An end off the mesh, or one that cannot be
    // reached, gives a partial path to the reachable point nearest to it. Where an end lies on
    // the mesh is remembered as for NearestPointOfPlace.
    NavPathStatus ComputePath(const Vec3& from, const Vec3& to, NavPath& out) const;
    // Path searches made so far by every mesh (ComputePath calls), for the benchmarks' counts.
    static uint64_t PathSearches() { return pathSearches_; }
    // Slides from `from` (on the mesh) towards `to` along the surface, stopping at edges. Returns
    // the reached point on the surface, or none when `from` is off the mesh.
    std::optional<Vec3> MoveAlongSurface(const Vec3& from, const Vec3& to) const;

    // Half size of the box in which path ends and placements look for the mesh.
    Vec3 searchExtents() const { return searchExtents_; }
    // The Detour mesh underneath, for tools and for measuring Detour's own crowd beside our
    // agents (read it, do not change it), or nullptr before a build.
    dtNavMesh* detourMesh() const;

    // The mesh agents walk on: the one made active last that is still active.
    static NavMesh* Active();
    void MakeActive();
    void Deactivate();
    bool isActive() const;

private:
    struct Impl;
    struct Plan;
    // The steps a build and an assembly share: the grid and an empty Detour mesh, then the
    // query, the snap to the authored floors and the flatness once the tiles are in.
    bool Begin(const NavGeometry& geometry, const NavBuildSettings& settings, Plan& plan);
    bool Finish(const NavGeometry& geometry, const Plan& plan, int polys, std::chrono::steady_clock::time_point started);
    void SnapToFloors(const NavGeometry& geometry);
    void ClassifyFlat();

    std::unique_ptr<Impl> impl_;
    NavBuildSettings settings_;
    static inline uint64_t pathSearches_ = 0;
    Vec3 searchExtents_{1.0f, 2.0f, 1.0f};
    Vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
    uint64_t version_ = 0;
    int polygonCount_ = 0;
    bool flat_ = true;
    double buildMs_ = 0.0;
};

}  // namespace eng
