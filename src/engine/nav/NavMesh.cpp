#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Every polygon carries this flag: Detour's filters skip polygons whose flags are all clear.
constexpr unsigned short kPolyWalkable = 0x01;
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxVisited = 32;
constexpr int kMaxVertsPerPoly = 6;
constexpr float kOnEdge = 0.01f;  // metres

uint64_t g_lastVersion = 0;
std::vector<NavMesh*> g_active;

// Passes Recast's errors to our log.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) Log::Error("navigation mesh build: {}", std::string_view(msg, static_cast<size_t>(len)));
    }
};

struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RecastDeleter>;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

const float* Ptr(const Vec3& v) { return &v.x; }
float* Ptr(Vec3& v) { return &v.x; }

// Nearest-polygon answers for points asked again and again. Walks head for the same places
// (queue places, service points, their nearest mesh points), each asked by every client who
// heads there, and the search for a place off the mesh is the dearest query there is (it
// looks through the whole mesh). An answer is kept under the exact bits of the point and of a
// tag naming the search, so what it gives is what the search would give. Linear probing in a
// table that doubles while it is at most half full, up to kMaxSlots; a full one starts over
// (points asked once each, without end, cost only the slots they take).
class NearestMemo {
public:
    struct Answer {
        dtPolyRef ref;  // 0: nothing found
        Vec3 point;
    };
    // Tags of the searches kept besides NearestPoint's, whose tag is its distance's bits (a
    // distance is never negative or NaN, and these are negative NaNs).
    static constexpr uint32_t kPathEnd = 0xFFFF0001u;  // within the search extents
    static constexpr uint32_t kFarEnd = 0xFFFF0002u;   // anywhere
    static constexpr size_t kMaxSlots = size_t{1} << 18;

    const Answer* Find(const Vec3& p, uint32_t tag) const {
        if (slots_.empty()) return nullptr;
        const Key k = KeyOf(p, tag);
        for (size_t i = Hash(k) & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.key.tag == kEmpty) return nullptr;
            if (s.key == k) return &s.answer;
        }
    }
    void Add(const Vec3& p, uint32_t tag, const Answer& a) {
        if (2 * (used_ + 1) > slots_.size()) {
            if (slots_.size() < kMaxSlots) Grow();
            else Clear(false);
        }
        Insert(KeyOf(p, tag), a);
    }
    // Forgets every answer; `release` also gives the table's memory back.
    void Clear(bool release) {
        if (release) {
            slots_ = {};
            mask_ = 0;
        } else {
            std::fill(slots_.begin(), slots_.end(), Slot{});
        }
        used_ = 0;
    }

private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr size_t kFirstSlots = 4096;
    struct Key {
        uint32_t x, y, z, tag;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key{0, 0, 0, kEmpty};
        Answer answer{0, Vec3(0.0f)};
    };
    static Key KeyOf(const Vec3& p, uint32_t tag) {
        return {std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(p.y), std::bit_cast<uint32_t>(p.z), tag};
    }
    static size_t Hash(const Key& k) {
        uint64_t h = (uint64_t{k.x} << 32 | k.z) * 0x9E3779B97F4A7C15ull;
        h ^= (uint64_t{k.y} << 32 | k.tag) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<size_t>(h ^ (h >> 32));
    }
    void Insert(const Key& k, const Answer& a) {
        for (size_t i = Hash(k) & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.key.tag == kEmpty) {
                s = {k, a};
                ++used_;
                return;
            }
            if (s.key == k) return;
        }
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? kFirstSlots : 2 * old.size(), Slot{});
        mask_ = slots_.size() - 1;
        used_ = 0;
        for (const Slot& s : old)
            if (s.key.tag != kEmpty) Insert(s.key, s.answer);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t used_ = 0;
};

