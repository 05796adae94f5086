#include "game/persistence/FileDataObject.h"

#include <cmath>
#include <stdexcept>

#include "engine/content/JsonLimits.h"

namespace slopeside {

void FileDataObject::SyncIndex() const {
    // Entries appended from outside are indexed as they come; anything else (removals,
    // replaced lists) rebuilds the index once. The first entry of a key wins, as lookups by key
    // always found the first one.
    if (indexed_ > DataObjects.size()) {
        index_.clear();
        indexed_ = 0;
    }
    for (; indexed_ < DataObjects.size(); ++indexed_) index_.emplace(DataObjects[indexed_].Key, indexed_);
}

const DataObject* FileDataObject::Find(std::string_view key) const {
    SyncIndex();
    auto it = index_.find(key);
    if (it != index_.end() && it->second < DataObjects.size() && DataObjects[it->second].Key == key)
        return &DataObjects[it->second];
    if (it == index_.end()) return nullptr;
    // The list was rearranged from outside: index it afresh, once.
    index_.clear();
    indexed_ = 0;
    SyncIndex();
    it = index_.find(key);
    return it == index_.end() ? nullptr : &DataObjects[it->second];
}

void FileDataObject::Set(std::string_view key, Json value) { Slot(key) = std::move(value); }

Json& FileDataObject::Slot(std::string_view key) {
    if (const DataObject* found = Find(key)) return DataObjects[static_cast<size_t>(found - DataObjects.data())].Value;
    DataObjects.push_back(DataObject{std::string(key), Json()});
    SyncIndex();
    return DataObjects.back().Value;
}

Json FileDataObject::ToJson() const {
    Json entries = Json::array();
    for (const auto& d : DataObjects) entries.push_back(Json{{"Key", d.Key}, {"Value", d.Value}});
    return Json{{"FileName", FileName}, {"DataObjects", std::move(entries)}};
}

FileDataObject FileDataObject::FromJson(const Json& j) { return FromJson(Json(j)); }

FileDataObject FileDataObject::FromJson(Json&& j) {
    if (!j.is_object()) throw std::runtime_error("the save document is not a JSON object");
    FileDataObject doc;
    // A stored or downloaded document never chooses where saves go: the name is always "data".
    doc.FileName = defaultFileName;
    auto entries = j.find("DataObjects");
    // A document without its records is not a save of this game: reading it as an empty one would
    // overwrite whatever the player had with a new game.
    if (entries == j.end() || entries->is_null()) throw std::runtime_error("the save document has no DataObjects");
    if (!entries->is_array()) throw std::runtime_error("DataObjects is not an array");
    doc.DataObjects.reserve(entries->size());
    for (size_t i = 0; i < entries->size(); ++i) {
        Json& e = (*entries)[i];
        auto key = e.is_object() ? e.find("Key") : e.end();
        if (!e.is_object() || key == e.end() || !key->is_string())
            throw std::runtime_error("entry " + std::to_string(i) + " of DataObjects has no text Key");
        auto value = e.find("Value");
        doc.Set(key->get<std::string>(), value == e.end() ? Json() : std::move(*value));
    }
    return doc;
}

FileDataObject FileDataObject::Parse(const std::string& text) {
    if (std::string problem = eng::JsonDepthProblem(text); !problem.empty())
        throw std::runtime_error("the save is not a document the game reads: " + problem);
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) {  // syntax errors and numbers out of range alike
        throw std::runtime_error(std::string("the save is not valid JSON: ") + e.what());
    }
    return FromJson(std::move(j));
}

namespace {
// Appends a JSON string; plain printable ASCII is copied as it is, anything else goes through
// the JSON library's escaping.
void AppendJsonString(std::string& out, const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            out += Json(s).dump();
            return;
        }
    out += '"';
    out += s;
    out += '"';
}
}  // namespace

std::string FileDataObject::Serialize() const {
    std::string out;
    SerializeTo(out);
    return out;
}

void FileDataObject::SerializeTo(std::string& result) const {
    // Written piece by piece: the same text as ToJson().dump(), without copying every record;
    // each record's value is written straight into the text by one serializer. The text and
    // its serializer are kept between saves.
    struct Writer {
        std::string out;
        nlohmann::detail::serializer<Json> values{nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                                  nlohmann::detail::error_handler_t::strict};
    };
    thread_local Writer w;
    std::string& out = w.out;
    out.clear();
    out += R"({"FileName":)";
    AppendJsonString(out, FileName);
    out += R"(,"DataObjects":[)";
    for (size_t i = 0; i < DataObjects.size(); ++i) {
        const DataObject& d = DataObjects[i];
        if (ContainsNonFinite(d.Value)) throw std::runtime_error("the document holds a non-finite number under '" + d.Key + "'");
        if (i) out += ',';
        out += R"({"Key":)";
        AppendJsonString(out, d.Key);
        out += R"(,"Value":)";
        w.values.dump(d.Value, false, false, 0);
        out += '}';
    }
    out += "]}";
    result.assign(out);
}

bool ContainsNonFinite(const Json& j) {
    // An explicit stack instead of recursion: the document may come from anywhere.
    static std::vector<const Json*> pending;  // kept between calls: saves run often
    pending.assign(1, &j);
    while (!pending.empty()) {
        const Json* v = pending.back();
        pending.pop_back();
        if (v->is_number_float() && !std::isfinite(v->get<double>())) return true;
        if (v->is_structured())
            for (const auto& child : *v) pending.push_back(&child);
    }
    return false;
}

}  // namespace slopeside
