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
#include <cstring>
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
    // The polygon and height recorded for exactly this (x, z), whichever polygon it was.
    bool FindAt(float x, float z, dtPolyRef& ref, float& height) const {
        const Entry& e = entries_[Slot(x, z)];
        if (!e.ref || !Same(e.x, x) || !Same(e.z, z)) return false;
        ref = e.ref;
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

// What the per-frame queries want to know of each polygon, gathered at the first question.
//
// Heights: dtNavMeshQuery::getPolyHeight without its full search. Detour takes the height from
// the first of the polygon's detail triangles, in their stored order, that holds the point seen
// from above, trying each in turn. Here each triangle's extent in x and z, widened far beyond
// the rounding of that test, passes over the triangles that cannot hold the point; the others
// are tried in the same order by Detour's own test, so the first that holds it is the same
// triangle and the height the same bits. A point no triangle holds (on an edge, as rounding
// has it) goes to Detour's search, which then takes the nearest detail edge.
//
// Overlaps: whether any other polygon covers part of a polygon seen from above (a deck over the
// ground, a polygon of a neighbouring tile), for the start search of a move (Impl::Nearest).
class PolygonFacts {
public:
    void Clear() {
        tileFirst_.clear();
        grids_.clear();
        boxes_.clear();
        cellStart_.clear();
        cellTriangles_.clear();
        alone_.clear();
    }
    // `inside`: the caller has found the point inside the polygon by Detour's own test.
    bool Find(const dtNavMesh& mesh, const dtNavMeshQuery& query, dtPolyRef ref, const float* pos, float& height,
              bool inside = false) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (!std::isfinite(pos[0]) || !std::isfinite(pos[2]) || dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly)) ||
            poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            return dtStatusSucceed(query.getPolyHeight(ref, pos, &height));
        if (tileFirst_.empty()) Build(mesh);
        const unsigned ti = mesh.decodePolyIdTile(ref);
        const auto ip = static_cast<unsigned>(poly - tile->polys);
        if (ti >= tileFirst_.size() || tileFirst_[ti] == kNoTile) return dtStatusSucceed(query.getPolyHeight(ref, pos, &height));
        if (!inside) {
            float verts[DT_VERTS_PER_POLYGON * 3];
            const int nv = poly->vertCount;
            for (int i = 0; i < nv; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
            if (!dtPointInPolygon(pos, verts, nv)) return false;
        }
        const dtPolyDetail& pd = tile->detailMeshes[ip];
        const Grid& grid = grids_[tileFirst_[ti] + ip];
        const Box* boxes = &boxes_[grid.firstBox];
        const uint32_t cell = grid.firstCell + grid.CellOf(pos[0], pos[2]);
        // The triangles of the point's cell, in their order.
        for (uint32_t e = cellStart_[cell]; e < cellStart_[cell + 1]; ++e) {
            const unsigned j = cellTriangles_[e];
            const Box& box = boxes[j];
            if (pos[0] < box.minX || pos[0] > box.maxX || pos[2] < box.minZ || pos[2] > box.maxZ) continue;
            const unsigned char* t = &tile->detailTris[(pd.triBase + j) * 4];
            const float* v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = t[k] < poly->vertCount ? &tile->verts[poly->verts[t[k]] * 3]
                                              : &tile->detailVerts[(pd.vertBase + (t[k] - poly->vertCount)) * 3];
            float h;
            if (dtClosestHeightPointTriangle(pos, v[0], v[1], v[2], h)) {
                height = h;
                return true;
            }
        }
        return dtStatusSucceed(query.getPolyHeight(ref, pos, &height));
    }

    // Whether no other polygon that passes `filter` overlaps the polygon `ref` (of `tile`)
    // seen from above by more than kTouch, and a search of its own column finds it at every
    // height its detail mesh reaches (Detour's bounds hold its surface).
    bool Alone(const dtNavMesh& mesh, const dtNavMeshQuery& query, const dtQueryFilter& filter, dtPolyRef ref,
               const dtMeshTile& tile, const dtPoly& poly) {
        if (tileFirst_.empty()) Build(mesh);
        const unsigned ti = mesh.decodePolyIdTile(ref);
        if (ti >= tileFirst_.size() || tileFirst_[ti] == kNoTile) return false;
        int8_t& known = alone_[tileFirst_[ti] + static_cast<size_t>(&poly - tile.polys)];
        if (known == 0) known = WorkOutAlone(mesh, query, filter, ref, tile, poly) ? 1 : -1;
        return known > 0;
    }
    static constexpr float kTouch = 1e-4f;  // metres

private:
    static constexpr uint32_t kNoTile = 0xFFFFFFFFu;
    static bool WorkOutAlone(const dtNavMesh& mesh, const dtNavMeshQuery& query, const dtQueryFilter& filter,
                             dtPolyRef ref, const dtMeshTile& tile, const dtPoly& poly) {
        if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION || poly.vertCount < 3) return false;
        float lo[3], hi[3];
        dtVcopy(lo, &tile.verts[poly.verts[0] * 3]);
        dtVcopy(hi, lo);
        for (int i = 1; i < poly.vertCount; ++i) {
            dtVmin(lo, &tile.verts[poly.verts[i] * 3]);
            dtVmax(hi, &tile.verts[poly.verts[i] * 3]);
        }
        const dtPolyDetail& pd = tile.detailMeshes[&poly - tile.polys];
        float lowY = lo[1], highY = hi[1];
        for (unsigned j = 0; j < pd.vertCount; ++j) {
            lowY = std::min(lowY, tile.detailVerts[(pd.vertBase + j) * 3 + 1]);
            highY = std::max(highY, tile.detailVerts[(pd.vertBase + j) * 3 + 1]);
        }
        constexpr int kMax = 128;
        dtPolyRef found[kMax];
        int n = 0;
        // Its column, at the lowest and the highest point of its surface.
        float centre[3] = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < poly.vertCount; ++i) dtVadd(centre, centre, &tile.verts[poly.verts[i] * 3]);
        dtVscale(centre, centre, 1.0f / static_cast<float>(poly.vertCount));
        const float point[3] = {1e-3f, 0.0f, 1e-3f};
        for (const float y : {lowY, highY}) {
            centre[1] = y;
            if (dtStatusFailed(query.queryPolygons(centre, point, &filter, found, &n, kMax)) ||
                std::find(found, found + n, ref) == found + n)
                return false;
        }
        // Everything above or below its outline.
        const float mid[3] = {0.5f * (lo[0] + hi[0]), 0.5f * (lo[1] + hi[1]), 0.5f * (lo[2] + hi[2])};
        const float half[3] = {0.5f * (hi[0] - lo[0]) + 0.01f, 1e5f, 0.5f * (hi[2] - lo[2]) + 0.01f};
        if (dtStatusFailed(query.queryPolygons(mid, half, &filter, found, &n, kMax)) || n == kMax) return false;
        for (int k = 0; k < n; ++k) {
            if (found[k] == ref) continue;
            const dtMeshTile* other = nullptr;
            const dtPoly* q = nullptr;
            mesh.getTileAndPolyByRefUnsafe(found[k], &other, &q);
            if (q->getType() == DT_POLYTYPE_OFFMESH_CONNECTION || Overlap(tile, poly, *other, *q)) return false;
        }
        return true;
    }
    // Convex outlines seen from above that share more than a strip kTouch wide: no edge of
    // either has the other all on its outer side (but for kTouch).
    static bool Overlap(const dtMeshTile& ta, const dtPoly& a, const dtMeshTile& tb, const dtPoly& b) {
        const auto vert = [](const dtMeshTile& t, const dtPoly& p, int i) { return &t.verts[p.verts[i] * 3]; };
        const auto separates = [&](const dtMeshTile& t, const dtPoly& p) {
            for (int i = 0, j = p.vertCount - 1; i < p.vertCount; j = i++) {
                const float* e0 = vert(t, p, j);
                const float* e1 = vert(t, p, i);
                float nx = e1[2] - e0[2], nz = e0[0] - e1[0];
                const float len = std::sqrt(nx * nx + nz * nz);
                if (len < 1e-9f) continue;
                nx /= len;
                nz /= len;
                float minA = std::numeric_limits<float>::max(), maxA = -minA, minB = minA, maxB = -minA;
                for (int k = 0; k < a.vertCount; ++k) {
                    const float* v = vert(ta, a, k);
                    minA = std::min(minA, v[0] * nx + v[2] * nz);
                    maxA = std::max(maxA, v[0] * nx + v[2] * nz);
                }
                for (int k = 0; k < b.vertCount; ++k) {
                    const float* v = vert(tb, b, k);
                    minB = std::min(minB, v[0] * nx + v[2] * nz);
                    maxB = std::max(maxB, v[0] * nx + v[2] * nz);
                }
                if (maxA <= minB + kTouch || maxB <= minA + kTouch) return true;
            }
            return false;
        };
        return !separates(ta, a) && !separates(tb, b);
    }
    struct Box {
        float minX, maxX, minZ, maxZ;
    };
    // A polygon's extent split into n x n cells, each listing (in their order) the triangles
    // whose box reaches into it. A box holding the point reaches into the point's cell: the
    // cell of a coordinate never decreases as the coordinate grows, so the cells of a box's
    // ends bound those of every point inside it.
    struct Grid {
        float x0 = 0.0f, z0 = 0.0f, perX = 0.0f, perZ = 0.0f;  // cells per metre
        uint32_t firstBox = 0, firstCell = 0;
        uint32_t n = 1;
        uint32_t Index(float v, float origin, float per) const {
            const float f = std::clamp((v - origin) * per, 0.0f, static_cast<float>(n - 1));
            return static_cast<uint32_t>(f);
        }
        uint32_t CellOf(float x, float z) const { return Index(z, z0, perZ) * n + Index(x, x0, perX); }
    };
    void Build(const dtNavMesh& mesh) {
        tileFirst_.assign(static_cast<size_t>(mesh.getMaxTiles()), kNoTile);
        for (int ti = 0; ti < mesh.getMaxTiles(); ++ti) {
            const dtMeshTile* tile = mesh.getTile(ti);
            if (!tile || !tile->header) continue;
            tileFirst_[static_cast<size_t>(ti)] = static_cast<uint32_t>(grids_.size());
            for (int ip = 0; ip < tile->header->polyCount; ++ip) {
                const dtPoly& poly = tile->polys[ip];
                Grid& grid = grids_.emplace_back();
                grid.firstBox = static_cast<uint32_t>(boxes_.size());
                grid.firstCell = static_cast<uint32_t>(cellStart_.size());
                if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) {
                    cellStart_.push_back(static_cast<uint32_t>(cellTriangles_.size()));
                    cellStart_.push_back(static_cast<uint32_t>(cellTriangles_.size()));
                    continue;
                }
                const dtPolyDetail& pd = tile->detailMeshes[ip];
                for (int j = 0; j < pd.triCount; ++j) {
                    const unsigned char* t = &tile->detailTris[(pd.triBase + static_cast<unsigned>(j)) * 4];
                    Box b{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
                    const float* v[3];
                    for (int k = 0; k < 3; ++k) {
                        v[k] = t[k] < poly.vertCount ? &tile->verts[poly.verts[t[k]] * 3]
                                                     : &tile->detailVerts[(pd.vertBase + (t[k] - poly.vertCount)) * 3];
                        b.minX = std::min(b.minX, v[k][0]);
                        b.maxX = std::max(b.maxX, v[k][0]);
                        b.minZ = std::min(b.minZ, v[k][2]);
                        b.maxZ = std::max(b.maxZ, v[k][2]);
                    }
                    // Rounding in the test reaches a few units in the last place of the
                    // coordinates and a few millionths of the triangle's size: the margin is
                    // a hundred times both and a tenth of a millimetre more. A thin triangle
                    // (twice its area small beside its size squared) turns that rounding into
                    // a larger error of its barycentric test, reaching out along its length in
                    // proportion to size squared over twice the area: its margin grows so.
                    const float reach = std::max({std::abs(b.minX), std::abs(b.maxX), std::abs(b.minZ), std::abs(b.maxZ)});
                    const float size = std::max(b.maxX - b.minX, b.maxZ - b.minZ);
                    const float twiceArea = std::abs((v[2][0] - v[0][0]) * (v[1][2] - v[0][2]) - (v[2][2] - v[0][2]) * (v[1][0] - v[0][0]));
                    const float thin = 1e-6f * (reach + size) * size * size / std::max(twiceArea, 1e-6f);
                    const float margin = std::min(1e-4f + 1e-5f * reach + 1e-4f * size + thin, 1e30f);
                    boxes_.push_back({b.minX - margin, b.maxX + margin, b.minZ - margin, b.maxZ + margin});
                }
                FillCells(grid, static_cast<uint32_t>(pd.triCount));
            }
        }
        alone_.assign(grids_.size(), 0);
    }
    void FillCells(Grid& grid, uint32_t count) {
        const Box* boxes = &boxes_[grid.firstBox];
        float x1 = grid.x0, z1 = grid.z0;
        if (count > 0) {
            grid.x0 = boxes[0].minX, grid.z0 = boxes[0].minZ, x1 = boxes[0].maxX, z1 = boxes[0].maxZ;
            for (uint32_t j = 1; j < count; ++j) {
                grid.x0 = std::min(grid.x0, boxes[j].minX), grid.z0 = std::min(grid.z0, boxes[j].minZ);
                x1 = std::max(x1, boxes[j].maxX), z1 = std::max(z1, boxes[j].maxZ);
            }
        }
        grid.n = std::clamp(static_cast<uint32_t>(std::lround(std::sqrt(static_cast<double>(count) / 2.0))), 1u, 8u);
        grid.perX = x1 > grid.x0 ? static_cast<float>(grid.n) / (x1 - grid.x0) : 0.0f;
        grid.perZ = z1 > grid.z0 ? static_cast<float>(grid.n) / (z1 - grid.z0) : 0.0f;
        for (uint32_t cz = 0; cz < grid.n; ++cz)
            for (uint32_t cx = 0; cx < grid.n; ++cx) {
                cellStart_.push_back(static_cast<uint32_t>(cellTriangles_.size()));
                for (uint32_t j = 0; j < count; ++j) {
                    const Box& b = boxes[j];
                    if (cx < grid.Index(b.minX, grid.x0, grid.perX) || cx > grid.Index(b.maxX, grid.x0, grid.perX) ||
                        cz < grid.Index(b.minZ, grid.z0, grid.perZ) || cz > grid.Index(b.maxZ, grid.z0, grid.perZ))
                        continue;
                    cellTriangles_.push_back(static_cast<uint16_t>(j));
                }
            }
        cellStart_.push_back(static_cast<uint32_t>(cellTriangles_.size()));
    }

    std::vector<uint32_t> tileFirst_;  // per tile index: its first polygon's entry in grids_
    std::vector<Grid> grids_;          // per polygon
    std::vector<Box> boxes_;           // per detail triangle, in Detour's order
    // Per cell, where its list starts in cellTriangles_ (each polygon's cells followed by the
    // end of its last list), and the lists: triangle numbers within the polygon.
    std::vector<uint32_t> cellStart_;
    std::vector<uint16_t> cellTriangles_;
    std::vector<int8_t> alone_;        // per polygon: 0 not worked out yet, 1 alone, -1 not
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
    mutable PolygonFacts polygons;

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
        polygons.Clear();
    }

    // The polygon findNearestPoly(p, extents) finds, and its nearest point. A point on the
    // surface (over a polygon, within climb height) is at distance 0 from that polygon, and
    // every polygon at distance 0 lies under the point: so when a search of the thin column
    // through p (the same height range, a subset of the box, visited in the same order) finds
    // one at distance 0, it is the first such polygon of the whole box too, and the box's
    // other polygons need no look. Otherwise the whole box is searched.
    //
    // A point a move ended on is searched from again by the next move from there. Its polygon
    // and height are recorded (SurfaceHeights); when no other polygon overlaps that one seen from
    // above, the point lies inside it by more than a millimetre (so no other polygon comes within
    // the strip an overlap may share) and within climb height of its surface, that polygon is the
    // only one at distance 0 and the column search would return it with the recorded height.
    dtPolyRef Nearest(const Vec3& p, const Vec3& extents, Vec3& pt) const {
        dtPolyRef at = 0;
        float h = 0.0f;
        if (heights.FindAt(p.x, p.z, at, h)) {
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            mesh->getTileAndPolyByRefUnsafe(at, &tile, &poly);
            const float dy = std::abs(p.y - h);
            if (dy - tile->header->walkableClimb <= 0.0f && dy + 1e-3f < extents.y && InsideByMillimetre(*tile, *poly, p) &&
                polygons.Alone(*mesh, *query, filter, at, *tile, *poly)) {
                pt = Vec3(p.x, h, p.z);
                return at;
            }
        }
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

    // Whether `p` lies in the polygon seen from above, as Detour's own test has it.
    bool InPolygon(dtPolyRef ref, const Vec3& p) const {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        float verts[DT_VERTS_PER_POLYGON * 3];
        const int n = poly->vertCount;
        for (int k = 0; k < n; ++k) dtVcopy(&verts[k * 3], &tile->verts[poly->verts[k] * 3]);
        return dtPointInPolygon(Ptr(p), verts, n);
    }

    // Inside the outline seen from above and more than a millimetre from each of its edges.
    static bool InsideByMillimetre(const dtMeshTile& tile, const dtPoly& poly, const Vec3& p) {
        constexpr float kMargin = 1e-3f;
        static_assert(kMargin > 5.0f * PolygonFacts::kTouch);
        float verts[DT_VERTS_PER_POLYGON * 3];
        const int n = poly.vertCount;
        for (int k = 0; k < n; ++k) dtVcopy(&verts[k * 3], &tile.verts[poly.verts[k] * 3]);
        if (!dtPointInPolygon(Ptr(p), verts, n)) return false;
        for (int k = 0, j = n - 1; k < n; j = k++) {
            float t;
            if (dtDistancePtSegSqr2D(Ptr(p), &verts[j * 3], &verts[k * 3], t) <= kMargin * kMargin) return false;
        }
        return true;
    }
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

// Whether `size` bytes hold a Detour tile of this build's version whose parts, as its header
// counts them, fill exactly those bytes (Detour reads the parts where the counts put them).
bool TileDataIsWhole(const unsigned char* data, size_t size) {
    if (size < sizeof(dtMeshHeader)) return false;
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
    const int counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                          h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) return false;
    auto part = [](size_t unit, int count) { return static_cast<size_t>(dtAlign4(static_cast<int>(unit * count))); };
    const size_t whole = part(sizeof(dtMeshHeader), 1) + part(sizeof(float) * 3, h.vertCount) +
                         part(sizeof(dtPoly), h.polyCount) + part(sizeof(dtLink), h.maxLinkCount) +
                         part(sizeof(dtPolyDetail), h.detailMeshCount) + part(sizeof(float) * 3, h.detailVertCount) +
                         part(4, h.detailTriCount) + part(sizeof(dtBVNode), h.bvNodeCount) +
                         part(sizeof(dtOffMeshConnection), h.offMeshConCount);
    return whole == size;
}

}  // namespace

