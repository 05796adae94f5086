/*
 * Moves the save document between memory and storage. Start loads it and announces GameDataLoaded;
 * from then on the timer, pause and quit all go through Save, which stores nothing until
 * PostEverythingLoaded has opened CanSave. Save lets listeners refresh the document, then
 * serialises, encodes and writes it. A load that cannot decode the stored text copies that text
 * aside before trying the backup, and the text remembered by Load also serves ReportRestoreFailure
 * later.
 */
#include "game/persistence/SaveController.h"

#include <chrono>
#include <ctime>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "game/foundation/Events.h"
#include "game/persistence/SaveEncoding.h"

namespace slopeside {
namespace fs = std::filesystem;

void SaveController::OnEnable() {
    EventsController::RegisterListener(SceneEvent::PostEverythingLoaded, this, &SaveController::OnPostEverythingLoaded);
}

void SaveController::OnDisable() {
    EventsController::UnregisterListener(SceneEvent::PostEverythingLoaded, this, &SaveController::OnPostEverythingLoaded);
}

void SaveController::Start() { Load(); }

void SaveController::Update() {
    autosaveTimeProcess += eng::Time::deltaTime();
    // The timer restarts from zero whether or not Save stored anything, so a failure is retried an
    // interval later. With a limit of 30, 29.99 plus a frame of 0.02 saves and the extra 0.01 is
    // dropped.
    if (autosaveTimeProcess > autosaveTime) {
        Save(false, true);
        autosaveTimeProcess = 0.0f;
    }
}

void SaveController::OnApplicationPause(bool paused) {
    // Written in the foreground, since a paused game may get no further chance to finish.
    if (paused) Save(false);
}

void SaveController::OnApplicationQuit() { Save(false); }

void SaveController::OnPostEverythingLoaded(const Payload&) {
    // Saving opens once the level has started, so no half-restored state is ever stored.
    CanSave = true;
}

// Built anew for each call, so a change to useSettingsStore or fileExtension takes effect at the
// next access.
SaveStorage SaveController::Storage() const { return SaveStorage(useSettingsStore, fileExtension); }
fs::path SaveController::DirectoryPath() const { return Storage().DirectoryPath(); }
fs::path SaveController::FilePath() const { return Storage().FilePath(); }
// DeleteSavedData spares this folder by comparing the same literal name, so the two must change
// together.
fs::path SaveController::AsideDirectory() const { return DirectoryPath() / "unreadable"; }

std::string SaveController::SerializeDocument(const FileDataObject& doc) { return doc.Serialize(); }

FileDataObject SaveController::ParseDocument(const std::string& text) { return FileDataObject::Parse(text); }

void SaveController::Save(bool skipPrepareData, bool inBackground) {
    if (!CanSave) return;
    try {
        // Has to come before serialising: listeners put their current records into CurrentData
        // here.
        if (!skipPrepareData) EventsController::TriggerEvent(SaveControllerEvent::PrepareSaveData);
        if (!CurrentData) CurrentData.emplace();
        CurrentData->FileName = defaultFileName;
        // Throws on a non-finite number, which is before Write has touched the storage. Both
        // buffers are members so that their room is reused by the next save.
        CurrentData->SerializeTo(text_);
        SaveEncoding::Encode(text_, encoded_);
        Storage().Write(encoded_, inBackground);
    } catch (const std::exception& e) {
        eng::Log::Error("save failed, the stored game is unchanged: {}", e.what());
        return;
    }
    // Reached only when no step threw. After a background save it means the write was handed over,
    // not that the file is already on disk.
    EventsController::TriggerEvent(SaveControllerEvent::GameDataSaved);
}

void SaveController::ForceReplaceCurrentData(FileDataObject newData) {
    CurrentData = std::move(newData);
    // Preparation is skipped because the controllers would otherwise write their present records
    // over the replacement.
    Save(true);
}

void SaveController::Load() {
    saved::Notes() = {};
    keptAsideThisLoad_ = false;
    storedTextAtLoad_.clear();
    storedEncodingAtLoad_.clear();
    try {
        const SaveStorage storage = Storage();
        if (auto stored = storage.Read()) {
            // Remembered before decoding, so the original text is at hand if a controller rejects
            // its record later.
            storedTextAtLoad_ = stored->text;
            storedEncodingAtLoad_ = stored->markedCurrent ? "isAES=1" : "isAES=0";
            try {
                CurrentData = ParseDocument(storage.Decode(*stored));
            } catch (const std::exception& e) {
                // The order matters: LoadBackup clears keptAsideThisLoad_ and replaces the
                // remembered text. If the backup fails as well, the rethrow passes the first
                // error, not the backup's, to the outer handler.
                KeepAside(stored->text, storedEncodingAtLoad_, e.what());
                if (!LoadBackup(storage)) throw;
            }
        }
    } catch (const std::exception& e) {
        eng::Log::Error("the saved game could not be loaded ({}); playing on without it", e.what());
    }
    // Sent after a failed or empty load too, so listeners can count on it to start.
    EventsController::TriggerEvent(SaveControllerEvent::GameDataLoaded);
}

bool SaveController::LoadBackup(const SaveStorage& storage) {
    try {
        const auto bak = storage.ReadBackup();
        if (!bak) return false;
        // Parsed first, so that a failure leaves the remembered text and the flag describing the
        // main save.
        CurrentData = ParseDocument(storage.Decode(*bak));
        storedTextAtLoad_ = bak->text;
        storedEncodingAtLoad_ = bak->markedCurrent ? "isAES=1" : "isAES=0";
        keptAsideThisLoad_ = false;  // a record of the backup that fails to restore is kept aside too
        eng::Log::Error("the saved game is unreadable; its previous version (the backup) was loaded");
        return true;
    } catch (const std::exception& e) {
        eng::Log::Error("the backup of the saved game is unreadable too ({})", e.what());
        return false;
    }
}

void SaveController::ReportRestoreFailure(const std::string& key, const std::string& what) {
    eng::Log::Error("the saved record '{}' could not be restored ({}); its defaults are used", key, what);
    saved::Notes().failed.push_back("'" + key + "': " + what);
    // Every failure is noted, but the copy is made once per load. The text is empty when nothing
    // was stored, and then there is nothing to keep.
    if (!storedTextAtLoad_.empty()) KeepAside(storedTextAtLoad_, storedEncodingAtLoad_, "record '" + key + "': " + what);
}

void SaveController::KeepAside(const std::string& storedText, const std::string& encoding, const std::string& reason) {
    if (keptAsideThisLoad_) return;
    std::error_code ec;
    fs::create_directories(AsideDirectory(), ec);
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    // UTC, with tm_year counted from 1900 and tm_mon from 0: year 131, month 2, day 5 at 07:08:09
    // gives "20310305-070809".
    const std::string stamp = fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", tm.tm_year + 1900, tm.tm_mon + 1,
                                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    fs::path target;
    // Finds a free name so that an earlier copy from the same second is not replaced: no suffix
    // first, then "-1", "-2" and so on.
    for (int n = 0;; ++n) {
        target = AsideDirectory() / fmt::format("save-{}{}.txt", stamp, n ? fmt::format("-{}", n) : "");
        if (!fs::exists(target)) break;
    }
    // The first line records the encoding marker the text was stored with.
    const std::string contents = encoding + "\n" + storedText;
    if (eng::WriteFileAtomic(target, contents, false)) {
        // Set only on success, so after a failed write the next report of this load tries again.
        keptAsideThisLoad_ = true;
        eng::Log::Error("the unreadable save was kept as {} ({})", target.string(), reason);
    } else {
        eng::Log::Error("the unreadable save could not be kept aside ({})", reason);
    }
}

void SaveController::DeleteSavedData() {
    try {
        eng::KeyValueStore& store = eng::KeyValueStore::Main();
        // Clears the whole settings store, not just the save and its marker.
        store.DeleteAll();
        store.Save();
        std::error_code ec;
        fs::path dir = DirectoryPath();
        // Saves kept aside stay: they are the player's and never removed automatically.
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.path().filename() != "unreadable") fs::remove_all(e.path(), ec);
        if (ec) eng::Log::Error("could not delete the save directory {}: {}", dir.string(), ec.message());
    } catch (const std::exception& e) {
        eng::Log::Error("deleting the saved data failed: {}", e.what());
    }
}

}  // namespace slopeside
