#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "NavFixtures.h"
#include "engine/nav/NavMesh.h"

using eng::NavMesh;
using eng::NavPath;
using eng::NavPathStatus;
using eng::Vec3;
using namespace nav_fixtures;

namespace {

// Where segment a-b crosses the plane x = x0, as the z of the crossing.
std::optional<float> CrossingZ(const Vec3& a, const Vec3& b, float x0) {
    if ((a.x - x0) * (b.x - x0) > 0.0f || a.x == b.x) return std::nullopt;
    const float t = (x0 - a.x) / (b.x - a.x);
    return a.z + t * (b.z - a.z);
}

TEST(NavMeshTest, PathGoesRoundTheObstacleAndKeepsTheAgentRadiusFromIt) {
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(WallLevel(), TestSettings()));
    NavPath path;
    ASSERT_EQ(mesh.ComputePath({5, 0, 5}, {35, 0, 5}, path), NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_EQ(path.corners.front(), Vec3(5, 0, 5));
    EXPECT_EQ(path.corners.back(), Vec3(35, 0, 5));
    EXPECT_EQ(path.end, Vec3(35, 0, 5));
    int crossings = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) {
        EXPECT_EQ(path.corners[i].y, 0.0f);
        if (auto z = CrossingZ(path.corners[i - 1], path.corners[i], 20.0f)) {
            ++crossings;
            // The radius, less what outline simplification may cut off the corner.
            EXPECT_GE(*z, 30.0f + 0.4f - 0.2f) << "passes the wall's end too close";
        }
    }
    EXPECT_EQ(crossings, 1);
    // Round the end of the wall, 2.8 m wide with the radius: 2 x |(13.6, 25.4)| + 2.8, far more
    // than the straight 30. Detour's corridors are near-shortest, not shortest.
    EXPECT_NEAR(path.Length(), 60.4f, 1.0f);
}

TEST(NavMeshTest, UnreachableEndsGivePartialPathsAndAnOffMeshStartNone) {
    // Two islands 10 m apart.
    eng::NavGeometry g;
    g.AddFloorRect(0.0f, {0, 0}, {20, 20});
    g.AddFloorRect(0.0f, {30, 0}, {50, 20});
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(g, TestSettings()));
    struct Case {
        const char* what;
        Vec3 from, to;
        NavPathStatus status;
    };
    const Case cases[] = {
        {"end on the other island", {5, 0, 10}, {40, 0, 10}, NavPathStatus::Partial},
        {"end far off the mesh", {5, 0, 10}, {200, 0, 10}, NavPathStatus::Partial},
        {"end inside the gap", {5, 0, 10}, {25, 0, 10}, NavPathStatus::Partial},
        {"start off the mesh", {5, 0, 60}, {10, 0, 10}, NavPathStatus::Invalid},
        {"end not a number", {5, 0, 10}, {std::nanf(""), 0, 10}, NavPathStatus::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavPath path;
        EXPECT_EQ(mesh.ComputePath(c.from, c.to, path), c.status);
        EXPECT_EQ(path.status, c.status);
        if (c.status == NavPathStatus::Invalid) {
            EXPECT_TRUE(path.corners.empty());
            continue;
        }
        // The walk ends on the start's island, at its edge facing the target (Detour picks the
        // polygon nearest the target by its corridor's estimate, so only roughly the nearest point).
        ASSERT_FALSE(path.corners.empty());
        EXPECT_NEAR(path.corners.back().x, 19.6f, 0.25f);
        EXPECT_NEAR(path.corners.back().z, 10.0f, 3.0f);
    }
    NavMesh empty;
    NavPath path;
    EXPECT_EQ(empty.ComputePath({5, 0, 10}, {10, 0, 10}, path), NavPathStatus::Invalid);
}