// Heights of points that moves along the surface ended on, by polygon and (x, z): the next
// move starts there and its nearest-polygon search needs that height again. A polygon's height
// at a point depends only on x and z, so a recorded one is exactly what Detour would find.
class SurfaceHeights {
public:
    bool Find(dtPolyRef ref, float x, float z, float& height) const {
        const Entry& e = entries_[Slot(x, z)];
        if (e.ref != ref || !Same(e.x, x) || !Same(e.z, z)) return false;
        height = e.height;
        return true;
    }
    void Put(dtPolyRef ref, float x, float z, float height) { entries_[Slot(x, z)] = {ref, x, z, height}; }
    void Clear() { *this = SurfaceHeights(); }

private:
    struct Entry {
        dtPolyRef ref = 0;
        float x = 0.0f, z = 0.0f, height = 0.0f;
    };
    static constexpr size_t kSlots = 64;
    static uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
    static bool Same(float a, float b) { return Bits(a) == Bits(b); }
    static size_t Slot(float x, float z) { return ((Bits(x) * 0x9E3779B1u) ^ (Bits(z) * 0x85EBCA77u)) >> 26; }
    Entry entries_[kSlots];
};

// The polygon at distance 0 from a point that dtNavMeshQuery::findNearestPoly would find
// among those the search box touches (the nearest one wins, the first among equals; a point
// over a polygon and within climb height of it counts as distance 0). Heights recorded in
// `heights` stand in for searching the polygon's detail triangles. Only a polygon at distance
// 0 is wanted (the caller searches again otherwise), so polygons that are surely farther are
// passed over: those the point is not over and lies clear of (their nearest point is on
// their outline).
class NearestPolyQuery : public dtPolyQuery {
public:
    NearestPolyQuery(const dtNavMeshQuery& query, const SurfaceHeights& heights, const Vec3& center)
        : query_(query), heights_(heights), center_(center) {}

    void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            if (ClearlyOutside(*tile, *polys[i])) continue;
            Vec3 closest;
            bool over = false;
            if (heights_.Find(refs[i], center_.x, center_.z, closest.y)) {
                closest.x = center_.x;
                closest.z = center_.z;
                over = true;
            } else {
                query_.closestPointOnPoly(refs[i], Ptr(center_), Ptr(closest), &over);
            }
            const Vec3 diff = center_ - closest;
            float d;
            if (over) {
                d = std::abs(diff.y) - tile->header->walkableClimb;
                d = d > 0.0f ? d * d : 0.0f;
            } else {
                d = diff.x * diff.x + diff.y * diff.y + diff.z * diff.z;
            }
            if (d < distance) {
                distance = d;
                ref = refs[i];
                point = closest;
            }
        }
    }

    dtPolyRef ref = 0;
    Vec3 point{0.0f};
    float distance = std::numeric_limits<float>::max();

private:
    // Outside the polygon seen from above and farther than a millimetre from its outline (the
    // outline of its detail mesh lies on it, up to rounding): its nearest point is then off
    // by at least that much, never at distance 0.
    bool ClearlyOutside(const dtMeshTile& tile, const dtPoly& poly) const {
        constexpr float kClear = 1e-3f;
        float verts[DT_VERTS_PER_POLYGON * 3];
        const int n = poly.vertCount;
        for (int k = 0; k < n; ++k) dtVcopy(&verts[k * 3], &tile.verts[poly.verts[k] * 3]);
        if (dtPointInPolygon(Ptr(center_), verts, n)) return false;
        for (int k = 0, j = n - 1; k < n; j = k++) {
            float t;
            if (dtDistancePtSegSqr2D(Ptr(center_), &verts[j * 3], &verts[k * 3], t) <= kClear * kClear) return false;
        }
        return true;
    }

    const dtNavMeshQuery& query_;
    const SurfaceHeights& heights_;
    const Vec3 center_;
};

}  // namespace

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
    std::vector<float> straight = std::vector<float>(kMaxPathPolys * 3);
    std::vector<unsigned char> straightFlags = std::vector<unsigned char>(kMaxPathPolys);
    std::vector<dtPolyRef> straightRefs = std::vector<dtPolyRef>(kMaxPathPolys);
    dtPolyRef visited[kMaxVisited] = {};
    NearestMemo memo;
    SurfaceHeights heights;

    Impl() {
        filter.setIncludeFlags(kPolyWalkable);
        filter.setExcludeFlags(0);
    }
    ~Impl() { Reset(); }
    void Reset() {
        memo.Clear(true);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        heights.Clear();
    }

    // The polygon findNearestPoly(p, extents) finds, and its nearest point. A point on the
    // surface (over a polygon, within climb height) is at distance 0 from that polygon, and
    // every polygon at distance 0 lies under the point: so when a search of the thin column
    // through p (the same height range, a subset of the box, visited in the same order) finds
    // one at distance 0, it is the first such polygon of the whole box too, and the box's
    // other polygons need no look. Otherwise the whole box is searched.
    dtPolyRef Nearest(const Vec3& p, const Vec3& extents, Vec3& pt) const {
        const float column = std::min({kColumn, extents.x, extents.z});
        const Vec3 thin(column, extents.y, column);
        NearestPolyQuery near(*query, heights, p);
        if (dtStatusSucceed(query->queryPolygons(Ptr(p), Ptr(thin), &filter, &near)) && near.ref && near.distance == 0.0f) {
            pt = near.point;
            return near.ref;
        }
        dtPolyRef ref = 0;
        query->findNearestPoly(Ptr(p), Ptr(extents), &filter, &ref, Ptr(pt));
        return ref;
    }
    static constexpr float kColumn = 0.01f;  // metres
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}

