/*
 * Holds the player's switches and the configured links, and ties them to the save. Waking reads
 * the links; starting restores the saved record through the public setters, so listeners hear
 * restored values just as they hear a click, and then announces that the settings are loaded. When
 * a save is being prepared, the current switches are written back under the same key.
 */
#include "game/services/SettingsController.h"

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/Url.h"
#include "game/foundation/EventsController.h"
#include "game/persistence/SaveController.h"

namespace slopeside {

void SettingsController::Awake() {
    // The links are configuration: a missing or broken file leaves the buttons doing nothing.
    const eng::Content* content = eng::Content::Current();
    if (!content) return;
    try {
        const eng::Json links = content->ReadConfig("links");
        // Reading by key with a default throws on JSON that is not an object, so any other shape
        // is left alone here. A key holding something other than a string still throws and ends in
        // the catch, with the fields read before it keeping their values.
        if (!links.is_object()) return;
        storeUrl = links.value("storeUrl", "");
        supportAddress = links.value("supportAddress", "");
        supportSubject = links.value("supportSubject", "");
        // This check only reports; the value stays as configured.
        for (const std::string* u : {&storeUrl})
            if (!u->empty() && !eng::Url::IsOpenable(*u)) eng::Log::Error("config/links.json: storeUrl '{}' is not a web link", *u);
    } catch (const std::exception& e) {
        eng::Log::Error("config/links.json: {}", e.what());
    }
}

void SettingsController::OnEnable() {
    EventsController::RegisterListener(SaveControllerEvent::PrepareSaveData, this, &SettingsController::OnPrepareSaveData);
}

void SettingsController::OnDisable() {
    EventsController::UnregisterListener(SaveControllerEvent::PrepareSaveData, this, &SettingsController::OnPrepareSaveData);
}

// The record is read in full before the first setter runs. With no saved record the switches keep
// their defaults, all on. A failure is reported to the save controller under this key and does not
// stop the start.
void SettingsController::Start() {
    if (SaveController* save = SaveController::Instance()) {
        try {
            SettingsControllerSaveData record;
            if (save->TryGetData(SaveKey, record)) {
                SetSoundsEnabled(record.SoundsEnabled);
                SetNotificationsEnabled(record.NotificationsEnabled);
                SetVibrationsEnabled(record.VibrationsEnabled);
            }
        } catch (const std::exception& e) {
            save->ReportRestoreFailure(SaveKey, e.what());
        }
    }
    // Raised whether or not anything was restored, so listeners can rely on it to apply the
    // defaults too.
    EventsController::TriggerEvent(EventType::SettingsLoaded);
}

void SettingsController::SetSoundsEnabled(bool on) {
    soundsEnabled_ = on;
    EventsController::TriggerEvent(EventType::SoundsStateChanged, on);
}
void SettingsController::SetNotificationsEnabled(bool on) {
    notificationsEnabled_ = on;
    EventsController::TriggerEvent(EventType::NotificationsStateChanged, on);
}
void SettingsController::SetVibrationsEnabled(bool on) {
    vibrationsEnabled_ = on;
    EventsController::TriggerEvent(EventType::VibrationsStateChanged, on);
}

// The initializer follows the field order of the record: sounds, notifications, vibrations. All
// three are bool, so a swapped pair would still compile.
void SettingsController::OnPrepareSaveData(const Payload&) {
    if (SaveController* save = SaveController::Instance())
        save->SetData(SaveKey, SettingsControllerSaveData{soundsEnabled_, notificationsEnabled_, vibrationsEnabled_});
}

// These key names are the saved format and must match those in from_json; a renamed key would read
// back as its default, true.
void to_json(nlohmann::ordered_json& j, const SettingsController::SettingsControllerSaveData& d) {
    saved::RecordWriter{j}("SoundsEnabled", d.SoundsEnabled)("NotificationsEnabled", d.NotificationsEnabled)(
        "VibrationsEnabled", d.VibrationsEnabled);
}

// Fills a local record first, so a value of the wrong type throws before the caller's record is
// touched. A missing key counts as on.
void from_json(const nlohmann::ordered_json& j, SettingsController::SettingsControllerSaveData& d) {
    SettingsController::SettingsControllerSaveData out;
    out.SoundsEnabled = j.value("SoundsEnabled", true);
    out.NotificationsEnabled = j.value("NotificationsEnabled", true);
    out.VibrationsEnabled = j.value("VibrationsEnabled", true);
    d = out;
}

}  // namespace slopeside
