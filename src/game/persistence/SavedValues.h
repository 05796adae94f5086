#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace slopeside::saved {

using Json = nlohmann::ordered_json;

// Reading the fields of a save record. A field that is absent or null keeps its fallback; a
// field of the wrong type throws std::runtime_error (the restoring controller keeps its
// defaults and the stored document is kept aside); a number out of the range of its type is
// clamped (never converted with overflow) and noted. JSON cannot hold NaN or infinities.
int Int(const Json& record, const char* field, int fallback, bool note = true);
double Number(const Json& record, const char* field, double fallback);
bool Bool(const Json& record, const char* field, bool fallback);
std::vector<int> IntList(const Json& record, const char* field, std::vector<int> fallback);

// A JSON number (or boolean) as an int or a double, clamped the same way; `what` names it in
// messages. Throws for any other type.
// `note` false: the caller range-checks the value next and notes it then (once).
int AsInt(const Json& value, const std::string& what, bool note = true);
double AsNumber(const Json& value, const std::string& what);

// Brings a restored value into [lo, hi]; when it has to, logs "what: v is out of range
// [lo, hi]; read as x" and notes it.
int Clamp(int value, int lo, int hi, const std::string& what);
double Clamp(double value, double lo, double hi, const std::string& what);

// What the last load clamped and which records failed to restore, in order: the import
// command reports them. SaveController::Load starts both afresh.
struct RestoreNotes {
    std::vector<std::string> clamped;
    std::vector<std::string> failed;
};
RestoreNotes& Notes();
void NoteClamped(const std::string& message);

}  // namespace slopeside::saved
