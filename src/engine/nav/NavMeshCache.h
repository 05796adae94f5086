#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"

namespace eng {

// Everything a mesh build reads, as bytes: the build's revision, the settings and the whole
// geometry. Two builds of equal inputs make the same mesh.
struct NavBuildInputs {
    std::string bytes;
    uint64_t hash = 0;

    static NavBuildInputs Of(const NavGeometry& geometry, const NavBuildSettings& settings);
    // The name a build of these inputs is kept under: the hash in hexadecimal, ".navtiles".
    std::string FileName() const;
};

// Builds kept on disk, so that a level whose geometry has not changed assembles the tiles of
// its last build instead of voxelising it again. A file holds the inputs it was built from (a
// build is taken only for exactly equal inputs), its tiles and a checksum; a file that does not
// match or does not read is passed over with a logged error (and the mesh built as before).
class NavMeshCache {
public:
    // `readFolders` are searched in order; new builds are written to `writeFolder` (none when
    // empty), which is searched last.
    NavMeshCache(std::vector<std::filesystem::path> readFolders, std::filesystem::path writeFolder);

    std::optional<NavTiles> Find(const NavBuildInputs& inputs) const;
    // Writes the build to the write folder (atomically; a failure is logged and otherwise
    // harmless). Returns whether it was written.
    bool Keep(const NavBuildInputs& inputs, const NavTiles& tiles) const;

    // A file's bytes, and back: none when the bytes are not a whole, undamaged file of these
    // inputs.
    static std::string Encode(const NavBuildInputs& inputs, const NavTiles& tiles);
    // `why` (when given) is told the reason a file is refused.
    static std::optional<NavTiles> Decode(std::string_view file, const NavBuildInputs& inputs, std::string* why = nullptr);
    // A file larger than this is refused unread.
    static constexpr uintmax_t kMaxFileBytes = uintmax_t{256} << 20;

    // The cache surfaces use when they build (none: every build voxelises).
    static void SetCurrent(std::shared_ptr<const NavMeshCache> cache);
    static const NavMeshCache* Current();

private:
    std::vector<std::filesystem::path> readFolders_;
    std::filesystem::path writeFolder_;
};

}  // namespace eng