TEST(NavMeshTest, NearestPointAndOnMeshQueries) {
    // The wall level plus an upper floor at an odd height over its first ten metres.
    eng::NavGeometry g = WallLevel();
    g.AddFloorRect(3.3f, {0, 0}, {40, 10});
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(g, TestSettings()));

    struct Nearest {
        const char* what;
        Vec3 p;
        float limit;
        std::optional<Vec3> expected;
        float tolerance;  // horizontal
    };
    const Nearest nearest[] = {
        {"above the floor", {10, 0.5f, 20}, 1.0f, Vec3(10, 0, 20), 0.0f},
        {"just above the upper floor, at its own height", {5, 3.5f, 5}, 1.0f, Vec3(5, 3.3f, 5), 0.0f},
        {"between the floors, nearer the lower", {5, 1.0f, 5}, 1.5f, Vec3(5, 0, 5), 0.0f},
        {"inside the wall", {19.5f, 0, 15}, 3.0f, Vec3(18.6f, 0, 15), 0.25f},
        {"inside the wall, limit too small", {19.5f, 0, 15}, 0.5f, std::nullopt, 0.0f},
        {"far away, no limit", {100, 0, 100}, NavMesh::kNoLimit, Vec3(39.6f, 0, 39.6f), 0.3f},
        {"far away, limited", {100, 0, 100}, 50.0f, std::nullopt, 0.0f},
        {"not a number", {std::nanf(""), 0, 10}, NavMesh::kNoLimit, std::nullopt, 0.0f},
    };
    for (const Nearest& c : nearest) {
        SCOPED_TRACE(c.what);
        const std::optional<Vec3> found = mesh.NearestPoint(c.p, c.limit);
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (!found) continue;
        EXPECT_EQ(found->y, c.expected->y);  // exactly on the authored floor height
        EXPECT_NEAR(found->x, c.expected->x, c.tolerance);
        EXPECT_NEAR(found->z, c.expected->z, c.tolerance);
    }

    struct OnMesh {
        Vec3 p;
        bool on;
    };
    const OnMesh onMesh[] = {
        {{10, 0, 20}, true}, {{10, 0.3f, 20}, true},  {{10, 1.0f, 20}, false}, {{5, 3.3f, 5}, true},
        {{20, 0, 15}, false}, {{45, 0, 20}, false}, {{0.1f, 0, 20}, false},  // the last: within the radius of the edge
    };
    for (const OnMesh& c : onMesh)
        EXPECT_EQ(mesh.IsOnMesh(c.p), c.on) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(NavMeshTest, ConcaveFloorOutlinesAreWalkableExactlyInside) {
    // An L: a 20 x 6 bar along x and a 6 x 20 bar along z, either winding.
    const std::vector<eng::Vec2> ell = {{0, 0}, {20, 0}, {20, 6}, {6, 6}, {6, 20}, {0, 20}};
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        std::vector<eng::Vec2> outline = ell;
        if (reversed) std::reverse(outline.begin(), outline.end());
        eng::NavGeometry g;
        ASSERT_TRUE(g.AddFloorPolygon(1.5f, outline));
        NavMesh mesh;
        ASSERT_TRUE(mesh.Build(g, TestSettings()));
        EXPECT_TRUE(mesh.IsOnMesh({17, 1.5f, 3}));
        EXPECT_TRUE(mesh.IsOnMesh({3, 1.5f, 17}));
        EXPECT_FALSE(mesh.IsOnMesh({12, 1.5f, 12}));  // the notch
        NavPath path;
        EXPECT_EQ(mesh.ComputePath({17, 1.5f, 3}, {3, 1.5f, 17}, path), NavPathStatus::Complete);
    }
    const std::vector<eng::Vec2> bowTie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    eng::NavGeometry g;
    EXPECT_FALSE(g.AddFloorPolygon(0.0f, bowTie));
    EXPECT_TRUE(g.empty());
}

TEST(NavMeshTest, PathOverSlopedGroundFollowsTheSurface) {
    // A ramp rising 2 m over 20 m, then a landing.
    eng::NavGeometry g;
    g.AddQuad({0, 0, 0}, {6, 0, 0}, {6, 2, 20}, {0, 2, 20});
    g.AddFloorRect(2.0f, {0, 20}, {6, 30});
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(g, TestSettings()));
    EXPECT_FALSE(mesh.flat());
    NavPath path;
    ASSERT_EQ(mesh.ComputePath({3, 0, 1}, {3, 2, 28}, path), NavPathStatus::Complete);
    auto surface = [](float z) { return z < 20.0f ? z / 10.0f : 2.0f; };
    // Straight lines between the corners stay on the surface.
    for (size_t i = 1; i < path.corners.size(); ++i)
        for (float t = 0.0f; t <= 1.0f; t += 0.1f) {
            const Vec3 p = glm::mix(path.corners[i - 1], path.corners[i], t);
            EXPECT_NEAR(p.y, surface(p.z), 0.12f) << "at z " << p.z;
        }
}

