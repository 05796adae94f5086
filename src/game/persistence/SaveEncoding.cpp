/*
 * Maps the two stored forms of a save onto CryptoUtil: writing uses the current form, reading
 * handles both. The legacy key is loaded only when a legacy decode is attempted, so a current save
 * decodes without any content configuration.
 */
#include "game/persistence/SaveEncoding.h"

#include "engine/content/Content.h"
#include "game/persistence/CryptoUtil.h"

namespace slopeside {
namespace {

// The legacy key comes from the running game's content configuration.
LegacyCipherKey LegacyKey() {
    const eng::Content* content = eng::Content::Current();
    if (!content) throw std::runtime_error("no content configuration to read the legacy save key from");
    return LegacyCipherKey::Load(*content);
}

}  // namespace

std::string SaveEncoding::Encode(const std::string& json) { return CryptoUtil::SerializeToBinary(json); }
void SaveEncoding::Encode(const std::string& json, std::string& out) { CryptoUtil::SerializeToBinary(json, out); }

std::string SaveEncoding::Decode(const std::string& stored, bool current) {
    return current ? CryptoUtil::DeserializeFromBinary(stored) : CryptoUtil::Decrypt(stored, LegacyKey());
}

std::string SaveEncoding::DecodeAny(const std::string& stored) {
    try {
        // Only a CryptoError leads on to the legacy attempt; other exceptions go straight to the
        // caller.
        return CryptoUtil::DeserializeFromBinary(stored);
    } catch (const CryptoError& current) {
        try {
            return CryptoUtil::Decrypt(stored, LegacyKey());
        } catch (const std::exception& legacy) {
            // Carries both reasons, because a legacy failure may just mean that the key
            // configuration is missing.
            throw CryptoError(std::string("neither the current form (") + current.what() + ") nor the legacy form (" +
                              legacy.what() + ")");
        }
    }
}

}  // namespace slopeside
