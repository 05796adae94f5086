// The content loader (data assets, templates, scenes, the build list) and the game's content
// checks on arbitrary files: a copy of the shipped content (its level scenes emptied, so that a
// run is quick) gets one file replaced by the input, chosen by the first input byte. Loading
// either succeeds or throws eng::ContentError; any other exception escapes and is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/content/ContentError.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "game/ContentChecks.h"
#include "game/GameTypes.h"

namespace fs = std::filesystem;

namespace {

const char* const targets[] = {
    "build.json",           "data/scenes.json",          "data/levels.json",        "data/clients.json",
    "data/settings.json",   "data/fuzz.json",            "templates/fuzz.json",     "templates/cars/Car_1.json",
    "scenes/Loading.json",  "scenes/Setup.json",         "scenes/Level_1.json",     "data/bus.json",
    "templates/buses/Bus.json", "templates/clients/Client.json",
};

fs::path Base() {
    static const fs::path base = [] {
        eng::Log::SetSink([](eng::Log::Level, const std::string&) {});
        slopeside::RegisterGameTypes();
        const fs::path dir = fs::temp_directory_path() / ("slopeside-fuzz-content-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(fs::path(SLOPESIDE_SOURCE_DIR) / "content", dir, fs::copy_options::recursive);
        for (const char* level : {"Level_1", "Level_2", "Level_3"})
            std::ofstream(dir / "scenes" / (std::string(level) + ".json")) << "{\"name\": \"" << level << "\", \"objects\": []}";
        return dir;
    }();
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path base = Base();
    if (size == 0) return 0;
    const fs::path file = base / targets[data[0] % std::size(targets)];
    const std::optional<std::string> original = eng::ReadWholeFile(file);
    { std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(data + 1), size - 1); }
    try {
        (void)slopeside::LoadGameContent(base);
    } catch (const eng::ContentError&) {
    }
    if (original) std::ofstream(file, std::ios::binary) << *original;
    else fs::remove(file);
    return 0;
}
