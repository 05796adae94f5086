#pragma once
#include <filesystem>
#include <limits>
#include <type_traits>
#include <optional>
#include <string>

#include "game/foundation/EventsController.h"
#include "game/foundation/MonoSingleton.h"
#include "game/persistence/FileDataObject.h"
#include "game/persistence/SaveStorage.h"
#include "game/persistence/SavedValues.h"

namespace slopeside {

// Holds the save document and stores it: every 30 s, on pause and quit, and around a resort
// change. Controllers put their records in on PrepareSaveData and take them out when they
// restore. Nothing is stored before the level has started (the save gate), nothing unreadable
// is ever overwritten, and a failed save leaves storage as it was.
class SaveController : public MonoSingleton<SaveController> {
public:
    static constexpr const char* defaultFileName = "data";
    static constexpr const char* oldSaveKey = "isAES";

    float autosaveTime = 30.0f;
    bool useSettingsStore = true;
    std::string fileExtension = ".json";
    bool CanSave = false;
    float autosaveTimeProcess = 0.0f;
    std::optional<FileDataObject> CurrentData;

    template <class V> void Reflect(V& v) {
        v("autosaveTime", autosaveTime);
        v("useSettingsStore", useSettingsStore);
        v("fileExtension", fileExtension);
    }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Written over the value stored under `key` (the records write their fields in place, see
    // saved::RecordWriter), so saving the same records again allocates next to nothing.
    template <class T> void SetData(std::string_view key, const T& value) {
        if (!CurrentData) CurrentData.emplace();
        Json& slot = CurrentData->Slot(key);
        if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, Json>) slot = value;
        else if constexpr (std::is_same_v<T, std::string>) {
            // Over the text stored before, in its room: autosaves store the same fields again.
            if (slot.is_string()) slot.get_ref<std::string&>().assign(value);
            else slot = value;
        } else Json::json_serializer<T, void>::to_json(slot, value);
    }
    // A fresh copy of the stored value; false when there is no document, no such key or a
    // null value. A value that does not convert throws to the restoring controller.
    template <class T> bool TryGetData(const std::string& key, T& value) const {
        if (!CurrentData) return false;
        const DataObject* d = CurrentData->Find(key);
        if (!d || d->Value.is_null()) return false;
        if constexpr (std::is_same_v<T, int>) value = saved::AsInt(d->Value, key);
        else if constexpr (std::is_floating_point_v<T>)
            value = static_cast<T>(saved::Clamp(saved::AsNumber(d->Value, key), -double(std::numeric_limits<T>::max()),
                                                double(std::numeric_limits<T>::max()), key));
        else value = d->Value.template get<T>();
        return true;
    }

    // Saves at once (the file is on disk when it returns); autosaves write the settings store
    // in the background, so the game does not wait for the disk.
    void Save(bool skipPrepareData, bool inBackground = false);
    void ForceSave() { Save(false); }
    void ForceReplaceCurrentData(FileDataObject newData);
    void Load();
    void DeleteSavedData();
    std::filesystem::path DirectoryPath() const;
    std::filesystem::path FilePath() const;
    SaveStorage Storage() const;

    // A controller could not restore its record: the stored document is copied aside (once per
    // load) so the next save cannot destroy what the player had.
    void ReportRestoreFailure(const std::string& key, const std::string& what);
    // Where unreadable saves are kept.
    std::filesystem::path AsideDirectory() const;

    // The document as it would be stored (JSON text, before encoding).
    static std::string SerializeDocument(const FileDataObject& doc);
    static FileDataObject ParseDocument(const std::string& text);

private:
    void OnPostEverythingLoaded(const Payload&);
    // Reads the backup of the stored document after the document itself failed; true when it read.
    bool LoadBackup(const SaveStorage& storage);
    void KeepAside(const std::string& storedText, const std::string& encoding, const std::string& reason);
    std::string storedTextAtLoad_;
    std::string storedEncodingAtLoad_;
    // The document's text and its stored form, kept between saves.
    std::string text_;
    std::string encoded_;
    bool keptAsideThisLoad_ = false;
};

}  // namespace slopeside
