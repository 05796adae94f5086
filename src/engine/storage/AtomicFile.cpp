#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

bool WriteAllAndSync(const char* path, const std::string& data) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

void SyncDirectory(const char* dir) {
    const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool Exists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0;
}

bool IsDirectory(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The names a write works with, kept between writes: an autosave every few seconds then costs
// no heap allocation once the names have been built once.
struct Names {
    std::string dir, tmp, bak, bakTmp;
};
Names& KeptNames() {
    thread_local Names names;
    return names;
}

// Hard-links (or copies) the current file to the backup name, replacing the old backup
// atomically, so that a backup always exists once a file has been written twice.
void KeepBackup(const std::string& path, Names& n) {
    if (!Exists(path.c_str())) return;
    n.bak.assign(path).append(".bak");
    n.bakTmp.assign(path).append(".bak.tmp");
    ::unlink(n.bakTmp.c_str());
    if (::link(path.c_str(), n.bakTmp.c_str()) != 0) {
        std::error_code ec;
        fs::copy_file(path, n.bakTmp, fs::copy_options::overwrite_existing, ec);
        if (ec) return;
    }
    ::rename(n.bakTmp.c_str(), n.bak.c_str());
}

}  // namespace

bool WriteFileAtomic(const fs::path& path, const std::string& contents, bool keepBackup) {
    const std::string problem = WriteFileAtomicQuietly(path, contents, keepBackup);
    if (problem.empty()) return true;
    Log::Error("{}", problem);
    return false;
}

std::string WriteFileAtomicQuietly(const fs::path& path, const std::string& contents, bool keepBackup) {
    const std::string& name = path.native();
    Names& n = KeptNames();
    // The directory part as parent_path() gives it ("/" for a file in the root, none for a
    // bare name).
    const size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) n.dir.clear();
    else n.dir.assign(name, 0, slash == 0 ? 1 : slash);
    if (!n.dir.empty() && !IsDirectory(n.dir.c_str())) {
        std::error_code ec;
        fs::create_directories(n.dir, ec);
    }
    n.tmp.assign(name).append(".tmp");
    // The reason from errno as strerror words it, made safely on any thread.
    const auto failed = [&](const char* what, const std::string& file) {
        std::string problem = fmt::format("could not {} {}: {}", what, file, std::generic_category().message(errno));
        ::unlink(n.tmp.c_str());
        return problem;
    };
    if (!WriteAllAndSync(n.tmp.c_str(), contents)) return failed("write", n.tmp);
    if (keepBackup) KeepBackup(name, n);
    if (::rename(n.tmp.c_str(), name.c_str()) != 0) return failed("replace", name);
    SyncDirectory(n.dir.empty() ? "." : n.dir.c_str());
    return {};
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace eng
