#pragma once
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "game/ui/Script.h"

namespace slopeside::cli {

// Reads and parses a play script; on a fault writes "slopeside: FILE:LINE: message" to `err`
// and returns nothing (the command then exits with status 2).
std::optional<std::vector<ScriptCommand>> LoadScript(const std::filesystem::path& file, std::ostream& err);
// "slopeside: FILE:LINE: message" for a fault found while the script runs.
void ReportScriptError(const std::filesystem::path& file, const ScriptError& e, std::ostream& err);

}  // namespace slopeside::cli
