#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace slopeside {

using Json = nlohmann::ordered_json;

// One entry of the save document: a key and the JSON of the stored value.
struct DataObject {
    std::string Key;
    Json Value;
};

// The save document: every controller's record under its key, in insertion order.
struct FileDataObject {
    static constexpr const char* defaultFileName = "data";
    std::string FileName = defaultFileName;
    std::vector<DataObject> DataObjects;

    const DataObject* Find(const std::string& key) const;
    void Set(const std::string& key, Json value);
    // The value stored under `key`, a new null entry at the end when there is none.
    Json& Slot(const std::string& key);

    // The document's JSON: {"FileName": ..., "DataObjects": [{"Key": ..., "Value": ...}]}.
    Json ToJson() const;
    // Reads a document; throws std::runtime_error naming what is wrong.
    static FileDataObject FromJson(const Json& j);
    static FileDataObject FromJson(Json&& j);
    // Parses the document's JSON text; throws std::runtime_error naming what is wrong.
    static FileDataObject Parse(const std::string& text);
    // The text to store: compact JSON; throws when the document holds a non-finite number.
    std::string Serialize() const;

private:
    // Key to position of the first entry with that key.
    mutable std::unordered_map<std::string, size_t> index_;
    mutable size_t indexed_ = 0;  // how many leading entries the index covers
    void SyncIndex() const;
};

// True when the JSON holds a NaN or infinite number anywhere (JSON cannot store them).
bool ContainsNonFinite(const Json& j);

}  // namespace slopeside
