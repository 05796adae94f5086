#pragma once
// Small levels shared by the navigation tests.
#include <DetourNavMesh.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"

namespace nav_fixtures {

// A 40 x 40 floor with a wall across it: x 19..21, z 0..30, so the way from one side to the
// other goes round the wall's end at z = 30.
inline eng::NavGeometry WallLevel() {
    eng::NavGeometry g;
    g.AddFloorRect(0.0f, {0.0f, 0.0f}, {40.0f, 40.0f});
    g.AddObstacleBox({19.0f, 0.0f, 0.0f}, {21.0f, 2.0f, 30.0f});
    return g;
}

// Fine cells so that positions in the tests are close to the authored outlines.
inline eng::NavBuildSettings TestSettings() {
    eng::NavBuildSettings s;
    s.cellSize = 0.2f;
    s.agentRadius = 0.4f;
    return s;
}

// Whether a point lies in the wall's footprint.
inline bool InWall(const eng::Vec3& p) { return p.x > 19.0f && p.x < 21.0f && p.z < 30.0f; }

// Everything Detour holds of a mesh: its grid, and each tile's reference with all its bytes
// (polygons, links, detail triangles, tree), so that two meshes compare bit for bit.
inline std::vector<std::pair<unsigned long long, std::string>> MeshBits(const eng::NavMesh& mesh) {
    std::vector<std::pair<unsigned long long, std::string>> out;
    const dtNavMesh* m = mesh.detourMesh();
    if (!m) return out;
    const dtNavMeshParams* params = m->getParams();
    out.emplace_back(0, std::string(reinterpret_cast<const char*>(params), sizeof *params));
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        if (!t || !t->header) continue;
        out.emplace_back(m->getTileRef(t), std::string(reinterpret_cast<const char*>(t->data), static_cast<size_t>(t->dataSize)));
    }
    return out;
}

}  // namespace nav_fixtures
