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

// Writes a save record's fields, in order, over what `record` held: the result is the object of
// exactly these fields, as assigning a fresh one would give, but a record written with the same
// fields as at the last save only has its values changed, which allocates nothing for numbers,
// booleans, lists of the same length and text that fits the old text's room. Every autosave
// writes each record again, nearly always unchanged in shape.
class RecordWriter {
public:
    explicit RecordWriter(Json& record);
    ~RecordWriter();  // drops the fields of before past the last one written
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    RecordWriter& operator()(const char* field, bool value);
    RecordWriter& operator()(const char* field, int value);
    RecordWriter& operator()(const char* field, double value);
    RecordWriter& operator()(const char* field, const std::string& value);
    RecordWriter& operator()(const char* field, const std::vector<int>& value);

private:
    Json& Field(const char* field);
    Json::object_t* object_;
    size_t next_ = 0;
};

}  // namespace slopeside::saved