TEST(NavMeshTest, MovesAlongTheSurfaceEndWhereDetoursOwnNearestPolygonSearchLeadsThem) {
    // Bumpy ground in 1 m quads with a deck above part of it (two floors over one point), so
    // that starts fall on polygon edges and corners, between tiles and over two floors.
    eng::NavGeometry g;
    const auto height = [](float x, float z) { return 0.6f * std::sin(0.35f * x) * std::cos(0.27f * z) + 0.02f * x; };
    for (int i = 0; i < 40; ++i)
        for (int k = 0; k < 40; ++k) {
            const float x = static_cast<float>(i), z = static_cast<float>(k);
            g.AddQuad({x, height(x, z), z}, {x, height(x, z + 1), z + 1}, {x + 1, height(x + 1, z + 1), z + 1},
                      {x + 1, height(x + 1, z), z});
        }
    g.AddFloorRect(3.5f, {10.0f, 10.0f}, {22.0f, 18.0f});
    eng::NavBuildSettings settings = TestSettings();
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(g, settings));

    // The move as Detour's nearest-polygon search makes it: the reference.
    dtNavMeshQuery query;
    ASSERT_TRUE(dtStatusSucceed(query.init(mesh.detourMesh(), 2048)));
    const dtQueryFilter filter;
    const Vec3 ext = mesh.searchExtents();
    const auto reference = [&](const Vec3& from, const Vec3& to) -> std::optional<Vec3> {
        dtPolyRef ref = 0;
        Vec3 start;
        query.findNearestPoly(&from.x, &ext.x, &filter, &ref, &start.x);
        if (!ref) return std::nullopt;
        Vec3 result = start;
        dtPolyRef visited[32];
        int n = 0;
        if (dtStatusFailed(query.moveAlongSurface(ref, &start.x, &to.x, &filter, &result.x, visited, &n, 32)) || n == 0)
            return start;
        float h = result.y;
        if (dtStatusSucceed(query.getPolyHeight(visited[n - 1], &result.x, &h))) result.y = h;
        return result;
    };
    const auto bits = [](const Vec3& v) {
        return std::vector<uint32_t>{std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(v.z)};
    };
    int moves = 0, offMesh = 0;
    const auto check = [&](const Vec3& from, const Vec3& to) -> std::optional<Vec3> {
        const std::optional<Vec3> got = mesh.MoveAlongSurface(from, to), want = reference(from, to);
        EXPECT_EQ(got.has_value(), want.has_value()) << "from " << from.x << " " << from.y << " " << from.z;
        if (got && want) {
            EXPECT_EQ(bits(*got), bits(*want)) << "from " << from.x << " " << from.y << " " << from.z;
        }
        ++moves;
        offMesh += want ? 0 : 1;
        return got;
    };

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Walkers moving on from where the last move left them, as skiers do, some of them turning
    // round and some standing (a move of zero length).
    for (int w = 0; w < 24; ++w) {
        Vec3 at(2.0f + 36.0f * unit(rng), 0.0f, 2.0f + 36.0f * unit(rng));
        at.y = w % 3 == 0 && at.x > 11 && at.x < 21 && at.z > 11 && at.z < 17 ? 3.5f : height(at.x, at.z);
        float heading = 6.2831853f * unit(rng);
        for (int step = 0; step < 150; ++step) {
            heading += 0.6f * (unit(rng) - 0.5f);
            const float length = step % 17 == 0 ? 0.0f : 0.5f * unit(rng);
            const Vec3 to = at + Vec3(std::cos(heading) * length, 0.0f, std::sin(heading) * length);
            const std::optional<Vec3> got = check(at, to);
            if (!got) break;
            at = *got;
        }
    }
    // Starts at the mesh's own vertices (on edges and corners shared by several polygons), and
    // starts anywhere near, above or below the surface.
    const dtNavMesh& dt = *mesh.detourMesh();
    for (int t = 0; t < dt.getMaxTiles(); ++t) {
        const dtMeshTile* tile = dt.getTile(t);
        if (!tile || !tile->header) continue;
        for (int v = 0; v < tile->header->vertCount; v += 3) {
            const Vec3 p(tile->verts[v * 3], tile->verts[v * 3 + 1], tile->verts[v * 3 + 2]);
            check(p, p + Vec3(0.3f, 0.0f, -0.2f));
        }
    }
    for (int i = 0; i < 400; ++i) {
        const Vec3 p(-1.0f + 42.0f * unit(rng), 0.0f, -1.0f + 42.0f * unit(rng));
        const Vec3 from(p.x, height(p.x, p.z) + 5.0f * (unit(rng) - 0.4f), p.z);
        check(from, from + Vec3(unit(rng) - 0.5f, 0.0f, unit(rng) - 0.5f));
    }
    // Between the floors, just beside the deck: the polygon below is over the point but far
    // under it, the deck's edge is nearer.
    for (int i = 0; i < 200; ++i) {
        const float along = unit(rng), out = 0.8f * unit(rng);
        const Vec3 p = i % 2 ? Vec3(10.0f + 12.0f * along, 0.0f, i % 4 == 1 ? 10.0f - out : 18.0f + out)
                             : Vec3(i % 4 == 0 ? 10.0f - out : 22.0f + out, 0.0f, 10.0f + 8.0f * along);
        const Vec3 from(p.x, 2.0f + 1.3f * unit(rng), p.z);
        check(from, from + Vec3(0.2f, 0.0f, 0.1f));
    }
    // Moves that end on the corners of polygons and of their detail triangles (on edges that two
    // triangles or two polygons share, where the height search is at its limit), and moves on
    // from there.
    for (int t = 0; t < dt.getMaxTiles(); ++t) {
        const dtMeshTile* tile = dt.getTile(t);
        if (!tile || !tile->header) continue;
        const auto endOn = [&](const float* v) {
            const Vec3 corner(v[0], v[1], v[2]);
            if (const std::optional<Vec3> got = check(corner + Vec3(0.05f, 0.0f, 0.04f), corner))
                check(*got, *got + Vec3(-0.1f, 0.0f, 0.07f));
        };
        for (int v = 0; v < tile->header->detailVertCount; v += 2) endOn(&tile->detailVerts[v * 3]);
        for (int v = 1; v < tile->header->vertCount; v += 3) endOn(&tile->verts[v * 3]);
    }
    EXPECT_GT(moves, 4000);
    EXPECT_GT(offMesh, 0);
}

}  // namespace

