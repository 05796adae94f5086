#include "game/persistence/FileDataObject.h"

#include <cmath>
#include <stdexcept>

namespace slopeside {

const DataObject* FileDataObject::Find(const std::string& key) const {
    for (const auto& d : DataObjects)
        if (d.Key == key) return &d;
    return nullptr;
}

void FileDataObject::Set(const std::string& key, Json value) {
    for (auto& d : DataObjects)
        if (d.Key == key) {
            d.Value = std::move(value);
            return;
        }
    DataObjects.push_back(DataObject{key, std::move(value)});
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
    if (entries == j.end() || entries->is_null()) return doc;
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
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) {  // syntax errors and numbers out of range alike
        throw std::runtime_error(std::string("the save is not valid JSON: ") + e.what());
    }
    return FromJson(std::move(j));
}

std::string FileDataObject::Serialize() const {
    // Written piece by piece: the same text as ToJson().dump(), without copying every record.
    std::string out = R"({"FileName":)";
    out += Json(FileName).dump();
    out += R"(,"DataObjects":[)";
    for (size_t i = 0; i < DataObjects.size(); ++i) {
        const DataObject& d = DataObjects[i];
        if (ContainsNonFinite(d.Value)) throw std::runtime_error("the document holds a non-finite number under '" + d.Key + "'");
        if (i) out += ',';
        out += R"({"Key":)";
        out += Json(d.Key).dump();
        out += R"(,"Value":)";
        out += d.Value.dump();
        out += '}';
    }
    out += "]}";
    return out;
}

bool ContainsNonFinite(const Json& j) {
    switch (j.type()) {
        case Json::value_t::number_float: return !std::isfinite(j.get<double>());
        case Json::value_t::array:
        case Json::value_t::object:
            for (const auto& v : j)
                if (ContainsNonFinite(v)) return true;
            return false;
        default: return false;
    }
}

}  // namespace slopeside
