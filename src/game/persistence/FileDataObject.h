#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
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

    const DataObject* Find(std::string_view key) const;
    void Set(std::string_view key, Json value);
    // The value stored under `key`, a new null entry at the end when there is none.
    Json& Slot(std::string_view key);

    // The document's JSON: {"FileName": ..., "DataObjects": [{"Key": ..., "Value": ...}]}.
    Json ToJson() const;
    // Reads a document; throws std::runtime_error naming what is wrong.
    static FileDataObject FromJson(const Json& j);
    static FileDataObject FromJson(Json&& j);
    // Parses the document's JSON text; throws std::runtime_error naming what is wrong.
    static FileDataObject Parse(const std::string& text);
    // The text to store: compact JSON; throws when the document holds a non-finite number.
    std::string Serialize() const;
    // The same text into `out`, over what it held (its room reused): a save made every few
    // seconds then allocates nothing once the text has been this long before.
    void SerializeTo(std::string& out) const;

private:
    // Key to position of the first entry with that key.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    mutable std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> index_;
    mutable size_t indexed_ = 0;  // how many leading entries the index covers
    void SyncIndex() const;
};

// True when the JSON holds a NaN or infinite number anywhere (JSON cannot store them).
bool ContainsNonFinite(const Json& j);

}  // namespace slopeside
