#pragma once
#include <nlohmann/json.hpp>

#include <string>

#include "game/foundation/Events.h"
#include "game/foundation/MonoSingleton.h"
#include "game/foundation/Payload.h"

namespace slopeside {

// The player's three switches, kept in the save and announced on every change.
class SettingsController : public MonoSingleton<SettingsController> {
public:
    using EventType = SettingsControllerEventType;
    static constexpr const char* SaveKey = "optionsControllerData";

    // Links of the settings view, from content/config/links.json.
    std::string storeUrl;
    std::string supportAddress;
    std::string supportSubject;

    struct SettingsControllerSaveData {
        bool SoundsEnabled = true;
        bool NotificationsEnabled = true;
        bool VibrationsEnabled = true;
    };

    bool SoundsEnabled() const { return soundsEnabled_; }
    bool NotificationsEnabled() const { return notificationsEnabled_; }
    bool VibrationsEnabled() const { return vibrationsEnabled_; }
    // Each stores the value and raises its event with it, even when it did not change.
    void SetSoundsEnabled(bool on);
    void SetNotificationsEnabled(bool on);
    void SetVibrationsEnabled(bool on);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnPrepareSaveData(const Payload&);
    bool soundsEnabled_ = true;
    bool notificationsEnabled_ = true;
    bool vibrationsEnabled_ = true;
};

void to_json(nlohmann::ordered_json& j, const SettingsController::SettingsControllerSaveData& d);
void from_json(const nlohmann::ordered_json& j, SettingsController::SettingsControllerSaveData& d);

}  // namespace slopeside