// The grid of a build: the tiles the geometry's bounds are cut into and the settings of each
// tile's voxels. Worked out alike by a build and by assembling the tiles a build kept.
struct NavMesh::Plan {
    rcConfig cfg{};  // a tile's grid, its corners set per tile
    bool horizontalOnly = true;
    Vec3 bmin{0.0f}, bmax{0.0f};
    float tileWorld = 0.0f;
    int tilesX = 0, tilesZ = 0;
    dtNavMeshParams meshParams{};
};

bool NavMesh::Begin(const NavGeometry& geometry, const NavBuildSettings& s, Plan& plan) {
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

    rcConfig& cfg = plan.cfg;
    plan.horizontalOnly = horizontalOnly;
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

    plan.bmin = bmin;
    plan.bmax = bmax;
    plan.tileWorld = static_cast<float>(cfg.tileSize) * s.cellSize;
    plan.tilesX = std::max(1, static_cast<int>(std::ceil((bmax.x - bmin.x) / plan.tileWorld)));
    plan.tilesZ = std::max(1, static_cast<int>(std::ceil((bmax.z - bmin.z) / plan.tileWorld)));
    const int tileBits = CeilLog2(static_cast<unsigned>(plan.tilesX * plan.tilesZ));
    if (tileBits > 14) {
        Log::Error("navigation mesh build: {} x {} tiles, too many; use larger tiles", plan.tilesX, plan.tilesZ);
        return false;
    }
    dtNavMeshParams& meshParams = plan.meshParams;
    rcVcopy(meshParams.orig, Ptr(bmin));
    meshParams.tileWidth = plan.tileWorld;
    meshParams.tileHeight = plan.tileWorld;
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << std::min(16, 22 - tileBits);
    impl_->mesh = dtAllocNavMesh();
    if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(&meshParams))) {
        impl_->Reset();
        return false;
    }
    return true;
}