NavMesh::~NavMesh() { Deactivate(); }

bool NavMesh::built() const { return impl_->query != nullptr; }

dtNavMesh* NavMesh::detourMesh() const { return built() ? impl_->mesh : nullptr; }

void NavMesh::Clear() {
    impl_->Reset();
    flat_ = true;
    polygonCount_ = 0;
    version_ = ++g_lastVersion;
}

namespace {

// What one tile build needs besides the geometry.
struct TileJob {
    rcConfig cfg;                      // the tile's grid, borders included
    const NavBuildSettings* settings;  // the caller's settings
    bool horizontalOnly;               // every input triangle is horizontal
    int tx, ty;
};

// Builds the Detour data of one tile (nullptr when the tile has no walkable polygon).
unsigned char* BuildTile(BuildContext& ctx, const NavGeometry& geometry, const std::vector<int>& tris,
                         std::vector<unsigned char>& areas, const TileJob& job, int& dataSize) {
    const rcConfig& cfg = job.cfg;
    const NavBuildSettings& s = *job.settings;
    const std::vector<Vec3>& verts = geometry.vertices();
    const int ntris = static_cast<int>(tris.size() / 3);
    if (ntris == 0) return nullptr;

    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return nullptr;
    areas.assign(static_cast<size_t>(ntris), RC_NULL_AREA);
    const int nverts = static_cast<int>(verts.size());
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, Ptr(verts[0]), nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, Ptr(verts[0]), nverts, tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb))
        return nullptr;
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    // Edges of flat floors are eroded like walls below; the ledge pass matters for uneven ground.
    if (!job.horizontalOnly) rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return nullptr;
    solid.reset();

    // Obstacles are cut before erosion, so agents keep their radius from them as from walls.
    std::vector<float> outline;
    for (const NavGeometry::Obstacle& o : geometry.obstacles()) {
        outline.clear();
        for (const Vec2& p : o.outline) outline.insert(outline.end(), {p.x, o.yMax, p.y});
        rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(o.outline.size()), o.yMin - s.agentHeight + s.cellHeight,
                             o.yMax, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return nullptr;

    bool regions = false;
    switch (s.partition) {
        case NavPartition::Watershed:
            regions = rcBuildDistanceField(&ctx, *chf) &&
                      rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavPartition::Monotone:
            regions = rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavPartition::Layers: regions = rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea); break;
    }
    if (!regions) return nullptr;

    RcPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return nullptr;
    if (cset->nconts == 0) return nullptr;
    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return nullptr;
    if (pmesh->npolys == 0) return nullptr;
    if (pmesh->nverts >= 0xffff) {
        Log::Error("navigation mesh build: {} vertices in one tile, more than it can hold", pmesh->nverts);
        return nullptr;
    }
    // Horizontal floors need no height detail: Detour then uses the polygons themselves.
    RcPtr<rcPolyMeshDetail> dmesh;
    if (!job.horizontalOnly) {
        dmesh.reset(rcAllocPolyMeshDetail());
        if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
            return nullptr;
    }
    chf.reset();
    cset.reset();
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kPolyWalkable : 0;
        pmesh->areas[i] = 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    if (dmesh) {
        params.detailMeshes = dmesh->meshes;
        params.detailVerts = dmesh->verts;
        params.detailVertsCount = dmesh->nverts;
        params.detailTris = dmesh->tris;
        params.detailTriCount = dmesh->ntris;
    }
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    params.tileX = job.tx;
    params.tileY = job.ty;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Log::Error("navigation mesh build: tile ({}, {}) could not be converted", job.tx, job.ty);
        return nullptr;
    }
    return data;
}

