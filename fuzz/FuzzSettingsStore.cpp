// The settings store opening an arbitrary settings.json (and, with the first input byte odd,
// the same bytes as a damaged file next to a good backup). It never throws; when it cannot read
// the file, a byte-exact copy is kept aside; with a good backup present it reads the backup.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/KeyValueStore.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = fs::temp_directory_path() / ("slopeside-fuzz-settings-" + std::to_string(::getpid()));
    static const bool quiet = (eng::Log::SetSink([](eng::Log::Level, const std::string&) {}), true);
    (void)quiet;
    if (size == 0) return 0;
    const bool withBackup = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "settings.json";
    { std::ofstream(file, std::ios::binary) << text; }
    if (withBackup) { std::ofstream(file.string() + ".bak", std::ios::binary) << R"({"data": "kept", "isAES": 1})"; }

    eng::KeyValueStore store(file);
    if (!store.keptAside().empty()) {
        // Unreadable: the copy aside holds the bytes exactly, and the backup was read.
        if (eng::ReadWholeFile(store.keptAside().front()) != text) __builtin_trap();
        if (withBackup && store.GetString("data") != "kept") __builtin_trap();
    } else if (store.readFrom() != file) {
        __builtin_trap();
    }
    // Whatever was read is written back and reads the same.
    store.SetInt("fuzz", 1);
    if (!store.Save()) __builtin_trap();
    const eng::KeyValueStore again(file);
    if (!again.keptAside().empty() || again.GetInt("fuzz") != 1) __builtin_trap();
    return 0;
}
