#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace eng {

// Whole-file reads and crash-safe writes: the text goes to a temporary file that is flushed,
// renamed over the target and followed by a flush of the directory. With `keepBackup`, the
// previous file is kept as <name>.bak first. Returns false (and logs) on failure; the old file
// is then untouched.
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& contents, bool keepBackup = true);
// The same write without logging, for use off the main thread: what went wrong (the text
// WriteFileAtomic logs), or empty when the file was written.
std::string WriteFileAtomicQuietly(const std::filesystem::path& path, const std::string& contents, bool keepBackup);
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace eng