int CeilLog2(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

}  // namespace

bool NavMesh::Build(const NavGeometry& geometry, const NavBuildSettings& s) {
    const auto started = std::chrono::steady_clock::now();
    Clear();
    settings_ = s;
    searchExtents_ = Vec3(std::max(1.0f, 2.0f * (s.agentRadius + s.cellSize)), std::max(s.agentHeight, 1.0f),
                          std::max(1.0f, 2.0f * (s.agentRadius + s.cellSize)));
    if (geometry.empty() || !(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f)) return false;

    const std::vector<Vec3>& verts = geometry.vertices();
    const std::vector<int>& tris = geometry.indices();
    const int ntris = static_cast<int>(tris.size() / 3);

    Vec3 bmin = verts[0], bmax = verts[0];
    for (const Vec3& v : verts) {
        bmin = glm::min(bmin, v);
        bmax = glm::max(bmax, v);
    }
    bmin.y -= s.cellHeight;
    bmax.y += s.agentHeight + s.cellHeight;
    bool horizontalOnly = true;
    for (int i = 0; i < ntris && horizontalOnly; ++i) {
        const float y0 = verts[tris[i * 3]].y;
        horizontalOnly = std::abs(verts[tris[i * 3 + 1]].y - y0) <= 1e-4f && std::abs(verts[tris[i * 3 + 2]].y - y0) <= 1e-4f;
    }

    TileJob job{};
    rcConfig& cfg = job.cfg;
    job.settings = &s;
    job.horizontalOnly = horizontalOnly;
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = static_cast<int>(10.0f / (s.cellSize * s.cellSize));
    cfg.maxVertsPerPoly = kMaxVertsPerPoly;
    cfg.detailSampleDist = 6.0f * s.cellSize;
    cfg.detailSampleMaxError = s.cellHeight;
    cfg.tileSize = std::max(16, s.tileCells);
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + 2 * cfg.borderSize;
    cfg.height = cfg.width;

    const float tileWorld = static_cast<float>(cfg.tileSize) * s.cellSize;
    const int tilesX = std::max(1, static_cast<int>(std::ceil((bmax.x - bmin.x) / tileWorld)));
    const int tilesZ = std::max(1, static_cast<int>(std::ceil((bmax.z - bmin.z) / tileWorld)));
    const int tileBits = CeilLog2(static_cast<unsigned>(tilesX * tilesZ));
    if (tileBits > 14) {
        Log::Error("navigation mesh build: {} x {} tiles, too many; use larger tiles", tilesX, tilesZ);
        return false;
    }
    dtNavMeshParams meshParams{};
    rcVcopy(meshParams.orig, Ptr(bmin));
    meshParams.tileWidth = tileWorld;
    meshParams.tileHeight = tileWorld;
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << std::min(16, 22 - tileBits);
    impl_->mesh = dtAllocNavMesh();
    if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(&meshParams))) {
        impl_->Reset();
        return false;
    }

    BuildContext ctx;
    std::vector<int> tileTris;
    std::vector<unsigned char> areas;
    const float border = static_cast<float>(cfg.borderSize) * s.cellSize;
    int polys = 0;
    for (int ty = 0; ty < tilesZ; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            job.tx = tx;
            job.ty = ty;
            cfg.bmin[0] = bmin.x + static_cast<float>(tx) * tileWorld - border;
            cfg.bmin[1] = bmin.y;
            cfg.bmin[2] = bmin.z + static_cast<float>(ty) * tileWorld - border;
            cfg.bmax[0] = bmin.x + static_cast<float>(tx + 1) * tileWorld + border;
            cfg.bmax[1] = bmax.y;
            cfg.bmax[2] = bmin.z + static_cast<float>(ty + 1) * tileWorld + border;
            tileTris.clear();
            for (int i = 0; i < ntris; ++i) {
                const Vec3 &a = verts[tris[i * 3]], &b = verts[tris[i * 3 + 1]], &c = verts[tris[i * 3 + 2]];
                if (std::max({a.x, b.x, c.x}) < cfg.bmin[0] || std::min({a.x, b.x, c.x}) > cfg.bmax[0] ||
                    std::max({a.z, b.z, c.z}) < cfg.bmin[2] || std::min({a.z, b.z, c.z}) > cfg.bmax[2])
                    continue;
                tileTris.insert(tileTris.end(), {tris[i * 3], tris[i * 3 + 1], tris[i * 3 + 2]});
            }
            int dataSize = 0;
            unsigned char* data = BuildTile(ctx, geometry, tileTris, areas, job, dataSize);
            if (!data) continue;
            if (dtStatusFailed(impl_->mesh->addTile(data, dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(data);
                continue;
            }
            polys += reinterpret_cast<const dtMeshHeader*>(data)->polyCount;
        }
    if (polys == 0) {
        impl_->Reset();
        return false;
    }
    impl_->query = dtAllocNavMeshQuery();
    if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, std::clamp(polys + 1, 256, 65535)))) {
        impl_->Reset();
        return false;
    }
    boundsMin_ = bmin;
    boundsMax_ = bmax;
    polygonCount_ = polys;
    SnapToFloors(geometry);
    ClassifyFlat();
    buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return true;
}

