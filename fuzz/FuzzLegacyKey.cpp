// The reader of the legacy save key (content/config/save.json) on arbitrary text: it either
// returns a key of the right size or throws eng::ContentError naming the field; nothing else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/content/Content.h"
#include "engine/content/JsonLimits.h"
#include "game/persistence/LegacyCipherKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    eng::Json config;
    try {
        config = eng::ParseBoundedJson(text);
    } catch (const std::exception&) {
        return 0;  // the content loader refuses such a file before the key is read
    }
    try {
        const slopeside::LegacyCipherKey key = slopeside::LegacyCipherKey::FromConfig(config, "config/save.json");
        (void)key;
    } catch (const eng::ContentError& e) {
        if (std::string_view(e.what()).find("config/save.json: /") != 0) __builtin_trap();
    }
    return 0;
}
