/*
 * Stores navigation mesh builds on disk and finds them again by the content they were made from.
 * NavBuildInputs::Of flattens revision, settings and geometry into one byte string, whose hash
 * names the file. Keep writes the layout made by Encode; Find looks for the name folder by folder
 * and hands a readable file to Decode. Decode reads the fields in exactly the order Encode puts
 * them, so a change to the layout has to touch both, and kFormat with them.
 */
#include "engine/nav/NavMeshCache.h"

#include <DetourNavMesh.h>

#include <bit>
#include <cstring>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace eng {
namespace fs = std::filesystem;
namespace {
namespace cachefile {  // its own names: the engine is compiled as a few unity files

// A file: magic, format, Detour's tile version, the inputs (length, bytes), the tiles (count,
// then length and bytes of each), and a hash of everything before it. Numbers in the
// machine's own byte order: a file is only ever read where it was written or shipped with
// content for the same kind of machine, and one read elsewhere fails its checks.
constexpr char kMagic[8] = {'N', 'A', 'V', 'T', 'I', 'L', 'E', 'S'};
constexpr uint32_t kFormat = 1;
// Bounds the count read from a file (16384 at most) before Decode sizes its tile list by it.
constexpr uint32_t kMaxTiles = 1u << 14;

// Multiplying carries bits only upwards, so the shifts fold the high half back into the low one.
uint64_t Mix(uint64_t h) {
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

// A 64-bit hash of bytes, eight at a time.
uint64_t HashBytes(std::string_view b) {
    // The length seeds the hash, because the last word is padded with zeros: without it, "a" and
    // "a" followed by a zero byte would hash alike.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (b.size() * 0xC2B2AE3D27D4EB4Full);
    size_t i = 0;
    for (; i + 8 <= b.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, b.data() + i, 8);
        h = std::rotl(h ^ (w * 0xBF58476D1CE4E5B9ull), 29) * 0x94D049BB133111EBull;
    }
    // Of 13 bytes, the loop takes 8 and this step the other 5, with three zero bytes behind them.
    if (i < b.size()) {
        uint64_t w = 0;
        std::memcpy(&w, b.data() + i, b.size() - i);
        h = std::rotl(h ^ (w * 0xBF58476D1CE4E5B9ull), 29) * 0x94D049BB133111EBull;
    }
    return Mix(h);
}

template <class T>
void Put(std::string& out, const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// The count goes in front so that neighbouring arrays cannot run together: different splits of the
// same floats give different bytes.
void PutFloats(std::string& out, const float* f, size_t n) {
    Put(out, static_cast<uint64_t>(n));
    out.append(reinterpret_cast<const char*>(f), n * sizeof(float));
}

// Reads what Put wrote, failing (and staying failed) past the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : b_(bytes) {}
    template <class T>
    bool Get(T& v) {
        // at_ never passes the size, so the subtraction cannot wrap, whereas at_ plus a huge
        // length from a file could.
        if (!ok_ || b_.size() - at_ < sizeof v) return ok_ = false;
        std::memcpy(&v, b_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    // The result is a view into the reader's bytes, not a copy, and lasts only as long as they do.
    bool Take(size_t n, std::string_view& out) {
        if (!ok_ || b_.size() - at_ < n) return ok_ = false;
        out = b_.substr(at_, n);
        at_ += n;
        return true;
    }
    size_t at() const { return at_; }

private:
    std::string_view b_;
    size_t at_ = 0;
    bool ok_ = true;
};

std::shared_ptr<const NavMeshCache>& CurrentCache() {
    static std::shared_ptr<const NavMeshCache> current;
    return current;
}

}  // namespace cachefile
}  // namespace

NavBuildInputs NavBuildInputs::Of(const NavGeometry& geometry, const NavBuildSettings& s) {
    NavBuildInputs in;
    std::string& b = in.bytes;
    // Only an estimate: obstacles and floor heights may grow the string past it.
    b.reserve(64 + geometry.vertices().size() * 12 + geometry.indices().size() * 4);
    // With the revision among the bytes, raising it makes every earlier file a mismatch.
    cachefile::Put(b, NavMesh::kBuildRevision);
    // Floats are kept bit for bit, so 0.0 and -0.0 are different inputs; the cost is one more
    // build.
    for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.minRegionArea})
        cachefile::Put(b, f);
    cachefile::Put(b, static_cast<int32_t>(s.partition));
    cachefile::Put(b, static_cast<int32_t>(s.tileCells));
    const std::vector<Vec3>& verts = geometry.vertices();
    // Reads the vertices as one run of floats, which needs Vec3 to be three packed floats. Four
    // vertices are written as the count 12 and 48 bytes.
    cachefile::PutFloats(b, verts.empty() ? nullptr : &verts[0].x, verts.size() * 3);
    const std::vector<int>& idx = geometry.indices();
    cachefile::Put(b, static_cast<uint64_t>(idx.size()));
    b.append(reinterpret_cast<const char*>(idx.data()), idx.size() * sizeof(int));
    cachefile::Put(b, static_cast<uint64_t>(geometry.obstacles().size()));
    for (const NavGeometry::Obstacle& o : geometry.obstacles()) {
        cachefile::PutFloats(b, o.outline.empty() ? nullptr : &o.outline[0].x, o.outline.size() * 2);
        cachefile::Put(b, o.yMin);
        cachefile::Put(b, o.yMax);
    }
    cachefile::PutFloats(b, geometry.floorHeights().data(), geometry.floorHeights().size());
    // Taken last, over the finished string; bytes changed afterwards would no longer agree with
    // the hash.
    in.hash = cachefile::HashBytes(b);
    return in;
}