// Voxel heights sit up to a cell above the real surface; a vertex near an authored floor is
// put back on it, so agents stand at the floor's own height.
void NavMesh::SnapToFloors(const NavGeometry& geometry) {
    const std::vector<float>& floors = geometry.floorHeights();
    if (floors.empty()) return;
    const float tolerance = 1.5f * settings_.cellHeight + 1e-4f;
    auto snap = [&](float& y) {
        auto it = std::lower_bound(floors.begin(), floors.end(), y);
        float best = y, bestDy = tolerance;
        if (it != floors.end() && std::abs(*it - y) <= bestDy) best = *it, bestDy = std::abs(*it - y);
        if (it != floors.begin() && std::abs(*(it - 1) - y) <= bestDy) best = *(it - 1);
        y = best;
    };
    const dtNavMesh& mesh = *impl_->mesh;
    for (int k = 0; k < mesh.getMaxTiles(); ++k) {
        const dtMeshTile* t = mesh.getTile(k);
        if (!t || !t->header) continue;
        for (int i = 0; i < t->header->vertCount; ++i) snap(t->verts[i * 3 + 1]);
        for (int i = 0; i < t->header->detailVertCount; ++i) snap(t->detailVerts[i * 3 + 1]);
    }
}

void NavMesh::ClassifyFlat() {
    // Neighbouring polygons share their edge vertices, so horizontal polygons also meet level.
    flat_ = true;
    const dtNavMesh& mesh = *impl_->mesh;
    for (int k = 0; k < mesh.getMaxTiles() && flat_; ++k) {
        const dtMeshTile* t = mesh.getTile(k);
        if (!t || !t->header) continue;
        for (int i = 0; i < t->header->polyCount && flat_; ++i) {
            const dtPoly& p = t->polys[i];
            const float y0 = t->verts[p.verts[0] * 3 + 1];
            for (int j = 1; j < p.vertCount; ++j)
                if (std::abs(t->verts[p.verts[j] * 3 + 1] - y0) > 1e-3f) flat_ = false;
            const dtPolyDetail& d = t->detailMeshes[i];
            for (unsigned j = 0; j < d.vertCount; ++j)
                if (std::abs(t->detailVerts[(d.vertBase + j) * 3 + 1] - y0) > 1e-3f) flat_ = false;
        }
    }
}

