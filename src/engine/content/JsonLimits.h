#pragma once
#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace eng {

// How deep any JSON the game reads from outside may nest (arrays and objects). Every reader of
// outside JSON refuses deeper text before parsing it, so that nothing that later walks a
// document recursively (printing, comparing, copying, building objects) can run out of stack.
inline constexpr int maxJsonDepth = 256;

// The deepest nesting of arrays and objects in JSON text, counted in one pass without
// recursion; brackets inside strings do not count. Stops counting once past `stopAbove`.
inline int JsonNestingDepth(std::string_view text, int stopAbove = maxJsonDepth) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > deepest && (deepest = depth) > stopAbove) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// Why text may not be parsed, or empty when it may: nesting deeper than maxJsonDepth.
inline std::string JsonDepthProblem(std::string_view text) {
    if (JsonNestingDepth(text) <= maxJsonDepth) return {};
    return "nested deeper than " + std::to_string(maxJsonDepth) + " levels";
}

// Parses outside JSON text, refusing nesting deeper than maxJsonDepth; throws
// std::runtime_error for that and nlohmann's exceptions for syntax errors.
template <class J = nlohmann::ordered_json>
J ParseBoundedJson(std::string_view text) {
    if (std::string problem = JsonDepthProblem(text); !problem.empty()) throw std::runtime_error(problem);
    return J::parse(text);
}

}  // namespace eng