// Padded to 16 digits: a hash of 0x2a gives 000000000000002a.navtiles.
std::string NavBuildInputs::FileName() const { return fmt::format("{:016x}.navtiles", hash); }

NavMeshCache::NavMeshCache(std::vector<fs::path> readFolders, fs::path writeFolder)
    : readFolders_(std::move(readFolders)), writeFolder_(std::move(writeFolder)) {}

std::string NavMeshCache::Encode(const NavBuildInputs& inputs, const NavTiles& tiles) {
    std::string out;
    // The 64 covers the fixed fields, which take 36 bytes: magic 8, format 4, version 4, input
    // length 8, tile count 4 and checksum 8. Each tile adds 8 for its length.
    size_t size = 64 + inputs.bytes.size();
    for (const auto& t : tiles.tiles) size += 8 + t.size();
    out.reserve(size);
    out.append(cachefile::kMagic, sizeof cachefile::kMagic);
    cachefile::Put(out, cachefile::kFormat);
    cachefile::Put(out, static_cast<uint32_t>(DT_NAVMESH_VERSION));
    cachefile::Put(out, static_cast<uint64_t>(inputs.bytes.size()));
    out.append(inputs.bytes);
    cachefile::Put(out, static_cast<uint32_t>(tiles.tiles.size()));
    for (const auto& t : tiles.tiles) {
        cachefile::Put(out, static_cast<uint64_t>(t.size()));
        out.append(reinterpret_cast<const char*>(t.data()), t.size());
    }
    // The hash is computed before Put appends it, so it covers all earlier bytes, the magic
    // included.
    cachefile::Put(out, cachefile::HashBytes(out));
    return out;
}

