// Fuzzes the reader of the legacy (AES-256-CBC) save form under a fixed test key; the game's
// own key is configuration and does not change how input is handled.
// The first input byte picks what the rest is: 0, the stored text itself (Base64 checks);
// 1, ciphertext bytes that are Base64-encoded first (block, padding and UTF-8 checks);
// otherwise a plaintext, which must come back from Encrypt then Decrypt when it is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/persistence/CryptoUtil.h"

using slopeside::CryptoError;
using slopeside::CryptoUtil;
using slopeside::LegacyCipherKey;

namespace {

LegacyCipherKey TestKey() {
    LegacyCipherKey k;
    for (size_t i = 0; i < k.key.size(); ++i) k.key[i] = static_cast<unsigned char>(i * 7 + 1);
    for (size_t i = 0; i < k.iv.size(); ++i) k.iv[i] = static_cast<unsigned char>(i * 13 + 5);
    return k;
}

void RoundTrip(std::string_view plain, const LegacyCipherKey& key) {
    try {
        CryptoUtil::CheckUtf8(plain, "plaintext");
    } catch (const CryptoError&) {
        return;
    }
    std::string_view expected = plain;
    if (expected.starts_with("\xEF\xBB\xBF")) expected.remove_prefix(3);  // Decrypt drops a BOM
    if (CryptoUtil::Decrypt(CryptoUtil::Encrypt(plain, key), key) != expected) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const LegacyCipherKey key = TestKey();
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] > 1) {
        RoundTrip(rest, key);
        return 0;
    }
    const std::string stored = data[0] == 0 ? std::string(rest) : CryptoUtil::ToBase64({data + 1, size - 1});
    std::string text;
    try {
        text = CryptoUtil::Decrypt(stored, key);
    } catch (const CryptoError&) {
        return 0;
    }
    // Anything returned must be valid UTF-8; a throw here escapes and is reported as a crash.
    CryptoUtil::CheckUtf8(text, "decrypted text");
    return 0;
}
