#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

bool WriteAllAndSync(const fs::path& path, const std::string& data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

void SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Hard-links (or copies) the current file to the backup name, replacing the old backup
// atomically, so that a backup always exists once a file has been written twice.
void KeepBackup(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    const fs::path bak = path.string() + ".bak";
    const fs::path tmp = path.string() + ".bak.tmp";
    fs::remove(tmp, ec);
    if (::link(path.c_str(), tmp.c_str()) != 0) {
        fs::copy_file(path, tmp, fs::copy_options::overwrite_existing, ec);
        if (ec) return;
    }
    fs::rename(tmp, bak, ec);
}

}  // namespace

bool WriteFileAtomic(const fs::path& path, const std::string& contents, bool keepBackup) {
    std::error_code ec;
    const fs::path dir = path.parent_path();
    if (!dir.empty()) fs::create_directories(dir, ec);
    const fs::path tmp = path.string() + ".tmp";
    if (!WriteAllAndSync(tmp, contents)) {
        Log::Error("could not write {}: {}", tmp.string(), std::strerror(errno));
        fs::remove(tmp, ec);
        return false;
    }
    if (keepBackup) KeepBackup(path);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::Error("could not replace {}: {}", path.string(), std::strerror(errno));
        fs::remove(tmp, ec);
        return false;
    }
    SyncDirectory(dir);
    return true;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace eng