// Walk targets' nearest points and path ends are remembered per mesh. A mesh that has answered
// many points (its table grown several times over) must give what a mesh asked each point once
// gives, for places on the mesh, beside it and far off it, and a rebuild forgets them all.
TEST(NavMeshTest, RememberedPlacesAnswerAsAFirstSearchDoes) {
    eng::NavGeometry islands;
    islands.AddFloorRect(0.0f, {0, 0}, {20, 20});
    islands.AddFloorRect(0.0f, {30, 0}, {50, 20});
    eng::NavGeometry wide;
    wide.AddFloorRect(0.0f, {-20, 0}, {60, 20});
    std::vector<Vec3> places;
    for (int i = 0; i < 12000; ++i) {
        // A lattice over the level and well beyond it, with points at odd heights.
        const float x = -40.0f + 0.0113f * static_cast<float>(i * 7 % 12000), z = -30.0f + 0.0071f * static_cast<float>(i * 13 % 12000);
        places.push_back({x, 0.25f * static_cast<float>(i % 5), z});
    }
    NavMesh warm;
    ASSERT_TRUE(warm.Build(islands, TestSettings()));
    for (const eng::NavGeometry* level : {&islands, &wide}) {
        SCOPED_TRACE(level == &islands ? "two islands" : "rebuilt wider");
        NavMesh cold;
        ASSERT_TRUE(cold.Build(*level, TestSettings()));
        if (level != &islands) {
            ASSERT_TRUE(warm.Build(*level, TestSettings()));
        }
        for (int pass = 0; pass < 2; ++pass) {
            int found = 0, missed = 0;
            for (size_t i = 0; i < places.size(); ++i) {
                const float limit = i % 3 == 0 ? NavMesh::kNoLimit : 3.0f;
                const std::optional<Vec3> a = warm.NearestPointOfPlace(places[i], limit);
                const std::optional<Vec3> b = pass == 0 ? cold.NearestPoint(places[i], limit) : cold.NearestPointOfPlace(places[i], limit);
                ASSERT_EQ(a, b) << "place " << i << " pass " << pass;
                (a ? found : missed)++;
            }
            EXPECT_GT(found, 1000);
            EXPECT_GT(missed, 1000);
        }
        for (size_t i = 0; i < places.size(); i += 23) {
            NavPath a, b, c;
            const NavPathStatus s = warm.ComputePath({5, 0, 10}, places[i], a);
            warm.ComputePath({5, 0, 10}, places[i], b);
            cold.ComputePath({5, 0, 10}, places[i], c);
            ASSERT_EQ(s, c.status) << "place " << i;
            EXPECT_EQ(a.end, c.end);
            EXPECT_TRUE(a.corners == c.corners && b.corners == c.corners && b.end == c.end) << "place " << i;
        }
    }
}
