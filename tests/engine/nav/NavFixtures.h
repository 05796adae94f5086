#pragma once
// Small levels shared by the navigation tests.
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

}  // namespace nav_fixtures