std::optional<Vec3> NavMesh::NearestPointInBox(const Vec3& p, const Vec3& halfExtents) const {
    if (!built() || !Finite(p) || !Finite(halfExtents)) return std::nullopt;
    dtPolyRef ref = 0;
    Vec3 pt;
    if (dtStatusFailed(impl_->query->findNearestPoly(Ptr(p), Ptr(halfExtents), &impl_->filter, &ref, Ptr(pt))) || !ref)
        return std::nullopt;
    return pt;
}

std::optional<Vec3> NavMesh::NearestPoint(const Vec3& p, float maxDistance) const {
    if (!built() || !(maxDistance >= 0.0f)) return std::nullopt;
    Vec3 ext(maxDistance);
    const bool limited = std::isfinite(maxDistance);
    if (!limited) ext = glm::max(glm::abs(p - boundsMin_), glm::abs(p - boundsMax_)) + Vec3(1.0f);
    std::optional<Vec3> found = NearestPointInBox(p, ext);
    if (found && limited && glm::distance(*found, p) > maxDistance) return std::nullopt;
    return found;
}

std::optional<Vec3> NavMesh::NearestPointOfPlace(const Vec3& p, float maxDistance) const {
    if (!built() || !(maxDistance >= 0.0f) || !Finite(p)) return NearestPoint(p, maxDistance);
    NearestMemo& memo = impl_->memo;
    const uint32_t tag = std::bit_cast<uint32_t>(maxDistance);
    if (const NearestMemo::Answer* a = memo.Find(p, tag)) return a->ref ? std::optional<Vec3>(a->point) : std::nullopt;
    const std::optional<Vec3> found = NearestPoint(p, maxDistance);
    memo.Add(p, tag, {found ? dtPolyRef{1} : dtPolyRef{0}, found.value_or(Vec3(0.0f))});
    return found;
}

bool NavMesh::IsOnMesh(const Vec3& p, float verticalTolerance) const {
    if (!built() || !Finite(p)) return false;
    const float tol = verticalTolerance < 0.0f ? settings_.agentMaxClimb : verticalTolerance;
    const Vec3 ext(0.5f * settings_.cellSize, tol, 0.5f * settings_.cellSize);
    dtPolyRef ref = 0;
    Vec3 pt;
    if (dtStatusFailed(impl_->query->findNearestPoly(Ptr(p), Ptr(ext), &impl_->filter, &ref, Ptr(pt))) || !ref)
        return false;
    // Path corners lie on the mesh's outline: a point on an edge counts as on the mesh.
    const float dx = pt.x - p.x, dz = pt.z - p.z;
    return dx * dx + dz * dz <= kOnEdge * kOnEdge && std::abs(pt.y - p.y) <= tol;
}

std::optional<float> NavMesh::HeightAt(const Vec3& p) const {
    if (!built() || !Finite(p)) return std::nullopt;
    const Vec3 ext(0.5f * settings_.cellSize, searchExtents_.y, 0.5f * settings_.cellSize);
    dtPolyRef ref = 0;
    Vec3 pt;
    bool over = false;
    if (dtStatusFailed(impl_->query->findNearestPoly(Ptr(p), Ptr(ext), &impl_->filter, &ref, Ptr(pt), &over)) || !ref ||
        !over)
        return std::nullopt;
    return pt.y;
}

