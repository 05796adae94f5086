#pragma once
#include <filesystem>
#include <string>

namespace eng {

// Where the game keeps its files: $XDG_DATA_HOME/slopeside, else ~/.local/share/slopeside,
// unless overridden (--data-dir).
class DataDirectory {
public:
    static std::filesystem::path Default();
    static void Set(const std::filesystem::path& dir);
    static const std::filesystem::path& Get();
    // Creates the folder when missing; false (logged) when that fails.
    static bool Ensure();
    // Why `dir` cannot hold the game's files (not a directory, cannot be created, not
    // writable), or empty when it can; creates it when missing.
    static std::string Problem(const std::filesystem::path& dir);
};

}  // namespace eng
