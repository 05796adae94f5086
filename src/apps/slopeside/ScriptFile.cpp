/*
 * Reads a play script from disk, passes its text to the parser and words the faults, so that load
 * and run faults look alike.
 */
#include "ScriptFile.h"

#include <fstream>
#include <sstream>

namespace slopeside::cli {

void ReportScriptError(const std::filesystem::path& file, const ScriptError& e, std::ostream& err) {
    err << "slopeside: " << file.string() << ":" << e.line << ": " << e.message << "\n";
}

std::optional<std::vector<ScriptCommand>> LoadScript(const std::filesystem::path& file, std::ostream& err) {
    // Binary mode hands the parser the bytes unchanged, line endings included.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err << "slopeside: cannot read the script " << file.string() << "\n";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    ParsedScript parsed = ParseScript(ss.str());
    if (parsed.error) {
        ReportScriptError(file, *parsed.error, err);
        return std::nullopt;
    }
    // A member is not moved implicitly on return, so without the move the commands would be
    // copied.
    return std::move(parsed.commands);
}

}  // namespace slopeside::cli