NavPathStatus NavMesh::ComputePath(const Vec3& from, const Vec3& to, NavPath& out) const {
    ++pathSearches_;
    out.Clear();
    if (!built() || !Finite(from) || !Finite(to)) return out.status;
    Impl& m = *impl_;
    dtPolyRef startRef = 0, endRef = 0;
    Vec3 startPt, endPt(0.0f);
    m.query->findNearestPoly(Ptr(from), Ptr(searchExtents_), &m.filter, &startRef, Ptr(startPt));
    if (!startRef) return out.status;
    // Ends are walk targets, asked for again and again: their searches are remembered.
    auto nearestEnd = [&](const Vec3& ext, uint32_t tag) {
        if (const NearestMemo::Answer* a = m.memo.Find(to, tag)) {
            endRef = a->ref;
            endPt = a->point;
            return;
        }
        m.query->findNearestPoly(Ptr(to), Ptr(ext), &m.filter, &endRef, Ptr(endPt));
        m.memo.Add(to, tag, {endRef, endPt});
    };
    nearestEnd(searchExtents_, NearestMemo::kPathEnd);
    bool partial = false;
    if (!endRef) {
        // Far off the mesh: head for the mesh point nearest to it.
        nearestEnd(glm::max(glm::abs(to - boundsMin_), glm::abs(to - boundsMax_)) + Vec3(1.0f), NearestMemo::kFarEnd);
        if (!endRef) return out.status;
        partial = true;
    }
    out.end = endPt;

    int npolys = 0;
    const dtStatus st = m.query->findPath(startRef, endRef, Ptr(startPt), Ptr(endPt), &m.filter, m.polys.data(), &npolys,
                                          kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return out.status;
    Vec3 goal = endPt;
    if (m.polys[npolys - 1] != endRef) {
        partial = true;
        m.query->closestPointOnPoly(m.polys[npolys - 1], Ptr(endPt), Ptr(goal), nullptr);
    }
    if (dtStatusDetail(st, DT_PARTIAL_RESULT)) partial = true;

    int ncorners = 0;
    const int options = flat_ ? 0 : DT_STRAIGHTPATH_ALL_CROSSINGS;
    const dtStatus sst = m.query->findStraightPath(Ptr(startPt), Ptr(goal), m.polys.data(), npolys, m.straight.data(),
                                                   m.straightFlags.data(), m.straightRefs.data(), &ncorners,
                                                   kMaxPathPolys, options);
    if (dtStatusFailed(sst) || ncorners == 0) return out.status;
    if (dtStatusDetail(sst, DT_BUFFER_TOO_SMALL)) partial = true;
    out.corners.resize(static_cast<size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i) dtVcopy(Ptr(out.corners[i]), &m.straight[i * 3]);
    out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return out.status;
}

std::optional<Vec3> NavMesh::MoveAlongSurface(const Vec3& from, const Vec3& to) const {
    if (!built() || !Finite(from) || !Finite(to)) return std::nullopt;
    Impl& m = *impl_;
    Vec3 startPt;
    const dtPolyRef startRef = m.Nearest(from, searchExtents_, startPt);
    if (!startRef) return std::nullopt;
    Vec3 result = startPt;
    int nvisited = 0;
    if (dtStatusFailed(m.query->moveAlongSurface(startRef, Ptr(startPt), Ptr(to), &m.filter, Ptr(result), m.visited,
                                                 &nvisited, kMaxVisited)) ||
        nvisited == 0)
        return startPt;
    float h = result.y;
    if (dtStatusSucceed(m.query->getPolyHeight(m.visited[nvisited - 1], Ptr(result), &h))) {
        result.y = h;
        // The next move of whoever stands here starts from this point (the mesh has no
        // off-mesh links, whose heights Detour finds another way).
        m.heights.Put(m.visited[nvisited - 1], result.x, result.z, h);
    }
    return result;
}

NavMesh* NavMesh::Active() { return g_active.empty() ? nullptr : g_active.back(); }

void NavMesh::MakeActive() {
    Deactivate();
    g_active.push_back(this);
}

void NavMesh::Deactivate() { std::erase(g_active, this); }

bool NavMesh::isActive() const { return Active() == this; }

}  // namespace eng
