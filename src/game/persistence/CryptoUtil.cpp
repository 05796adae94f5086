#include "game/persistence/CryptoUtil.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace slopeside {
namespace {

// EVP takes int sizes, so long inputs go through it in pieces: whole 3-byte groups when
// encoding Base64, whole 4-character groups when decoding it.
constexpr size_t base64ChunkBytes = 3 * 16384;
constexpr size_t base64ChunkChars = 4 * 16384;
constexpr size_t cipherChunkBytes = 65536;
constexpr size_t aesBlockBytes = 16;
// The reader of the current form takes the length as a signed 32-bit integer.
constexpr uint64_t maxTextBytes = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// OpenSSL's error queue is dropped rather than reported: its entries add nothing for a reader
// of the log, and a stale entry would confuse the next caller that reads the queue.
[[noreturn]] void Fail(const std::string& message) {
    ERR_clear_error();
    throw CryptoError(message);
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::span<const unsigned char> Bytes(std::string_view s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

CipherCtx NewLegacyCipher(const LegacyCipherKey& key, bool encrypt) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) Fail("legacy save: cannot create a cipher context");
    // PKCS#7 padding is the EVP default.
    const int ok = encrypt ? EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.key.data(), key.iv.data())
                           : EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.key.data(), key.iv.data());
    if (ok != 1) Fail("legacy save: cannot set up AES-256-CBC");
    return ctx;
}

// Runs all of `in` through an initialised context, including the final (padding) block.
std::vector<unsigned char> RunCipher(EVP_CIPHER_CTX* ctx, std::span<const unsigned char> in, bool encrypt) {
    // Output never exceeds the input plus one block; one update may write up to a block
    // beyond its own input, which this bound also covers.
    std::vector<unsigned char> out(in.size() + aesBlockBytes);
    size_t written = 0;
    for (size_t pos = 0; pos < in.size(); pos += cipherChunkBytes) {
        const int n = static_cast<int>(std::min(cipherChunkBytes, in.size() - pos));
        int got = 0;
        const int ok = encrypt ? EVP_EncryptUpdate(ctx, out.data() + written, &got, in.data() + pos, n)
                               : EVP_DecryptUpdate(ctx, out.data() + written, &got, in.data() + pos, n);
        if (ok != 1) Fail(encrypt ? "legacy save: encryption failed" : "legacy save: decryption failed");
        written += static_cast<size_t>(got);
    }
    int got = 0;
    const int ok = encrypt ? EVP_EncryptFinal_ex(ctx, out.data() + written, &got)
                           : EVP_DecryptFinal_ex(ctx, out.data() + written, &got);
    if (ok != 1)
        Fail(encrypt ? "legacy save: encryption failed"
                     : "legacy save: wrong padding after decryption (wrong key or damaged data)");
    written += static_cast<size_t>(got);
    out.resize(written);
    return out;
}

}  // namespace

std::string CryptoUtil::ToBase64(std::span<const unsigned char> bytes) {
    std::string out;
    ToBase64(bytes, out);
    return out;
}

void CryptoUtil::ToBase64(std::span<const unsigned char> bytes, std::string& out) {
    // Four characters per started group of three, plus the terminator EVP writes.
    out.resize((bytes.size() + 2) / 3 * 4 + 1);
    size_t written = 0;
    for (size_t pos = 0; pos < bytes.size(); pos += base64ChunkBytes) {
        const int n = static_cast<int>(std::min(base64ChunkBytes, bytes.size() - pos));
        written += static_cast<size_t>(
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written), bytes.data() + pos, n));
    }
    out.resize(written);
}

std::vector<unsigned char> CryptoUtil::FromBase64(std::string_view text) {
    if (text.size() % 4 != 0)
        Fail("invalid Base64: length " + std::to_string(text.size()) + " is not a multiple of 4");
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    // EVP_DecodeBlock skips leading and trailing whitespace and does not check where "=" stands,
    // so the text is checked here first.
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (IsBase64Char(text[i])) continue;
        if (text[i] == '=') Fail("invalid Base64: padding before the end (offset " + std::to_string(i) + ")");
        Fail("invalid Base64: character outside the alphabet at offset " + std::to_string(i));
    }
    std::vector<unsigned char> out(text.size() / 4 * 3);
    size_t written = 0;
    for (size_t pos = 0; pos < text.size(); pos += base64ChunkChars) {
        const int n = static_cast<int>(std::min(base64ChunkChars, text.size() - pos));
        const int got = EVP_DecodeBlock(out.data() + written, Bytes(text).data() + pos, n);
        if (got < 0) Fail("invalid Base64 at offset " + std::to_string(pos));
        written += static_cast<size_t>(got);
    }
    // EVP_DecodeBlock decodes each "=" as a zero byte and counts it: drop those.
    out.resize(written - padding);
    return out;
}

