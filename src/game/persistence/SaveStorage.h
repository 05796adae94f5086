#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace slopeside {

// Where the encoded save document lives: the value "data" of the key-value settings store (the
// default) or the file save/data<extension> in the data directory. The integer "isAES" of the
// store tells the encoding (1: the current form; 0 or absent: the legacy cipher) in both modes.
class SaveStorage {
public:
    struct Stored {
        std::string text;
        bool markedCurrent = false;
    };

    SaveStorage(bool useSettingsStore, std::string fileExtension);

    // The stored text, or nothing when there is none (or it is empty).
    std::optional<Stored> Read() const;
    // The previous stored text, kept as a backup by the last write (settings.json.bak's value,
    // or the save file's .bak), or nothing.
    std::optional<Stored> ReadBackup() const;
    // Stores the encoded text and marks it as the current form, flushing to disk; throws
    // std::runtime_error when any write fails (what was stored before then stays readable).
    // With `inBackground`, the settings store writes its file on a thread of its own
    // (KeyValueStore::SaveInBackground: a failure is logged at the next save); a save file
    // of its own is always written at once.
    void Write(const std::string& encoded, bool inBackground = false) const;
    // The JSON text of the stored document, decoded by the marker (settings store) or by its
    // content (file); throws when it cannot be decoded.
    std::string Decode(const Stored& stored) const;

    std::filesystem::path DirectoryPath() const;
    std::filesystem::path FilePath() const;
    bool useSettingsStore() const { return useSettingsStore_; }

    static constexpr const char* dataKey = "data";
    static constexpr const char* markerKey = "isAES";

private:
    bool useSettingsStore_;
    std::string fileExtension_;
};

}  // namespace slopeside
