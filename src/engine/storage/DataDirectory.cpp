/*
 * Holds one folder path for the whole process, worked out from the environment at first use. Set
 * replaces it, but the main settings store takes its path when first made, so Set must come before
 * that.
 */
#include "engine/storage/DataDirectory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {
fs::path& Current() {
    static fs::path dir = DataDirectory::Default();
    return dir;
}
}  // namespace

fs::path DataDirectory::Default() {
    // An empty variable counts as unset: XDG_DATA_HOME="" with HOME=/home/a gives
    // /home/a/.local/share/slopeside.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "slopeside";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "slopeside";
    return fs::current_path() / ".slopeside";
}

void DataDirectory::Set(const fs::path& dir) { Current() = dir; }
const fs::path& DataDirectory::Get() { return Current(); }

bool DataDirectory::Ensure() {
    std::error_code ec;
    // The return value is also false for a folder that already exists, so only ec tells a failure.
    fs::create_directories(Current(), ec);
    if (ec) {
        Log::Error("cannot create the data directory {}: {}", Current().string(), ec.message());
        return false;
    }
    return true;
}

std::string DataDirectory::Problem(const fs::path& dir) {
    std::error_code ec;
    const fs::file_status st = fs::status(dir, ec);
    if (fs::exists(st)) {
        if (!fs::is_directory(st)) return dir.string() + " is not a directory";
    } else {
        // A path whose status cannot be read also comes here, and this call's error then gives the
        // reason.
        fs::create_directories(dir, ec);
        if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    }
    // Writable and searchable, as the atomic writes need (temporary files, renames).
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return dir.string() + " is not writable: " + std::strerror(errno);
    return {};
}

}  // namespace eng
