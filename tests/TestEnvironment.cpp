// Every test process gets a data directory of its own: nothing a test saves reaches the user's
// saves in $XDG_DATA_HOME (or ~/.local/share), and no save left there by playing the game
// changes what a test finds. Commands started by tests inherit the same directory.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

struct IsolatedDataHome {
    std::filesystem::path dir;
    IsolatedDataHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "slopeside-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    ~IsolatedDataHome() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const IsolatedDataHome isolatedDataHome;

}  // namespace
