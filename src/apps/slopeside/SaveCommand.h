#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>

namespace slopeside::cli {

struct SaveOptions {
    std::string action;  // export, import, encode, decode
    std::filesystem::path contentDir;
    std::filesystem::path dataDir;
    std::filesystem::path file;  // import: the document; export: --out (empty: stdout)
    bool fileStore = false;      // the save file instead of the settings store
    bool legacy = false;         // encode/decode: the legacy cipher
};

// `slopeside save ...`: inspect and convert saves. Returns the exit code; errors are one line
// on `err`, and a failed command changes nothing that is stored.
int Save(const SaveOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace slopeside::cli
