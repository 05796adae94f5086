#pragma once
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

// The translated terms of the current language (content/locale/<language>.json: one object of
// term → text). Lookups and formatting never throw: an unknown term reads as the term itself,
// a text whose placeholders do not fit its arguments reads unformatted; each such fault is
// logged once per term.
class Locale {
public:
    // Replaces the terms with the file's; throws ContentError when the file is not an object of
    // strings. A missing file leaves no terms (every term then reads as itself).
    static void Load(const std::filesystem::path& file);
    static void Set(std::unordered_map<std::string, std::string> terms);
    static void Clear();

    static bool Has(std::string_view term);
    // The term's text, or the term itself (logged once) when there is none.
    static const std::string& Term(const std::string& term);
    // The term's text with "{0}", "{1}" ... replaced by the arguments.
    static std::string Format(const std::string& term, std::span<const std::string> args);

    // Replaces "{n}" by args[n]; "{{" and "}}" are literal braces. False (and `out` = the
    // pattern) when a placeholder is malformed or names a missing argument.
    static bool FormatPattern(std::string_view pattern, std::span<const std::string> args, std::string& out);

    static size_t size();

    // Every `Text` component of the content's scenes and templates names a known term; throws
    // ContentError at the first that does not (file and JSON pointer of its "term").
    static void CheckContentTerms(const std::filesystem::path& contentDir);
};

}  // namespace eng
