#pragma once
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <string>

namespace eng {
class Content;
}

namespace slopeside {

// Key and initialisation vector of the AES-256-CBC cipher that older versions of the game
// wrote saves with. They are needed to read such saves, so they are configuration
// (content/config/save.json, fields "legacyKey" and "legacyIv", each Base64 text) rather than
// code. Their values are never logged and never put into an error message.
struct LegacyCipherKey {
    std::array<unsigned char, 32> key{};
    std::array<unsigned char, 16> iv{};

    // Reads and checks the config object: both fields present, valid Base64, 32 and 16 bytes.
    // Errors are eng::ContentError naming the file and field, never the value.
    static LegacyCipherKey FromConfig(const nlohmann::ordered_json& config,
                                      const std::string& file = "config/save.json");
    // Reads config/save.json of a content folder; a missing file is an eng::ContentError too.
    static LegacyCipherKey Load(const eng::Content& content);
};

}  // namespace slopeside
