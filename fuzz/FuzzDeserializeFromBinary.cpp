// Fuzzes the reader of the current save text form.
// The first input byte picks what the rest is: 0, the stored text itself (exercises the Base64
// checks); otherwise raw bytes that are Base64-encoded first, so the length prefix and UTF-8
// checks are reached. Whatever the reader accepts must encode and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/persistence/CryptoUtil.h"

using slopeside::CryptoError;
using slopeside::CryptoUtil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string stored =
        data[0] == 0 ? std::string(rest) : CryptoUtil::ToBase64({data + 1, size - 1});
    std::string text;
    try {
        text = CryptoUtil::DeserializeFromBinary(stored);
    } catch (const CryptoError&) {
        return 0;
    }
    // An accepted text is valid UTF-8, so encoding it must not throw.
    if (CryptoUtil::DeserializeFromBinary(CryptoUtil::SerializeToBinary(text)) != text) __builtin_trap();
    return 0;
}
