/*
 * Writes save records in place and reads their fields back as checked values. The field readers
 * look a field up and convert numbers through AsInt and AsNumber, while Clamp applies a caller's
 * own limits. Corrections that are reported go through NoteClamped into the one shared Notes
 * object. RecordWriter walks the old record with next_, reusing fields while their names match,
 * and its destructor cuts off what was not written again.
 */
#include "game/persistence/SavedValues.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"

namespace slopeside::saved {
namespace {

std::string Shown(const Json& v) { return v.dump(); }

}  // namespace

RecordWriter::RecordWriter(Json& record) {
    // Anything else, such as the null of a new slot, becomes an empty object. The pointer taken
    // next refers into the record, which must outlive the writer and not be reassigned meanwhile.
    if (!record.is_object()) record = Json::object();
    object_ = record.get_ptr<Json::object_t*>();
}

RecordWriter::~RecordWriter() {
    // If the old record had a, b, c and only a and b were written, next_ is 2 and c is removed.
    if (next_ < object_->size()) object_->erase(object_->begin() + static_cast<std::ptrdiff_t>(next_), object_->end());
}

// With an old record a, b, c, writing a then c reuses a, finds b where c is expected, erases b and
// c, and appends a null c. Names must be distinct within a record. Use the returned reference
// before the next call, since appending can move the entries.
Json& RecordWriter::Field(const char* field) {
    // The field in its place from the last write is reused; from the first difference on, the
    // rest of the old record goes and the fields are appended.
    const auto at = object_->begin() + static_cast<std::ptrdiff_t>(next_);
    if (at != object_->end() && at->first == field) {
        ++next_;
        return at->second;
    }
    if (at != object_->end()) object_->erase(at, object_->end());
    ++next_;
    return object_->emplace(std::string(field), Json()).first->second;
}

RecordWriter& RecordWriter::operator()(const char* field, bool value) {
    Field(field) = value;
    return *this;
}
RecordWriter& RecordWriter::operator()(const char* field, int value) {
    Field(field) = value;
    return *this;
}
RecordWriter& RecordWriter::operator()(const char* field, double value) {
    Field(field) = value;
    return *this;
}
RecordWriter& RecordWriter::operator()(const char* field, const std::string& value) {
    Json& slot = Field(field);
    if (slot.is_string()) slot.get_ref<std::string&>() = value;
    else slot = value;
    return *this;
}
RecordWriter& RecordWriter::operator()(const char* field, const std::vector<int>& value) {
    Json& slot = Field(field);
    // Equal length allows the elements to be overwritten one by one; otherwise the whole array is
    // replaced, which also turns a null slot into a list when the value is empty.
    if (!slot.is_array() || slot.size() != value.size()) {
        slot = value;
        return *this;
    }
    for (size_t i = 0; i < value.size(); ++i) slot[i] = value[i];
    return *this;
}

RestoreNotes& Notes() {
    // A single instance for the program; what it holds accumulates until SaveController::Load
    // assigns an empty one.
    static RestoreNotes notes;
    return notes;
}

void NoteClamped(const std::string& message) {
    eng::Log::Error("saved {}", message);
    Notes().clamped.push_back(message);
}

double AsNumber(const Json& v, const std::string& what) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (!v.is_number()) throw std::runtime_error(what + " is " + v.type_name() + ", not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) {  // only a document built in memory can hold one
        NoteClamped(fmt::format("{}: {} is not finite; read as 0", what, d));
        return 0.0;
    }
    return d;
}

int AsInt(const Json& v, const std::string& what, bool note) {
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Tested before the signed case because is_number_integer is true for unsigned values too, and
    // one above the int64_t range would turn negative there. For example, 3000000000 is read as
    // 2147483647.
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u <= static_cast<uint64_t>(hi)) return static_cast<int>(u);
        if (note) NoteClamped(fmt::format("{}: {} is out of the integer range; read as {}", what, Shown(v), hi));
        return hi;
    }
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if (i >= lo && i <= hi) return static_cast<int>(i);
        const int to = i < 0 ? lo : hi;
        if (note) NoteClamped(fmt::format("{}: {} is out of the integer range; read as {}", what, i, to));
        return to;
    }
    // Fractions and booleans arrive here. The cast drops the fraction toward zero, so 2.9 gives 2
    // and -2.9 gives -2.
    const double d = AsNumber(v, what);
    // Compared as doubles first: converting a double outside int's range is undefined.
    if (d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) return static_cast<int>(d);
    const int to = d < 0 ? lo : hi;
    if (note) NoteClamped(fmt::format("{}: {} is out of the integer range; read as {}", what, Shown(v), to));
    return to;
}

int Int(const Json& record, const char* field, int fallback, bool note) {
    if (!record.is_object()) throw std::runtime_error(std::string("the record is ") + record.type_name() + ", not an object");
    auto it = record.find(field);
    // The fallback is returned as given, with no range check.
    if (it == record.end() || it->is_null()) return fallback;
    return AsInt(*it, field, note);
}

double Number(const Json& record, const char* field, double fallback) {
    if (!record.is_object()) throw std::runtime_error(std::string("the record is ") + record.type_name() + ", not an object");
    auto it = record.find(field);
    if (it == record.end() || it->is_null()) return fallback;
    return AsNumber(*it, field);
}

bool Bool(const Json& record, const char* field, bool fallback) {
    if (!record.is_object()) throw std::runtime_error(std::string("the record is ") + record.type_name() + ", not an object");
    auto it = record.find(field);
    if (it == record.end() || it->is_null()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    // Stricter than the numeric readers, which accept a boolean as 1 or 0: a stored 0 or 1 is
    // refused here.
    throw std::runtime_error(std::string(field) + " is " + it->type_name() + ", not true or false");
}

std::vector<int> IntList(const Json& record, const char* field, std::vector<int> fallback) {
    if (!record.is_object()) throw std::runtime_error(std::string("the record is ") + record.type_name() + ", not an object");
    auto it = record.find(field);
    if (it == record.end() || it->is_null()) return fallback;
    if (!it->is_array()) throw std::runtime_error(std::string(field) + " is " + it->type_name() + ", not a list");
    std::vector<int> out;
    // The cap limits only the room reserved up front; a longer list still loads in full.
    out.reserve(std::min<size_t>(it->size(), 1024));
    // One element of the wrong type throws and so rejects the whole list, named by position as in
    // "field/3". Out-of-range integers are clamped without a note.
    for (size_t i = 0; i < it->size(); ++i) out.push_back(AsInt((*it)[i], fmt::format("{}/{}", field, i), false));
    return out;
}

int Clamp(int value, int lo, int hi, const std::string& what) {
    // An inverted range collapses to lo: limits 0 and -1, as an empty list's last index would
    // give, yield 0.
    if (hi < lo) hi = lo;
    if (value >= lo && value <= hi) return value;
    const int to = value < lo ? lo : hi;
    NoteClamped(fmt::format("{}: {} is out of range [{}, {}]; read as {}", what, value, lo, hi, to));
    return to;
}

double Clamp(double value, double lo, double hi, const std::string& what) {
    if (hi < lo) hi = lo;
    if (value >= lo && value <= hi) return value;
    // NaN fails both comparisons above, so it needs its own test to end at lo rather than hi.
    const double to = value < lo || std::isnan(value) ? lo : hi;
    NoteClamped(fmt::format("{}: {} is out of range [{}, {}]; read as {}", what, value, lo, hi, to));
    return to;
}

}  // namespace slopeside::saved
