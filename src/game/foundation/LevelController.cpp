/*
 * Keeps track of the current level and has its scene loaded. Start chooses the first level, lets a
 * saved record replace it, then asks SceneController for the matching scene; once SceneLoadedAsync
 * brings that scene's name, LevelSceneLoaded is raised. The level pointer is the source, and the
 * index is derived from it.
 */
#include "game/foundation/LevelController.h"

#include "game/persistence/SavedValues.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/foundation/Events.h"
#include "game/foundation/SceneController.h"
#include "game/persistence/SaveController.h"

namespace slopeside {

void LevelController::OnEnable() {
    EventsController::RegisterListener(SaveControllerEvent::PrepareSaveData, this, &LevelController::OnPrepareSaveData);
    EventsController::RegisterListener(SceneControllerEvent::SceneLoadedAsync, this, &LevelController::OnSceneLoadedAsync);
}

void LevelController::OnDisable() {
    EventsController::UnregisterListener(SaveControllerEvent::PrepareSaveData, this, &LevelController::OnPrepareSaveData);
    EventsController::UnregisterListener(SceneControllerEvent::SceneLoadedAsync, this, &LevelController::OnSceneLoadedAsync);
}

void LevelController::Start() {
    CurrentLevelData = GetLevelDataByIndex(0);
    SaveController* save = SaveController::Instance();
    try {
        LevelControllerSaveData record;
        if (save && save->TryGetData(SaveKey, record)) record.RestoreMemento(*this);
    } catch (const std::exception& e) {
        // A failed restore does not stop the start: the first level is chosen again and loading
        // goes on below.
        CurrentLevelData = GetLevelDataByIndex(0);
        if (save) save->ReportRestoreFailure(SaveKey, e.what());
    }
    // Has to follow the restore, which sets only the pointer; GetLevelProfitMultiplier relies on
    // this index.
    CurrentLevelDataIndex = GetIndexOfLevelData(CurrentLevelData);
    SceneController* scenes = SceneController::Instance();
    if (!scenes) {
        eng::Log::Dev("LevelController: no scene controller; the level scene is not loaded");
        return;
    }
    scenes->LoadAsyncSceneAdditive(GetSceneNameByLevelData(CurrentLevelData));
}

int LevelController::TotalLevelsCount() const {
    return levelDataCollection ? static_cast<int>(levelDataCollection->levelsData.size()) : 0;
}

std::string LevelController::GetSceneNameByLevelData(const LevelData* level) const {
    // The max keeps the upper bound from falling below 0, as std::clamp needs. With 8 scenes in
    // the build the limit is 5: index 2 gives Level_3, index 6 is held at Level_5, and an unlisted
    // level (-1) gives Level_0.
    const int maxIndex = std::max(0, world().sceneCountInBuildSettings() - 3);
    const int n = std::clamp(GetIndexOfLevelData(level) + 1, 0, maxIndex);
    return "Level_" + std::to_string(n);
}

int LevelController::GetIndexOfLevelData(const LevelData* level) const {
    if (!levelDataCollection || !level) return -1;
    const auto& list = levelDataCollection->levelsData;
    auto it = std::find(list.begin(), list.end(), level);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

const LevelData* LevelController::GetLevelDataByIndex(int index) const {
    if (!levelDataCollection || index < 0 || index >= TotalLevelsCount()) return nullptr;
    return levelDataCollection->levelsData[static_cast<size_t>(index)];
}

const LevelData* LevelController::GetNextLevelData() const {
    // Null after the last level. With no current level the lookup gives -1, so the next one is the
    // first.
    return GetLevelDataByIndex(GetIndexOfLevelData(CurrentLevelData) + 1);
}

double LevelController::GetLevelProfitMultiplier() const {
    double m = 1.0;
    // The current level is included: at index 2, multipliers of 1, 2 and 3 give 6. At index -1 the
    // loop does not run and the result is 1.
    for (int i = 0; i <= CurrentLevelDataIndex; ++i)
        if (const LevelData* l = GetLevelDataByIndex(i)) m *= l->GetRemoteProfitBonusMultiplier();
    return m;
}

void LevelController::OnPrepareSaveData(const Payload&) {
    LevelControllerSaveData record;
    record.CreateMemento(*this);
    if (SaveController* save = SaveController::Instance()) save->SetData(SaveKey, record);
}

void LevelController::OnSceneLoadedAsync(const Payload& p) {
    const std::string* name = p.TryGet<std::string>();
    // Ignores a payload that is not a string and the loading of any scene but the current level's.
    if (!name || !CurrentLevelData || *name != GetSceneNameByLevelData(CurrentLevelData)) return;
    EventsController::TriggerEvent(LevelControllerEvent::LevelSceneLoaded);
}

void LevelController::LevelControllerSaveData::CreateMemento(const LevelController& c) {
    CurrentLevelDataIndex = c.GetIndexOfLevelData(c.CurrentLevelData);
}

void LevelController::LevelControllerSaveData::RestoreMemento(LevelController& c) const {
    // An index outside the list is damaged data: playing on in a scene that does not exist
    // would stop the game for good, so it is refused (the caller keeps the first resort and
    // the stored document is kept aside).
    const LevelData* level = c.GetLevelDataByIndex(CurrentLevelDataIndex);
    // Thrown before the assignment, so the level chosen earlier stays; Start catches it.
    if (!level) throw std::runtime_error("resort index " + std::to_string(CurrentLevelDataIndex) + " is not in the resort list");
    c.CurrentLevelData = level;
}

void to_json(nlohmann::ordered_json& j, const LevelController::LevelControllerSaveData& d) {
    saved::RecordWriter{j}("CurrentLevelDataIndex", d.CurrentLevelDataIndex);
}

void from_json(const nlohmann::ordered_json& j, LevelController::LevelControllerSaveData& d) {
    // at() throws when the key is missing, so no default index stands in for a damaged record.
    d.CurrentLevelDataIndex = saved::AsInt(j.at("CurrentLevelDataIndex"), "CurrentLevelDataIndex");
}

}  // namespace slopeside
