/*
 * Turns the Base64 fields of the save configuration into the fixed-size arrays of the legacy
 * cipher. Load fetches the config object and passes it to FromConfig, which fills both arrays
 * through ReadBytes. The checks made here throw eng::ContentError, so a caller gets a complete
 * pair or an exception, not a half-filled key.
 */
#include "game/persistence/LegacyCipherKey.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/content/Content.h"
#include "game/persistence/CryptoUtil.h"

namespace slopeside {
namespace {

constexpr const char* configName = "save";

// Decodes one Base64 field into `out`. Messages describe the field, never its text.
template <size_t N>
void ReadBytes(const eng::Json& config, const std::string& file, const char* field, std::array<unsigned char, N>& out) {
    // A JSON pointer such as "/legacyIv", which tells the reader of the error where to look in the
    // file.
    const std::string pointer = std::string("/") + field;
    auto it = config.find(field);
    if (it == config.end()) throw eng::ContentError(file, pointer, fmt::format("missing (Base64 text of {} bytes)", N));
    if (!it->is_string()) throw eng::ContentError(file, pointer, fmt::format("expected Base64 text of {} bytes", N));
    std::vector<unsigned char> bytes;
    try {
        bytes = CryptoUtil::FromBase64(it->get_ref<const std::string&>());
    } catch (const CryptoError&) {
        throw eng::ContentError(file, pointer, fmt::format("is not valid Base64 (expected {} bytes)", N));
    }
    // The copy below writes as many bytes as were decoded into an array of N, so the length has to
    // match first: 16 bytes given for the 32-byte key are refused.
    if (bytes.size() != N)
        throw eng::ContentError(file, pointer, fmt::format("decodes to {} bytes, expected {}", bytes.size(), N));
    std::copy(bytes.begin(), bytes.end(), out.begin());
}

}  // namespace

LegacyCipherKey LegacyCipherKey::FromConfig(const eng::Json& config, const std::string& file) {
    if (!config.is_object()) throw eng::ContentError(file, "", "expected an object with 'legacyKey' and 'legacyIv'");
    LegacyCipherKey k;
    ReadBytes(config, file, "legacyKey", k.key);
    ReadBytes(config, file, "legacyIv", k.iv);
    return k;
}

LegacyCipherKey LegacyCipherKey::Load(const eng::Content& content) {
    const std::string file = std::string("config/") + configName + ".json";
    const eng::Json config = content.ReadConfig(configName);
    if (config.is_null()) throw eng::ContentError(file, "", "missing: it holds the key that reads saves of older versions");
    return FromConfig(config, file);
}

}  // namespace slopeside
