#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

// The key-value settings store: text, integer and floating-point values by key, kept in
// memory and written to one JSON file by Save (atomically, keeping the previous file as .bak).
// A store file that cannot be read (damaged, too deeply nested, not an object, or holding a
// value that is not text or a number) is copied aside under a new name
// (<file>.unreadable-<UTC time>[-n], never replacing an earlier copy) and the backup is read
// instead; only when neither reads does the store start empty. The backup is then left as it
// is by the next save, so a damaged file never replaces a good backup.
class KeyValueStore {
public:
    explicit KeyValueStore(std::filesystem::path file = {});
    ~KeyValueStore();
    KeyValueStore(KeyValueStore&&) noexcept;
    KeyValueStore& operator=(KeyValueStore&&) noexcept;

    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    // The value as stored, in text: a string as it is, a number printed; nothing when absent.
    std::optional<std::string> GetText(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    int GetInt(const std::string& key, int fallback = 0) const;
    double GetFloat(const std::string& key, double fallback = 0.0) const;
    // Written over the value held before when that was a text too (its room reused).
    void SetString(const std::string& key, std::string_view value);
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, double value);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes the file when anything changed; false (logged) when the write failed.
    bool Save();
    // The same save with the file written by a thread of the store's own, in the same steps
    // (temporary file, flush, rename, flush of the folder), so a crash meanwhile leaves the
    // file before: returns once the text is made, without waiting for the disk. A text still
    // waiting for an earlier write to end is replaced by the newer one. Save, FinishSaving and
    // the store's end wait for the writes first; a failed write is logged at the next save or
    // FinishSaving, and its values then count as unsaved. False when the store refuses to save.
    bool SaveInBackground();
    // Waits until every save handed to the background is written.
    void FinishSaving();
    const std::filesystem::path& file() const { return file_; }
    // Where the store's file was read from: the file, its backup, or nothing (started empty).
    const std::filesystem::path& readFrom() const { return readFrom_; }
    // The copies of unreadable files this store made while opening.
    const std::vector<std::filesystem::path>& keptAside() const { return keptAside_; }

    // The process's store, in the data directory as settings.json (opened on first use).
    static KeyValueStore& Main();
    // Forgets the process's store, so the next Main() opens the current data directory's.
    static void ResetMain();

private:
    using Value = std::variant<std::string, int64_t, double>;
    void Load();
    bool Write(bool inBackground);
    // Logs what went wrong in background writes (waiting for them first with `wait`); once none
    // is under way and the last failed, the values count as unsaved again.
    void TakeWriteResults(bool wait);
    // Reads one store file into `out`; the reason it cannot be read otherwise.
    std::optional<std::string> ReadFile(const std::filesystem::path& path, std::map<std::string, Value>& out) const;
    void KeepAside(const std::filesystem::path& path, const std::string& reason);
    std::filesystem::path file_;
    std::filesystem::path readFrom_;
    std::vector<std::filesystem::path> keptAside_;
    bool keepBackupOnSave_ = true;  // false while the file on disk is a damaged one
    bool refuseSave_ = false;       // the file exists but could not be opened: never replaced
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    // What Save writes from, kept between saves so that saving again allocates nothing.
    struct SaveBuffers;
    std::unique_ptr<SaveBuffers> buffers_;
};

}  // namespace eng
