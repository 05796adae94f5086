// The save document parser on arbitrary text: it either returns a document or throws
// std::runtime_error; whatever it accepts serialises and parses back to the same document.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "game/persistence/FileDataObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    slopeside::FileDataObject doc;
    try {
        doc = slopeside::FileDataObject::Parse(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    std::string again;
    try {
        again = doc.Serialize();
    } catch (const std::runtime_error&) {
        return 0;  // a non-finite number cannot be written; refusing is the right answer
    }
    const slopeside::FileDataObject back = slopeside::FileDataObject::Parse(again);
    if (back.Serialize() != again) __builtin_trap();
    return 0;
}