void CryptoUtil::CheckUtf8(std::string_view text, std::string_view what) {
    const auto s = Bytes(text);
    const auto bad = [&](size_t at) {
        Fail(std::string(what) + " is not valid UTF-8 (byte " + std::to_string(at) + ")");
    };
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Lead byte: sequence length and the allowed range of the second byte, which rules out
        // overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4).
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            bad(i);
        }
        if (s.size() - i < len) bad(i);
        if (s[i + 1] < lo || s[i + 1] > hi) bad(i + 1);
        for (size_t k = 2; k < len; ++k)
            if ((s[i + k] & 0xC0) != 0x80) bad(i + k);
        i += len;
    }
}

std::string CryptoUtil::SerializeToBinary(std::string_view input) {
    std::string out;
    SerializeToBinary(input, out);
    return out;
}

void CryptoUtil::SerializeToBinary(std::string_view input, std::string& out) {
    CheckUtf8(input, "save text");
    if (input.size() > maxTextBytes)
        Fail("save text of " + std::to_string(input.size()) + " bytes is too long for its length prefix");
    thread_local std::vector<unsigned char> bytes;  // kept: saves come every few seconds
    bytes.clear();
    bytes.reserve(MaxLengthPrefixBytes + input.size());
    auto length = static_cast<uint32_t>(input.size());
    do {
        auto group = static_cast<unsigned char>(length & 0x7F);
        length >>= 7;
        if (length != 0) group |= 0x80;
        bytes.push_back(group);
    } while (length != 0);
    const auto text = Bytes(input);
    bytes.insert(bytes.end(), text.begin(), text.end());
    ToBase64(bytes, out);
}

std::string CryptoUtil::DeserializeFromBinary(std::string_view input) {
    const std::vector<unsigned char> bytes = FromBase64(input);
    // The prefix is read within its bound before the declared length is trusted for anything.
    uint64_t length = 0;
    size_t used = 0;
    for (;;) {
        if (used == MaxLengthPrefixBytes) Fail("save text: length prefix is longer than 5 bytes");
        if (used == bytes.size())
            Fail(bytes.empty() ? "save text: empty, no length prefix" : "save text: length prefix is truncated");
        const unsigned char group = bytes[used];
        length |= static_cast<uint64_t>(group & 0x7F) << (7 * used);
        ++used;
        if ((group & 0x80) == 0) break;
    }
    if (length > maxTextBytes)
        Fail("save text: declared length " + std::to_string(length) + " is beyond a 32-bit length");
    const size_t available = bytes.size() - used;
    if (length > available)
        Fail("save text: declared length " + std::to_string(length) + " exceeds the " + std::to_string(available) +
             " bytes that follow");
    std::string text(reinterpret_cast<const char*>(bytes.data() + used), static_cast<size_t>(length));
    CheckUtf8(text, "save text");
    return text;
}

std::string CryptoUtil::Decrypt(std::string_view input, const LegacyCipherKey& key) {
    const std::vector<unsigned char> data = FromBase64(input);
    if (data.empty() || data.size() % aesBlockBytes != 0)
        Fail("legacy save: " + std::to_string(data.size()) + " bytes of ciphertext are not whole 16-byte blocks");
    const CipherCtx ctx = NewLegacyCipher(key, false);
    const std::vector<unsigned char> plain = RunCipher(ctx.get(), data, false);
    std::string_view text(reinterpret_cast<const char*>(plain.data()), plain.size());
    if (text.starts_with(utf8Bom)) text.remove_prefix(utf8Bom.size());
    CheckUtf8(text, "legacy save");
    return std::string(text);
}

std::string CryptoUtil::Encrypt(std::string_view input, const LegacyCipherKey& key) {
    CheckUtf8(input, "save text");
    const CipherCtx ctx = NewLegacyCipher(key, true);
    return ToBase64(RunCipher(ctx.get(), Bytes(input), true));
}

}  // namespace slopeside
