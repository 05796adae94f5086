/*
 * Runs scene loads, unloads and the game reload as routines that wait frame by frame for the
 * engine's operations. One world listener handles finished loads, whichever routine asked for
 * them, by activating the scene and raising the event. A reload closes saving, brings in the
 * reload scene, clears out the other scenes and finally has the save loaded again.
 */
#include "game/foundation/SceneController.h"

#include "engine/core/Log.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/persistence/SaveController.h"

namespace slopeside {

void SceneController::OnEnable() {
    sceneLoadedListener_ = world().AddSceneLoadedListener([this](eng::Scene& scene) {
        // The scene is made active before the event, so listeners already find it as the active
        // one.
        world().SetActiveScene(scene);
        EventsController::TriggerEvent(SceneControllerEvent::SceneLoadedAsync, scene.name());
    });
}

void SceneController::OnDisable() {
    if (sceneLoadedListener_) world().RemoveSceneLoadedListener(sceneLoadedListener_);
    sceneLoadedListener_ = 0;
}

void SceneController::LoadAsyncSceneAdditive(const std::string& sceneName) { StartRoutine(LoadRoutine(sceneName)); }

void SceneController::UnloadSceneAsync(const std::string& sceneName, std::function<void()> onUnloaded) {
    StartRoutine(UnloadRoutine(sceneName, std::move(onUnloaded)));
}

void SceneController::UnloadAsyncLastLoadedScene(std::function<void()> onUnloaded) {
    UnloadSceneAsync(LastLoadedSceneName, std::move(onUnloaded));
}

void SceneController::ReloadGame() { StartRoutine(ReloadRoutine()); }

// The name is taken by value because the routine lives on across frames, after the caller's string
// may be gone.
eng::Routine SceneController::LoadRoutine(std::string sceneName) {
    // Recorded when the load begins, so UnloadAsyncLastLoadedScene refers to the latest requested
    // scene even if it is still loading.
    LastLoadedSceneName = sceneName;
    eng::AsyncOp op = world().LoadSceneAsync(sceneName);
    while (!op->isDone) co_await eng::NextFrame();
}

eng::Routine SceneController::UnloadRoutine(std::string sceneName, std::function<void()> onUnloaded) {
    eng::AsyncOp op = world().UnloadSceneAsync(sceneName);
    while (!op->isDone) co_await eng::NextFrame();
    // The callback runs before the event, so its effects are in place when listeners hear of the
    // unload.
    if (onUnloaded) onUnloaded();
    EventsController::TriggerEvent(SceneControllerEvent::SceneUnloadedAsync);
}

eng::Routine SceneController::ReloadRoutine() {
    // Checked before anything is changed: without a scene name the running game keeps its scenes
    // and may still save.
    if (!reloadSceneNameData) {
        eng::Log::Dev("SceneController: no reload scene set; the game cannot reload");
        co_return;
    }
    reloading_ = true;
    // Nothing may be stored until the reloaded level has started.
    if (SaveController* save = SaveController::Instance()) save->CanSave = false;
    const std::string reloadScene = reloadSceneNameData->value;
    // The reload scene is loaded first, so a scene remains when the others are taken away.
    co_await LoadRoutine(reloadScene);

    eng::World& w = world();
    // Names are collected first and looked up again below, so the later steps do not walk the
    // world's scene list while changing it.
    std::vector<std::string> others;
    for (const auto& s : w.loadedScenes())
        if (s->name() != reloadScene) others.push_back(s->name());
    for (const auto& name : others)
        if (eng::Scene* s = w.GetSceneByName(name))
            for (const auto& root : s->rootObjects()) w.Destroy(*root);
    std::vector<eng::AsyncOp> unloads;
    for (const auto& name : others) unloads.push_back(w.UnloadSceneAsync(name));
    eng::AsyncOp release = w.UnloadUnusedAssets();
    while (!release->isDone) co_await eng::NextFrame();
    co_await eng::WaitForSeconds(1.0);
    // Cleared before Load is called, so code that runs during Load sees IsReloading() as false.
    reloading_ = false;
    if (SaveController* save = SaveController::Instance()) save->Load();
    else eng::Log::Error("game reload: no save controller to load the save with");
}

}  // namespace slopeside
