/*
 * Pins down two text formats for saves: the current one, a length prefix and UTF-8 text in Base64,
 * and the older AES-256-CBC one, whose key and IV come from a config file. Fixed stored texts
 * guard compatibility with existing files, and round trips cover sizes and characters. Tables of
 * damaged input check that a call fails and also that the message names the right cause, which
 * shows which check caught it. The last tests cover loading the key and the errors for a bad or
 * absent config.
 */
#include "game/persistence/CryptoUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "game/persistence/LegacyCipherKey.h"

namespace slopeside {
namespace {

using Bytes = std::vector<unsigned char>;

// Lets a test spell out the raw bytes of a save, including ones the encoder would never write.
std::string Stored(const Bytes& bytes) { return CryptoUtil::ToBase64(bytes); }

// Takes fewer bytes when the text decodes to less than n, so a wrong length shows as a failed
// comparison instead of a read past the end.
Bytes Prefix(const std::string& stored, size_t n) {
    const Bytes bytes = CryptoUtil::FromBase64(stored);
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size())));
}

std::string Repeat(std::string_view unit, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += unit;
    return s;
}

// Expects a CryptoError whose message contains `words`.
void ExpectCryptoError(const std::function<void()>& f, const std::string& words) {
    // The failure in the try block is recorded, not thrown, so the handler does not swallow it. An
    // exception of another type leaves this function and fails the test.
    try {
        f();
        ADD_FAILURE() << "no error, expected one about '" << words << "'";
    } catch (const CryptoError& e) {
        EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
    }
}

TEST(CryptoUtilCurrent, KnownStoredTexts) {
    // Even an empty text has its prefix, a single zero byte, which is "AA==". For "abc" the bytes
    // are 03 61 62 63.
    EXPECT_EQ(CryptoUtil::SerializeToBinary(""), "AA==");
    EXPECT_EQ(CryptoUtil::SerializeToBinary("abc"), "A2FiYw==");
    EXPECT_EQ(CryptoUtil::DeserializeFromBinary("AA=="), "");
    EXPECT_EQ(CryptoUtil::DeserializeFromBinary("A2FiYw=="), "abc");
}

// The prefix counts UTF-8 bytes and grows a byte per 7 bits of length; every text reads back.
TEST(CryptoUtilCurrent, LengthPrefixAndRoundTrip) {
    // Each prefix byte holds 7 bits, lowest first, and its top bit says that another follows. 200
    // is 72 + 1 * 128, so it is written as 0x48 with the top bit set, 0xC8, and then 0x01. The
    // sizes sit on both sides of the points where the prefix grows.
    const struct {
        std::string text;
        Bytes prefix;
    } cases[] = {
        {std::string(127, 'a'), {0x7F}},
        {std::string(128, 'a'), {0x80, 0x01}},
        {std::string(200, 'a'), {0xC8, 0x01}},
        {Repeat("\xC3\xA9", 100), {0xC8, 0x01}},  // 100 characters, 200 bytes
        {"Skipass f\xC3\xBCr den Gletscher \xE2\x80\x94 \xE9\x9B\xAA \xF0\x9F\x8E\xBF", {39}},  // 31 characters
        {std::string(16383, 'a'), {0xFF, 0x7F}},
        {std::string(16384, 'a'), {0x80, 0x80, 0x01}},
        {std::string(size_t{1} << 21, 'a'), {0x80, 0x80, 0x80, 0x01}},
    };
    for (const auto& c : cases) {
        // Traces only the size, because the longest text has two million characters.
        SCOPED_TRACE(c.text.size());
        const std::string stored = CryptoUtil::SerializeToBinary(c.text);
        EXPECT_EQ(Prefix(stored, c.prefix.size()), c.prefix);
        EXPECT_EQ(CryptoUtil::DeserializeFromBinary(stored), c.text);
    }
}

