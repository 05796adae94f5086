#pragma once
#include <string>
#include <string_view>

namespace slopeside {

// The symbols a culture writes numbers with. Every supported culture uses "-" as negative sign.
struct CultureInfo {
    std::string_view name;  // "" for the invariant culture
    std::string_view decimalSeparator;
    std::string_view groupSeparator;
    std::string_view nanSymbol;
    std::string_view positiveInfinitySymbol;
    std::string_view negativeInfinitySymbol;
};

// The device's current culture, a setting: taken from the environment (LC_ALL, then LC_NUMERIC,
// then LANG) the first time it is read, and overridable by code (the CLI's --culture).
// Known cultures: invariant, en-US, de-DE, fr-FR.
class Culture {
public:
    static const CultureInfo& Current();
    static const CultureInfo& Invariant();

    // Names match case-insensitively, with "-" or "_" ("de-DE", "de_de"); "" and "invariant"
    // name the invariant culture. An unknown name logs a warning and selects the invariant culture.
    static const CultureInfo& SetCurrent(std::string_view name);
    static void SetCurrent(const CultureInfo& culture);
    // Selects the culture the environment names (see LocaleToCultureName).
    static const CultureInfo& UseEnvironment();

    // The known culture of that name, or nullptr.
    static const CultureInfo* Find(std::string_view name);
    // A POSIX locale name as a culture name: "de_DE.UTF-8" and "de_DE@euro" give "de-DE";
    // "", "C", "POSIX" and "C.UTF-8" give "" (invariant).
    static std::string LocaleToCultureName(std::string_view locale);
};

}  // namespace slopeside
