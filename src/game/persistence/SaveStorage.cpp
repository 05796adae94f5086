#include "game/persistence/SaveStorage.h"

#include <stdexcept>

#include "engine/storage/AtomicFile.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "game/persistence/SaveEncoding.h"

namespace slopeside {
namespace fs = std::filesystem;

SaveStorage::SaveStorage(bool useSettingsStore, std::string fileExtension)
    : useSettingsStore_(useSettingsStore), fileExtension_(std::move(fileExtension)) {}

fs::path SaveStorage::DirectoryPath() const { return eng::DataDirectory::Get() / "save"; }
fs::path SaveStorage::FilePath() const { return DirectoryPath() / (std::string(dataKey) + fileExtension_); }

std::optional<SaveStorage::Stored> SaveStorage::Read() const {
    eng::KeyValueStore& store = eng::KeyValueStore::Main();
    Stored s;
    s.markedCurrent = store.GetInt(markerKey, 0) == 1;
    if (useSettingsStore_) {
        // A value of the wrong type is read as its text, so that it fails to decode and is kept
        // aside like any unreadable save instead of being taken for no save at all.
        s.text = store.GetText(dataKey).value_or("");
    } else {
        std::error_code ec;
        fs::create_directories(DirectoryPath(), ec);
        if (auto t = eng::ReadWholeFile(FilePath())) s.text = *t;
    }
    if (s.text.empty()) return std::nullopt;
    return s;
}

std::optional<SaveStorage::Stored> SaveStorage::ReadBackup() const {
    Stored s;
    std::error_code ec;
    if (useSettingsStore_) {
        eng::KeyValueStore::Main().FinishSaving();  // the backup a save in the background may be replacing
        const fs::path bak = eng::KeyValueStore::Main().file().string() + ".bak";
        if (!fs::exists(bak, ec)) return std::nullopt;
        const eng::KeyValueStore backup(bak);  // read only: never saved
        s.markedCurrent = backup.GetInt(markerKey, 0) == 1;
        s.text = backup.GetText(dataKey).value_or("");
    } else {
        s.markedCurrent = eng::KeyValueStore::Main().GetInt(markerKey, 0) == 1;
        if (auto t = eng::ReadWholeFile(FilePath().string() + ".bak")) s.text = *t;
    }
    if (s.text.empty()) return std::nullopt;
    return s;
}

void SaveStorage::Write(const std::string& encoded, bool inBackground) const {
    eng::KeyValueStore& store = eng::KeyValueStore::Main();
    if (useSettingsStore_) {
        store.SetString(dataKey, encoded);
    } else {
        std::error_code ec;
        fs::create_directories(DirectoryPath(), ec);
        if (!eng::WriteFileAtomic(FilePath(), encoded, true)) throw std::runtime_error("the save file could not be written");
    }
    store.SetInt(markerKey, 1);
    const bool saved = inBackground && useSettingsStore_ ? store.SaveInBackground() : store.Save();
    if (!saved) throw std::runtime_error("the settings store could not be written");
}

std::string SaveStorage::Decode(const Stored& stored) const {
    // The settings store trusts its marker; a save file is recognised from its content when
    // the marker is absent or wrong (current form first).
    return useSettingsStore_ ? SaveEncoding::Decode(stored.text, stored.markedCurrent) : SaveEncoding::DecodeAny(stored.text);
}

}  // namespace slopeside
