#pragma once
#include <nlohmann/json.hpp>

#include <string>

#include "game/foundation/EventsController.h"
#include "game/foundation/LevelData.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// Owns the current resort: restores it at start, loads its level scene and announces it.
class LevelController : public MonoSingleton<LevelController> {
public:
    const LevelDataCollection* levelDataCollection = nullptr;
    const LevelData* CurrentLevelData = nullptr;
    int CurrentLevelDataIndex = -1;
    bool saveAfterSceneLoaded = false;

    struct LevelControllerSaveData {
        int CurrentLevelDataIndex = 0;
        void CreateMemento(const LevelController& c);
        void RestoreMemento(LevelController& c) const;
    };
    static constexpr const char* SaveKey = "levelController";

    template <class V> void Reflect(V& v) { v("levelDataCollection", levelDataCollection); }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    int TotalLevelsCount() const;
    // "Level_{n}" with n = index + 1 clamped to [0, scenes in the build - 3].
    std::string GetSceneNameByLevelData(const LevelData* level) const;
    int GetIndexOfLevelData(const LevelData* level) const;
    const LevelData* GetLevelDataByIndex(int index) const;
    const LevelData* GetNextLevelData() const;
    // Product of the profit bonuses of every resort up to and including the current one.
    double GetLevelProfitMultiplier() const;

private:
    void OnPrepareSaveData(const Payload&);
    void OnSceneLoadedAsync(const Payload& p);
};

void to_json(nlohmann::ordered_json& j, const LevelController::LevelControllerSaveData& d);
void from_json(const nlohmann::ordered_json& j, LevelController::LevelControllerSaveData& d);

}  // namespace slopeside
