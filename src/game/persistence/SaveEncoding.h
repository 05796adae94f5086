#pragma once
#include <string>

namespace slopeside {

// Chooses between the current and the legacy text forms of a stored document.
struct SaveEncoding {
    // The current form; the game writes nothing else.
    static std::string Encode(const std::string& json);
    // The same into `out`, over what it held.
    static void Encode(const std::string& json, std::string& out);
    // By the stored marker: current form when `current`, else the legacy cipher.
    static std::string Decode(const std::string& stored, bool current);
    // Recognised from the content: the current form, else the legacy cipher.
    static std::string DecodeAny(const std::string& stored);
};

}  // namespace slopeside
