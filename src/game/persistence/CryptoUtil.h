#pragma once
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/persistence/LegacyCipherKey.h"

namespace slopeside {

// A text that cannot be encoded or decoded. The message says what is wrong and where (offsets,
// sizes); it never quotes the data or any key, so callers may log it as it is.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns the JSON text of the save document into the text that is stored (locally and in the
// cloud copy) and back. Every function throws CryptoError on failure and never returns a
// partly decoded text. Texts are UTF-8; malformed UTF-8 is refused both ways, so nothing is
// written that could not be read back.
class CryptoUtil {
public:
    // The current form: the text's UTF-8 byte length as a 7-bit variable-length integer
    // (least significant group first, top bit set while more bytes follow), then the bytes,
    // all in standard Base64 with padding. "abc" becomes "A2FiYw==".
    static std::string SerializeToBinary(std::string_view input);
    // The same into `out`, over what it held (its room reused; no allocation once the text
    // has been this long before on this thread).
    static void SerializeToBinary(std::string_view input, std::string& out);
    // Reverses SerializeToBinary. Bytes after the declared length are ignored. Fails on bad
    // Base64, a length prefix that is truncated, longer than MaxLengthPrefixBytes or beyond a
    // signed 32-bit length, a length larger than the bytes that follow, and malformed UTF-8.
    // The text is returned byte for byte (a leading byte-order mark is kept).
    static std::string DeserializeFromBinary(std::string_view input);

    // The legacy form: AES-256-CBC with PKCS#7 padding of the UTF-8 text, in standard Base64.
    // Decrypt accepts a leading byte-order mark in the plaintext and drops it. A wrong key or
    // damaged data fails with a padding error (or, rarely, as malformed UTF-8).
    static std::string Decrypt(std::string_view input, const LegacyCipherKey& key);
    // The game itself never writes the legacy form; this exists for `slopeside save encode
    // --legacy`, which makes such saves for tests and for checking old-save migration.
    static std::string Encrypt(std::string_view input, const LegacyCipherKey& key);

    // Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
    static std::string ToBase64(std::span<const unsigned char> bytes);
    static void ToBase64(std::span<const unsigned char> bytes, std::string& out);
    // Strict: the length is a multiple of 4, every character is in the alphabet, and "=" only
    // appears as one or two final characters. Whitespace is not accepted.
    static std::vector<unsigned char> FromBase64(std::string_view text);

    // Throws CryptoError naming `what` and the byte offset unless `text` is well-formed UTF-8
    // (no overlong forms, no surrogates, nothing above U+10FFFF).
    static void CheckUtf8(std::string_view text, std::string_view what);

    // A 32-bit length takes at most five 7-bit groups.
    static constexpr size_t MaxLengthPrefixBytes = 5;
};

}  // namespace slopeside
