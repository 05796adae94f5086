/*
 * Picks the symbols that numbers are written with from a fixed table of cultures. One pointer
 * holds the choice for the whole program; while it is null, the first read fills it from the
 * environment. Names given by code and locale names from the environment end in the same table
 * lookup, which falls back to the invariant entry when nothing matches.
 */
#include "game/foundation/format/Culture.h"

#include <array>
#include <cstdlib>

#include "engine/core/Log.h"

namespace slopeside {
namespace {

// U+202F NARROW NO-BREAK SPACE, the French group separator.
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF";

// The invariant culture must stay first, because Invariant() returns entry 0 by position.
constexpr std::array<CultureInfo, 4> kCultures{{
    {"", ".", ",", "NaN", "Infinity", "-Infinity"},
    {"en-US", ".", ",", "NaN", "\xE2\x88\x9E", "-\xE2\x88\x9E"},
    {"de-DE", ",", ".", "NaN", "\xE2\x88\x9E", "-\xE2\x88\x9E"},
    {"fr-FR", ",", kNarrowNoBreakSpace, "NaN", "\xE2\x88\x9E", "-\xE2\x88\x9E"},
}};

const CultureInfo* current = nullptr;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] == '_' ? '-' : Lower(a[i]);
        const char y = b[i] == '_' ? '-' : Lower(b[i]);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

const CultureInfo& Culture::Invariant() { return kCultures[0]; }

const CultureInfo& Culture::Current() {
    if (current == nullptr) UseEnvironment();
    return *current;
}

const CultureInfo* Culture::Find(std::string_view name) {
    if (SameName(name, "invariant")) return &Invariant();
    for (const CultureInfo& c : kCultures)
        if (SameName(name, c.name)) return &c;
    return nullptr;
}

const CultureInfo& Culture::SetCurrent(std::string_view name) {
    current = Find(name);
    if (current == nullptr) {
        eng::Log::Warn("Unknown culture \"{}\"; numbers use the invariant culture", name);
        current = &Invariant();
    }
    return *current;
}

// Only the address is kept, so the object passed in must outlive its use as the current culture.
void Culture::SetCurrent(const CultureInfo& culture) { current = &culture; }

const CultureInfo& Culture::UseEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset. The first non-empty one decides, so
        // LC_ALL=ja_JP gives the invariant culture even if LANG names a known one.
        if (value != nullptr && *value != '\0') return SetCurrent(LocaleToCultureName(value));
    }
    return SetCurrent("");
}

std::string Culture::LocaleToCultureName(std::string_view locale) {
    const size_t end = locale.find_first_of(".@");
    std::string name(locale.substr(0, end));
    if (name == "C" || name == "POSIX") return {};
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

}  // namespace slopeside