// A long text crosses many Base64 pieces; the expected text is built without our encoder:
// 300000 = E0 A7 12 as a prefix, and every "aaa" is "YWFh".
TEST(CryptoUtilCurrent, LongTextHasPlainBase64) {
    // The three prefix bytes fill exactly one Base64 group, so the text starts on a group boundary
    // and its 300000 bytes make 100000 equal groups.
    const std::string text(300000, 'a');
    EXPECT_EQ(CryptoUtil::SerializeToBinary(text), "4KcS" + Repeat("YWFh", 100000));
}

TEST(CryptoUtilCurrent, IgnoresBytesAfterTheDeclaredLength) {
    // The prefix says 3, so the last three bytes are not part of the text. 0xFF is never valid in
    // UTF-8, so this also shows that only the declared bytes are validated.
    EXPECT_EQ(CryptoUtil::DeserializeFromBinary(Stored({0x03, 'a', 'b', 'c', 0xFF, 0x00, 0x7B})), "abc");
}

TEST(CryptoUtilCurrent, RefusesDamagedText) {
    // The order of the checks matters to the expected words. A line break added to eight
    // characters makes nine and fails on the length; with one pad fewer the length is right and
    // the alphabet check finds it. In the length rows, a last prefix byte of 0x07 gives
    // 2147483647, which is accepted as a length and then exceeds the data, while 0x0F gives
    // 4294967295, which is refused as too large.
    const struct {
        const char* what;
        std::string stored;
        const char* words;
    } cases[] = {
        {"empty", "", "empty"},
        {"missing padding", "A2FiYw", "multiple of 4"},
        {"one pad short", "A2FiYw=", "multiple of 4"},
        {"three pads", "A2FiY===", "padding before the end"},
        {"pad inside", "A2=iYw==", "padding before the end"},
        {"outside the alphabet", "A2Fi*w==", "outside the alphabet"},
        {"URL-safe alphabet", "A2Fi-w==", "outside the alphabet"},
        {"line break", "A2Fi\nYw==", "multiple of 4"},
        {"line break in groups", "A2Fi\nYw=", "outside the alphabet"},
        {"leading space", " A2FiYw=", "outside the alphabet"},
        {"truncated prefix", Stored({0x80}), "truncated"},
        {"prefix over 5 bytes", Stored({0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 'a'}), "longer than 5 bytes"},
        {"length over 32 bits", Stored({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'}), "32-bit"},
        {"huge length, little data", Stored({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}), "exceeds the 1 bytes"},
        {"length beyond data", Stored({0x04, 'a', 'b', 'c'}), "exceeds the 3 bytes"},
        {"bad UTF-8", Stored({0x02, 0xC3, 0x28}), "UTF-8 (byte 1)"},
        {"overlong UTF-8", Stored({0x02, 0xC0, 0xAF}), "UTF-8 (byte 0)"},
        {"surrogate", Stored({0x03, 0xED, 0xA0, 0x80}), "UTF-8 (byte 1)"},
        {"cut sequence", Stored({0x02, 'a', 0xE2, 0x80}), "UTF-8 (byte 1)"},
    };
    // UTF-8 positions count from the first text byte, after the prefix. In the cut sequence the
    // declared length of 2 ends after 0xE2, so the error points at that byte, number 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectCryptoError([&] { CryptoUtil::DeserializeFromBinary(c.stored); }, c.words);
    }
}

// Text that could not be read back is refused when writing, so a save never becomes unreadable.
TEST(CryptoUtilCurrent, RefusesToEncodeMalformedUtf8) {
    // The bad byte comes after two good ones, hence position 2.
    ExpectCryptoError([] { CryptoUtil::SerializeToBinary("ab\xFF"); }, "UTF-8 (byte 2)");
}

// The shipped configuration holds the key that older versions wrote saves with.
LegacyCipherKey ShippedKey() {
    return LegacyCipherKey::FromConfig(
        eng::ReadJsonFile(SLOPESIDE_SOURCE_DIR "/content/config/save.json", "config/save.json"));
}

// Ciphertexts made with OpenSSL's command-line tool from the key and IV of the shipped
// config/save.json, written out as hex:
//   printf '<plaintext>' | openssl enc -aes-256-cbc -K <key hex> -iv <iv hex> -a -A
const std::string docText = R"({"FileName":"data","DataObjects":[{"Key":"playtimeDay","Value":3}]})";
const std::string docCipher =
    "yaOlEYxH6oyuuAoBGpn8IQXGCeKyiJybvJ/L+9YcQ3bvzt4VwImaHlUXwm8OTEuoNbp9cxgD6w75jW8u7K7oD0GOY5lXJJIz+T4jCodER5c=";

TEST(CryptoUtilLegacy, MatchesAnIndependentImplementation) {
    const LegacyCipherKey key = ShippedKey();
    // Padding is always added. The 16-byte document therefore grows to two blocks, and the empty
    // text still gives one block of 16 bytes, stored as 24 characters.
    const struct {
        const char* what;
        std::string text;
        std::string cipher;
    } cases[] = {
        {"document", docText, docCipher},
        {"non-ASCII", R"({"FileName":"data","DataObjects":[{"Key":"note","Value":"Größe — 雪 🎿"}]})",
         "yaOlEYxH6oyuuAoBGpn8IQXGCeKyiJybvJ/L+9YcQ3aDpuwT2zRa9KMfqgx1JAViVnNM/F2NUJ0KfouBnu+TxuoUrQGRL7jz13/"
         "rTtko5NmaOS33tsGmGAsD4YMUZvYB"},
        {"one whole block, padding block follows", R"({"FileName":"x"})", "R8oIaCMXu1sx/vp2Kt41KKQyhJHcDbUTlAr5+qrHpiQ="},
        {"empty", "", "SeSEC6z70UE5ju3Hw9vYdw=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CryptoUtil::Decrypt(c.cipher, key), c.text);
        // The IV is fixed along with the key, so equal text gives equal ciphertext and the result
        // can be compared with the expected text exactly.
        EXPECT_EQ(CryptoUtil::Encrypt(c.text, key), c.cipher);
    }
}

TEST(CryptoUtilLegacy, DropsAByteOrderMark) {
    const std::string withBom =
        "LcN3ViJAjdkVFKShqA1vQDJE0m/Q5B3+Rv7nurPPvYjpdEIjaj/ZtEHuINqT+xw/X9CP2zCQte8XJ9mUJZooPYk8W3eeKgdjDp9a5MdVADQ=";
    // The decrypted text must equal the plain document, without the three bytes of the mark in
    // front.
    EXPECT_EQ(CryptoUtil::Decrypt(withBom, ShippedKey()), docText);
}

TEST(CryptoUtilLegacy, LongTextRoundTrip) {
    const LegacyCipherKey key = ShippedKey();
    // One unit is 30 bytes in UTF-8, so the text has 600000 bytes, exactly 37500 blocks, and the
    // padding takes a further block.
    const std::string text = Repeat("{\"Key\":\"Größe\",\"Value\":1.5},", 20000);
    EXPECT_EQ(CryptoUtil::Decrypt(CryptoUtil::Encrypt(text, key), key), text);
}

TEST(CryptoUtilLegacy, RefusesWhatItCannotRead) {
    LegacyCipherKey otherKey = ShippedKey();
    // One flipped bit is enough to turn the decrypted blocks into noise. Noise can by chance end
    // in valid padding, but key and ciphertext are fixed here, so the outcome is the same on every
    // run.
    otherKey.key[0] ^= 0x01;
    // The cut row keeps 20 Base64 characters, which are 15 bytes and no whole block. Empty input
    // is refused too, since even an empty text encrypts to one block. In the last row decryption
    // itself succeeds, and the check of the resulting text fails at the byte after 0xC3.
    const struct {
        const char* what;
        std::string cipher;
        LegacyCipherKey key;
        const char* words;
    } cases[] = {
        {"another key", docCipher, otherKey, "wrong padding"},
        {"not Base64", "not base64!", ShippedKey(), "Base64"},
        {"empty", "", ShippedKey(), "0 bytes of ciphertext"},
        {"cut block", docCipher.substr(0, 20), ShippedKey(), "15 bytes of ciphertext"},
        {"plaintext not UTF-8", "T/BJklCyMjarTZ1vRu/8VA==", ShippedKey(), "UTF-8 (byte 3)"},  // "ab\xC3("
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectCryptoError([&] { CryptoUtil::Decrypt(c.cipher, c.key); }, c.words);
    }
}

TEST(CryptoLegacyCipherKey, RefusesBadConfigWithoutQuotingIt) {
    // Repeated filler bytes, since only the decoded lengths matter: 32 for the key and 16 for the
    // IV. Dropping the first of the 44 characters of the 32-byte value leaves 43, which cannot be
    // Base64.
    const std::string key31 = CryptoUtil::ToBase64(Bytes(31, 0x5A));
    const std::string iv16 = CryptoUtil::ToBase64(Bytes(16, 0x3C));
    const std::string key32 = CryptoUtil::ToBase64(Bytes(32, 0x5A));
    const struct {
        const char* what;
        eng::Json config;
        const char* words;
    } cases[] = {
        {"not an object", eng::Json::array(), "expected an object"},
        {"no key", {{"legacyIv", iv16}}, "/legacyKey: missing"},
        {"key not text", {{"legacyKey", 7}, {"legacyIv", iv16}}, "/legacyKey: expected Base64"},
        {"key not Base64", {{"legacyKey", key32.substr(1)}, {"legacyIv", iv16}}, "/legacyKey: is not valid Base64"},
        {"short key", {{"legacyKey", key31}, {"legacyIv", iv16}}, "/legacyKey: decodes to 31 bytes, expected 32"},
        {"no IV", {{"legacyKey", key32}}, "/legacyIv: missing"},
        {"long IV", {{"legacyKey", key32}, {"legacyIv", key32}}, "/legacyIv: decodes to 32 bytes, expected 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            LegacyCipherKey::FromConfig(c.config);
            ADD_FAILURE() << "accepted";
        } catch (const eng::ContentError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.words), std::string::npos) << message;
            EXPECT_NE(message.find("config/save.json"), std::string::npos) << message;
            // An error text may end up in a log, so none of the three encoded values may appear in
            // it, whichever row is being tested.
            for (const auto& value : {key31, key32, iv16}) EXPECT_EQ(message.find(value), std::string::npos) << message;
        }
    }
}

// The key is read from the content folder's config/save.json, and its absence is an error.
TEST(CryptoLegacyCipherKey, LoadsFromTheContentFolder) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "slopeside_legacy_key_content";
    // Removes what an interrupted earlier run may have left; an old config file there would make
    // the first load succeed.
    fs::remove_all(dir);
    fs::create_directories(dir / "config");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the content is loaded.
    std::ofstream(dir / "build.json") << R"({"scenes": []})";
    const auto content = eng::Content::Load(dir);
    try {
        LegacyCipherKey::Load(*content);
        ADD_FAILURE() << "loaded a key that is not there";
    } catch (const eng::ContentError& e) {
        EXPECT_EQ(e.file(), "config/save.json");
    }
    // The content object stays the same and was created before this file existed, so the second
    // load succeeds only because the config is looked up when the key is asked for.
    fs::copy_file(fs::path(SLOPESIDE_SOURCE_DIR) / "content/config/save.json", dir / "config/save.json");
    const LegacyCipherKey loaded = LegacyCipherKey::Load(*content);
    EXPECT_EQ(loaded.key, ShippedKey().key);
    EXPECT_EQ(loaded.iv, ShippedKey().iv);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace slopeside
