// Builds kept on disk: assembling a kept build gives the mesh a build gives, bit for bit, and
// a file that does not fit (other inputs, damage) is never assembled.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "NavFixtures.h"
#include "TestSupport.h"
#include "engine/content/Content.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavTypes.h"
#include "engine/time/Time.h"

using eng::NavBuildInputs;
using eng::NavBuildSettings;
using eng::NavGeometry;
using eng::NavMesh;
using eng::NavMeshCache;
using eng::NavTiles;
using eng::Vec3;
using namespace nav_fixtures;

namespace {

// Bumpy ground (detail triangles, ledges) in 1 m quads with a deck over part of it.
NavGeometry BumpyDeckLevel() {
    NavGeometry g;
    const auto height = [](float x, float z) { return 0.6f * std::sin(0.35f * x) * std::cos(0.27f * z) + 0.02f * x; };
    for (int i = 0; i < 30; ++i)
        for (int k = 0; k < 30; ++k) {
            const float x = static_cast<float>(i), z = static_cast<float>(k);
            g.AddQuad({x, height(x, z), z}, {x, height(x, z + 1), z + 1}, {x + 1, height(x + 1, z + 1), z + 1},
                      {x + 1, height(x + 1, z), z});
        }
    g.AddFloorRect(3.5f, {10.0f, 10.0f}, {22.0f, 18.0f});
    return g;
}

TEST(NavMeshCacheTest, AKeptBuildAssemblesIntoTheMeshABuildMakesBitForBit) {
    struct Case {
        const char* name;
        NavGeometry geometry;
        NavBuildSettings settings;
    };
    NavBuildSettings watershed = TestSettings();
    watershed.partition = eng::NavPartition::Watershed;
    watershed.tileCells = 32;
    const Case cases[] = {
        {"flat floor with a wall, 16 tiles", WallLevel(), TestSettings()},
        {"bumpy ground under a deck", BumpyDeckLevel(), TestSettings()},
        {"watershed regions in small tiles", WallLevel(), watershed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMesh built;
        NavTiles tiles;
        ASSERT_TRUE(built.Build(c.geometry, c.settings, &tiles));
        EXPECT_GT(tiles.tiles.size(), 1u);
        // Through the file's bytes, as a later process would read them.
        const NavBuildInputs inputs = NavBuildInputs::Of(c.geometry, c.settings);
        const std::optional<NavTiles> read = NavMeshCache::Decode(NavMeshCache::Encode(inputs, tiles), inputs);
        ASSERT_TRUE(read.has_value());
        NavMesh assembled;
        ASSERT_TRUE(assembled.Assemble(c.geometry, c.settings, *read));
        EXPECT_TRUE(MeshBits(assembled) == MeshBits(built));
        EXPECT_EQ(assembled.polygonCount(), built.polygonCount());
        EXPECT_EQ(assembled.flat(), built.flat());
        EXPECT_EQ(assembled.searchExtents(), built.searchExtents());
        // The bounds the whole-mesh searches use: a point far off finds the same mesh point.
        EXPECT_EQ(assembled.NearestPoint({-50.0f, 0.0f, 70.0f}), built.NearestPoint({-50.0f, 0.0f, 70.0f}));
    }
}

TEST(NavMeshCacheTest, AFileOfOtherInputsOrDamagedIsNeverAssembled) {
    const NavGeometry level = WallLevel();
    const NavBuildSettings settings = TestSettings();
    NavMesh mesh;
    NavTiles tiles;
    ASSERT_TRUE(mesh.Build(level, settings, &tiles));
    const NavBuildInputs inputs = NavBuildInputs::Of(level, settings);
    const std::string file = NavMeshCache::Encode(inputs, tiles);
    ASSERT_TRUE(NavMeshCache::Decode(file, inputs).has_value());

    // Other inputs: a moved wall, another cell size. Their names differ too.
    NavGeometry moved;
    moved.AddFloorRect(0.0f, {0.0f, 0.0f}, {40.0f, 40.0f});
    moved.AddObstacleBox({19.0f, 0.0f, 0.0f}, {21.0f, 2.0f, 30.5f});
    NavBuildSettings coarse = settings;
    coarse.cellSize = 0.25f;
    for (const NavBuildInputs& other : {NavBuildInputs::Of(moved, settings), NavBuildInputs::Of(level, coarse)}) {
        EXPECT_FALSE(NavMeshCache::Decode(file, other).has_value());
        EXPECT_NE(other.FileName(), inputs.FileName());
    }

    struct Damage {
        const char* name;
        std::function<void(std::string&)> apply;
        const char* reason;
    };
    const Damage damages[] = {
        {"empty", [](std::string& f) { f.clear(); }, "not a navigation mesh file"},
        {"cut short", [](std::string& f) { f.resize(f.size() / 2); }, "damaged"},
        {"last byte gone", [](std::string& f) { f.pop_back(); }, "damaged"},
        {"a byte changed inside a tile", [](std::string& f) { f[f.size() - 100] ^= 0x10; }, "damaged"},
        {"a byte changed in the inputs", [](std::string& f) { f[40] ^= 0x01; }, "damaged"},
        {"another magic", [](std::string& f) { f[0] = 'X'; }, "not a navigation mesh file"},
        {"bytes added", [](std::string& f) { f += "more"; }, "damaged"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::string damaged = file;
        d.apply(damaged);
        std::string why;
        EXPECT_FALSE(NavMeshCache::Decode(damaged, inputs, &why).has_value());
        EXPECT_EQ(why.rfind(d.reason, 0), 0u) << why;
    }

    // Tiles that read but do not hold what their header says, and tiles of another grid.
    NavTiles cut = tiles;
    cut.tiles[0].resize(cut.tiles[0].size() - 4);
    NavMesh other;
    EXPECT_FALSE(other.Assemble(level, settings, cut));
    EXPECT_FALSE(other.built());
    NavTiles twice = tiles;
    twice.tiles.push_back(tiles.tiles.front());  // the same tile again: its place is taken
    EXPECT_FALSE(other.Assemble(level, settings, twice));
    EXPECT_FALSE(other.built());
}

// A level of one floor and a gate, built through its surface with a cache in `folder`.
constexpr const char* kGateLevel = R"({
  "name": "Level",
  "objects": [
    { "name": "Surface", "components": [ { "type": "NavMeshSurface", "cellSize": 0.2, "agentRadius": 0.4 } ] },
    { "name": "Floor", "position": [10, 0, 10], "components": [ { "type": "NavMeshWalkable", "size": [20, 0, 20] } ] },
    { "name": "Gate", "position": [10, 1, 10], "components": [ { "type": "NavMeshObstacle", "size": [1, 2, 8] } ] }
  ]
})";

TEST(NavMeshCacheTest, ASurfaceKeepsItsBuildAndTakesItAgainUntilTheFileIsDamaged) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "content/scenes");
    std::ofstream(dir.path() / "content/build.json") << R"({"scenes": ["Level"]})";
    std::ofstream(dir.path() / "content/scenes/Level.json") << kGateLevel;
    eng::TypeRegistry registry;
    eng::RegisterNavTypes(registry);
    const auto content = eng::Content::Load(dir.path() / "content", registry);
    const std::filesystem::path kept = dir.path() / "kept";
    NavMeshCache::SetCurrent(std::make_shared<NavMeshCache>(std::vector{dir.path() / "shipped"}, kept));
    // Cleared however the test ends, so that no later test builds through this cache.
    const std::unique_ptr<void, void (*)(void*)> clear(&registry, [](void*) { NavMeshCache::SetCurrent(nullptr); });

    // Loads the level in a world of its own; the surface's mesh bits and whether it assembled.
    auto load = [&](bool& assembled) {
        eng::Time::Reset();
        eng::World world;
        world.SetSceneSource(content);
        world.LoadScene("Level");
        auto* surface = world.FindFirst<eng::NavMeshSurface>();
        EXPECT_TRUE(surface && surface->mesh().built());
        assembled = surface && surface->assembled();
        return surface ? MeshBits(surface->mesh()) : decltype(MeshBits(NavMesh())){};
    };
    bool assembled = true;
    const auto first = load(assembled);
    EXPECT_FALSE(assembled);
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(kept), {}), 1);
    const std::filesystem::path file = std::filesystem::directory_iterator(kept)->path();

    EXPECT_TRUE(load(assembled) == first);
    EXPECT_TRUE(assembled);

    // A damaged file: built anew, the same mesh, and the file written whole again.
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(200);
        f.put('\x7f');
    }
    std::string errors;
    eng::Log::SetSink([&](eng::Log::Level level, const std::string& m) {
        if (level == eng::Log::Level::Error) errors += m;
    }, true);
    EXPECT_TRUE(load(assembled) == first);
    eng::Log::SetSink(nullptr);
    EXPECT_FALSE(assembled);
    EXPECT_NE(errors.find(file.filename().string() + " is damaged"), std::string::npos) << errors;
    EXPECT_NE(errors.find("building the mesh anew"), std::string::npos) << errors;
    EXPECT_TRUE(load(assembled) == first);
    EXPECT_TRUE(assembled);

    // A file shipped beside the content is read first; the kept folder is left as it was.
    std::filesystem::create_directories(dir.path() / "shipped");
    std::filesystem::rename(file, dir.path() / "shipped" / file.filename());
    EXPECT_TRUE(load(assembled) == first);
    EXPECT_TRUE(assembled);
    EXPECT_TRUE(std::filesystem::is_empty(kept));
}

}  // namespace
