/*
 * Holds one process-wide table of term to text and turns terms into the strings shown. Load parses
 * a file into a fresh table and hands it to Set, which swaps it in; Format then looks a term up
 * through Term and fills its placeholders through FormatPattern. Faults met during lookup are
 * logged and answered with readable text, while faults in the files are thrown as ContentError.
 * CheckContentTerms compares content with the current table, so it has to run after Load or Set.
 */
#include "engine/ui/Locale.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/content/ContentError.h"
#include "engine/content/JsonLimits.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

struct State {
    std::unordered_map<std::string, std::string> terms;
    std::set<std::string> reported;  // terms whose fault was logged
};

// Built on first use, so a lookup made while another source file's statics are being initialized
// still finds a constructed table.
State& S() {
    static State s;
    return s;
}

// The key is the term alone, not the message: an unknown term that also fails to format logs only
// the first of its two faults.
void ReportOnce(const std::string& term, const std::string& message) {
    if (S().reported.insert(term).second) Log::Warn("locale: {}", message);
}

// Carries the JSON pointer down through objects and arrays, so a bad term is thrown with its exact
// place, such as "/objects/0/term".
void CheckTerms(const std::string& file, const nlohmann::json& j, const std::string& pointer) {
    if (j.is_object()) {
        auto type = j.find("type");
        auto term = j.find("term");
        if (type != j.end() && type->is_string() && *type == "Text" && term != j.end() && term->is_string() &&
            !Locale::Has(term->get<std::string>()))
            throw ContentError(file, pointer + "/term", "unknown locale term '" + term->get<std::string>() + "'");
        for (auto it = j.begin(); it != j.end(); ++it) CheckTerms(file, it.value(), pointer + "/" + it.key());
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) CheckTerms(file, j[i], pointer + "/" + std::to_string(i));
    }
}

}  // namespace

void Locale::CheckContentTerms(const std::filesystem::path& contentDir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* folder : {"scenes", "templates"}) {
        // Given an error code, the iterator turns a missing folder into an empty walk instead of
        // an exception.
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(contentDir / folder, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    }
    // Directory order is unspecified; sorting makes the first file reported the same on every run
    // over the same content.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        const std::string name = fs::relative(f, contentDir).generic_string();
        std::ifstream in(f, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // The walk below recurses: deeper files are refused before it (files the content
        // loader does not read, such as scenes outside the build list, come through here only).
        if (std::string problem = JsonDepthProblem(text); !problem.empty()) throw ContentError(name, "", "is " + problem);
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded()) continue;  // the content loader reports broken files
        CheckTerms(name, j, "");
    }
}

void Locale::Load(const std::filesystem::path& file) {
    std::unordered_map<std::string, std::string> terms;
    std::ifstream in(file, std::ios::binary);
    if (in) {
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (std::string problem = JsonDepthProblem(text); !problem.empty()) throw ContentError(file.string(), "", "is " + problem);
        nlohmann::json j;
        try {
            j = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            throw ContentError(file.string(), "", std::string("not JSON: ") + e.what());
        }
        if (!j.is_object()) throw ContentError(file.string(), "", "expected an object of term: text");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it.value().is_string()) throw ContentError(file.string(), "/" + it.key(), "expected a string");
            terms.emplace(it.key(), it.value().get<std::string>());
        }
    }
    // Reached only when the whole file is valid or could not be opened: each throw above leaves
    // the previous table in use.
    Set(std::move(terms));
}

void Locale::Set(std::unordered_map<std::string, std::string> terms) {
    S().terms = std::move(terms);
    // The reports belong to the old table; a term that is also missing from the new one is logged
    // again.
    S().reported.clear();
}

void Locale::Clear() { Set({}); }

// The map's hash takes only std::string, hence the temporary key.
bool Locale::Has(std::string_view term) { return S().terms.count(std::string(term)) != 0; }

size_t Locale::size() { return S().terms.size(); }

const std::string& Locale::Term(const std::string& term) {
    auto it = S().terms.find(term);
    // This reference points into the table and lasts only until Set replaces it.
    if (it != S().terms.end()) return it->second;
    ReportOnce(term, "unknown term '" + term + "' (shown as the term)");
    // A copy that outlives the call: the argument may be a temporary the caller keeps a
    // reference to.
    static std::set<std::string> shownAsThemselves;
    return *shownAsThemselves.insert(term).first;
}

// `out` is cleared first, so neither `pattern` nor `args` may refer to it. With the arguments "3"
// and "10", "{0}/{1} {{x}}" gives "3/10 {x}". Inserted arguments are not scanned again, so braces
// inside them stay as they are.
bool Locale::FormatPattern(std::string_view pattern, std::span<const std::string> args, std::string& out) {
    out.clear();
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '{') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
                out += '{';
                ++i;
                continue;
            }
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            // The bound on index keeps a long run of digits from overflowing: "{12345}" stops at
            // 1234, finds '5' where '}' is required and is refused.
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && index < 1000) {
                index = index * 10 + static_cast<size_t>(pattern[j] - '0');
                digits = true;
                ++j;
            }
            if (!digits || j >= pattern.size() || pattern[j] != '}' || index >= args.size()) {
                out.assign(pattern);
                return false;
            }
            out += args[index];
            // Leaves i on the closing brace; the loop's own increment steps past it.
            i = j;
        } else if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            out.assign(pattern);
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

std::string Locale::Format(const std::string& term, std::span<const std::string> args) {
    const std::string& pattern = Term(term);
    std::string out;
    if (!FormatPattern(pattern, args, out))
        ReportOnce(term, "term '" + term + "': its placeholders do not fit " + std::to_string(args.size()) +
                             " argument(s) (shown unformatted)");
    return out;
}

}  // namespace eng