std::optional<NavTiles> NavMeshCache::Decode(std::string_view file, const NavBuildInputs& inputs, std::string* why) {
    const auto fail = [&](const char* reason) -> std::optional<NavTiles> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // Requiring 16 bytes here keeps the subtraction for the body below from wrapping.
    if (file.size() < sizeof cachefile::kMagic + sizeof(uint64_t) ||
        std::memcmp(file.data(), cachefile::kMagic, sizeof cachefile::kMagic) != 0)
        return fail("not a navigation mesh file");
    const std::string_view body = file.substr(0, file.size() - sizeof(uint64_t));
    uint64_t sum;
    std::memcpy(&sum, file.data() + body.size(), sizeof sum);
    // Checked before any length is read, so accidental damage is reported as such and not as a
    // mismatch of inputs.
    if (sum != cachefile::HashBytes(body)) return fail("damaged (its checksum does not match)");
    cachefile::Reader r(body.substr(sizeof cachefile::kMagic));
    uint32_t format = 0, tileVersion = 0, count = 0;
    uint64_t inputSize = 0;
    std::string_view kept;
    if (!r.Get(format) || format != cachefile::kFormat) return fail("of another file format");
    if (!r.Get(tileVersion) || tileVersion != DT_NAVMESH_VERSION) return fail("of another navigation tile version");
    // The full comparison matters because the file name holds only a hash: different inputs that
    // share one are refused here.
    if (!r.Get(inputSize) || inputSize != inputs.bytes.size() || !r.Take(inputSize, kept) || kept != inputs.bytes)
        return fail("built from other geometry, settings or build revision");
    if (!r.Get(count) || count > cachefile::kMaxTiles) return fail("damaged (its tile count does not read)");
    NavTiles tiles;
    tiles.tiles.resize(count);
    for (auto& t : tiles.tiles) {
        uint64_t n = 0;
        std::string_view bytes;
        if (!r.Get(n) || !r.Take(n, bytes)) return fail("damaged (a tile is cut short)");
        t.assign(bytes.begin(), bytes.end());
    }
    // The reader started after the magic, so its position is 8 short of the body's: a body of 100
    // bytes must end at 92.
    if (r.at() != body.size() - sizeof cachefile::kMagic) return fail("damaged (bytes follow the last tile)");
    return tiles;
}

std::optional<NavTiles> NavMeshCache::Find(const NavBuildInputs& inputs) const {
    const std::string name = inputs.FileName();
    auto tryFolder = [&](const fs::path& folder) -> std::optional<NavTiles> {
        if (folder.empty()) return std::nullopt;
        std::error_code ec;
        const fs::path file = folder / name;
        const fs::file_status st = fs::status(file, ec);
        // A missing file is the ordinary case and passes without a log line, as does one whose
        // status cannot be had.
        if (!fs::exists(st)) return std::nullopt;
        std::string why;
        std::optional<NavTiles> tiles;
        if (!fs::is_regular_file(st)) {
            why = "not a regular file";
        } else if (const uintmax_t size = fs::file_size(file, ec); ec || size > kMaxFileBytes) {
            why = ec ? "cannot be sized: " + ec.message() : fmt::format("{} bytes, more than a build holds", size);
        } else if (const std::optional<std::string> bytes = ReadWholeFile(file); !bytes) {
            why = "cannot be read";
        } else {
            tiles = Decode(*bytes, inputs, &why);
        }
        // The level is then built as without the file, which is left as it is (a build kept in
        // the data directory replaces it).
        if (!tiles) Log::Error("navigation mesh: {} is {}; building the mesh anew", file.generic_string(), why);
        return tiles;
    };
    // A refused file does not end the search; a later folder may still hold a good one.
    for (const fs::path& folder : readFolders_)
        if (auto t = tryFolder(folder)) return t;
    return tryFolder(writeFolder_);
}

bool NavMeshCache::Keep(const NavBuildInputs& inputs, const NavTiles& tiles) const {
    if (writeFolder_.empty()) return false;
    return WriteFileAtomic(writeFolder_ / inputs.FileName(), Encode(inputs, tiles), false);
}

// Replacing the cache drops this reference to the old one. Current returns a plain pointer that
// keeps nothing alive, so it should not be held across a call to SetCurrent.
void NavMeshCache::SetCurrent(std::shared_ptr<const NavMeshCache> cache) { cachefile::CurrentCache() = std::move(cache); }
const NavMeshCache* NavMeshCache::Current() { return cachefile::CurrentCache().get(); }

}  // namespace eng
