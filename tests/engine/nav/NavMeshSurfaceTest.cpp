#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "engine/content/Content.h"
#include "engine/content/TypeRegistry.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavMeshWalkable.h"
#include "engine/nav/NavTypes.h"

using eng::NavAgent;
using eng::NavMesh;
using eng::NavMeshSurface;
using eng::NavPathStatus;
using eng::Vec3;

namespace {

// Two rooms joined by a corridor with a gate that can close it. The client stands before the
// floors in the scene, so it is enabled before the mesh exists. Room B is turned a quarter.
constexpr const char* kLevel = R"({
  "name": "Level",
  "objects": [
    { "name": "Surface", "components": [
        { "type": "NavMeshSurface", "cellSize": 0.2, "agentRadius": 0.4, "partition": "Watershed" } ] },
    { "name": "Client", "position": [5, 0.2, 10], "components": [
        { "type": "NavAgent", "speed": 5, "radius": 0.4, "stoppingDistance": 0.25 } ] },
    { "name": "RoomA", "position": [10, 0, 10], "components": [ { "type": "NavMeshWalkable", "size": [20, 0, 20] } ] },
    { "name": "Corridor", "position": [25, 0, 10], "components": [ { "type": "NavMeshWalkable", "size": [10, 0, 3] } ] },
    { "name": "RoomB", "position": [40, 0, 10], "rotation": [0, 90, 0], "components": [
        { "type": "NavMeshWalkable", "size": [10, 0, 20] } ] },
    { "name": "Unused", "position": [65, 0, 10], "components": [
        { "type": "NavMeshWalkable", "enabled": false, "size": [10, 0, 10] } ] },
    { "name": "Gate", "active": false, "position": [25, 1, 10], "components": [
        { "type": "NavMeshObstacle", "size": [1, 2, 4] } ] }
  ]
})";

TEST(NavMeshSurfaceTest, BuildsTheLevelFromItsBoxesAndRebuildsWhenAGateCloses) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    std::ofstream(dir.path() / "build.json") << R"({"scenes": ["Level"]})";
    std::ofstream(dir.path() / "scenes/Level.json") << kLevel;
    eng::TypeRegistry registry;
    eng::RegisterNavTypes(registry);
    const auto content = eng::Content::Load(dir.path(), registry);

    eng::Time::Reset();
    eng::World world;
    world.SetSceneSource(content);
    eng::Scene& scene = world.LoadScene("Level");
    auto* surface = world.FindFirst<NavMeshSurface>();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(surface->mesh().built());
    EXPECT_EQ(NavMesh::Active(), &surface->mesh());
    EXPECT_EQ(surface->settings.cellSize, 0.2f);
    EXPECT_EQ(surface->settings.partition, eng::NavPartition::Watershed);

    const NavMesh& mesh = surface->mesh();
    struct Probe {
        Vec3 p;
        bool on;
    };
    const Probe probes[] = {
        {{10, 0, 10}, true},  {{25, 0, 10}, true},  {{25, 0, 12}, false},  // corridor 3 m wide
        {{48, 0, 10}, true},  {{40, 0, 2}, false},                        // room B turned: 20 wide in x
        {{65, 0, 10}, false},                                             // disabled walkable
    };
    for (const Probe& c : probes) EXPECT_EQ(mesh.IsOnMesh(c.p), c.on) << c.p.x << " " << c.p.z;

    auto* client = world.FindFirst<NavAgent>();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->speed, 5.0f);
    ASSERT_TRUE(client->SetDestination({45, 0, 10}));
    EXPECT_EQ(client->transform().position(), Vec3(5, 0, 10));  // placed on the floor
    EXPECT_EQ(client->pathStatus(), NavPathStatus::Complete);
    world.RunFor(1.0);

    // Closing the gate rebuilds the mesh on the next frame; the walk is replanned and can now
    // only reach the gate.
    scene.rootObjects().back()->SetActive(true);
    EXPECT_TRUE(surface->dirty());
    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(surface->dirty());
    EXPECT_EQ(client->pathStatus(), NavPathStatus::Partial);
    world.RunFor(5.0);
    EXPECT_LT(client->transform().position().x, 25.0f - 0.5f - 0.3f);
    EXPECT_EQ(client->velocity(), Vec3(0.0f));

    // Open again: the same destination is reached.
    scene.rootObjects().back()->SetActive(false);
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(client->pathStatus(), NavPathStatus::Complete);
    world.RunFor(5.0);
    EXPECT_LE(glm::distance(client->transform().position(), Vec3(45, 0, 10)), 0.25f + 1e-4f);

    // Unloading the level takes its mesh away.
    world.UnloadSceneAsync("Level");
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(NavMesh::Active(), nullptr);
}

}  // namespace