bool NavMesh::Finish(const NavGeometry& geometry, const Plan& plan, int polys,
                     std::chrono::steady_clock::time_point started) {
    if (polys == 0) {
        impl_->Reset();
        return false;
    }
    impl_->query = dtAllocNavMeshQuery();
    if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, std::clamp(polys + 1, 256, 65535)))) {
        impl_->Reset();
        return false;
    }
    boundsMin_ = plan.bmin;
    boundsMax_ = plan.bmax;
    polygonCount_ = polys;
    SnapToFloors(geometry);
    ClassifyFlat();
    buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return true;
}

bool NavMesh::Build(const NavGeometry& geometry, const NavBuildSettings& s, NavTiles* keep) {
    const auto started = std::chrono::steady_clock::now();
    if (keep) keep->tiles.clear();
    Plan plan;
    if (!Begin(geometry, s, plan)) return false;

    const std::vector<Vec3>& verts = geometry.vertices();
    const std::vector<int>& tris = geometry.indices();
    const int ntris = static_cast<int>(tris.size() / 3);
    TileJob job{plan.cfg, &settings_, plan.horizontalOnly, 0, 0};
    rcConfig& cfg = job.cfg;
    const Vec3 bmin = plan.bmin;
    const float tileWorld = plan.tileWorld;

    BuildContext ctx;
    std::vector<int> tileTris;
    std::vector<unsigned char> areas;
    const float border = static_cast<float>(cfg.borderSize) * s.cellSize;
    int polys = 0;
    for (int ty = 0; ty < plan.tilesZ; ++ty)
        for (int tx = 0; tx < plan.tilesX; ++tx) {
            job.tx = tx;
            job.ty = ty;
            cfg.bmin[0] = bmin.x + static_cast<float>(tx) * tileWorld - border;
            cfg.bmin[1] = bmin.y;
            cfg.bmin[2] = bmin.z + static_cast<float>(ty) * tileWorld - border;
            cfg.bmax[0] = bmin.x + static_cast<float>(tx + 1) * tileWorld + border;
            cfg.bmax[1] = plan.bmax.y;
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
            // Joining the tile writes its links into the data: a kept copy is taken before.
            std::vector<unsigned char> copy;
            if (keep) copy.assign(data, data + dataSize);
            if (dtStatusFailed(impl_->mesh->addTile(data, dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(data);
                continue;
            }
            if (keep) keep->tiles.push_back(std::move(copy));
            polys += reinterpret_cast<const dtMeshHeader*>(data)->polyCount;
        }
    const bool built = Finish(geometry, plan, polys, started);
    if (!built && keep) keep->tiles.clear();
    return built;
}

bool NavMesh::Assemble(const NavGeometry& geometry, const NavBuildSettings& s, const NavTiles& kept) {
    const auto started = std::chrono::steady_clock::now();
    Plan plan;
    if (!Begin(geometry, s, plan)) return false;
    int polys = 0;
    for (const std::vector<unsigned char>& tile : kept.tiles) {
        if (!TileDataIsWhole(tile.data(), tile.size())) {
            Log::Error("navigation mesh: a kept tile is damaged");
            impl_->Reset();
            return false;
        }
        const int dataSize = static_cast<int>(tile.size());
        auto* data = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
        if (!data) {
            impl_->Reset();
            return false;
        }
        std::copy(tile.begin(), tile.end(), data);
        if (dtStatusFailed(impl_->mesh->addTile(data, dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            impl_->Reset();
            return false;
        }
        polys += reinterpret_cast<const dtMeshHeader*>(data)->polyCount;
    }
    return Finish(geometry, plan, polys, started);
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
    dtPolyRef endRef = startRef;
    const bool within = m.InPolygon(startRef, to);
    if (!within) {
        // Detour's search first asks whether the target lies in the start polygon seen from
        // above, and then ends there at the target itself with that polygon alone visited: a
        // move within one polygon (most moves of a frame) is answered so without the search.
        int nvisited = 0;
        if (dtStatusFailed(m.query->moveAlongSurface(startRef, Ptr(startPt), Ptr(to), &m.filter, Ptr(result), m.visited,
                                                     &nvisited, kMaxVisited)) ||
            nvisited == 0)
            return startPt;
        endRef = m.visited[nvisited - 1];
    } else {
        result = to;
    }
    float h = result.y;
    if (m.polygons.Find(*m.mesh, *m.query, endRef, Ptr(result), h, within)) {
        result.y = h;
        // The next move of whoever stands here starts from this point (the mesh has no
        // off-mesh links, whose heights Detour finds another way).
        m.heights.Put(endRef, result.x, result.z, h);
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
