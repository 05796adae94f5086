#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace eng {

// The key-value settings store: text, integer and floating-point values by key, kept in
// memory and written to one JSON file by Save (atomically, keeping the previous file as .bak).
// A store file that cannot be read is copied aside and the store starts empty.
class KeyValueStore {
public:
    explicit KeyValueStore(std::filesystem::path file = {});

    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    int GetInt(const std::string& key, int fallback = 0) const;
    double GetFloat(const std::string& key, double fallback = 0.0) const;
    void SetString(const std::string& key, std::string value);
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, double value);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes the file when anything changed; false (logged) when the write failed.
    bool Save();
    const std::filesystem::path& file() const { return file_; }

    // The process's store, in the data directory as settings.json (opened on first use).
    static KeyValueStore& Main();
    // Forgets the process's store, so the next Main() opens the current data directory's.
    static void ResetMain();

private:
    using Value = std::variant<std::string, int64_t, double>;
    void Load();
    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
};

}  // namespace eng
