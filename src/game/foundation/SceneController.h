#pragma once
#include <functional>
#include <string>

#include "game/foundation/DataAssets.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// The scene service: additive background loads and unloads, and the full game reload. Every
// scene that finishes loading becomes the active scene and is announced with
// SceneControllerEvent.SceneLoadedAsync. Lives in the process-lifetime set so that a reload
// does not stop its routines.
class SceneController : public MonoSingleton<SceneController> {
public:
    const StringVariableData* reloadSceneNameData = nullptr;
    std::string LastLoadedSceneName;

    template <class V> void Reflect(V& v) { v("reloadSceneNameData", reloadSceneNameData); }

    void OnEnable() override;
    void OnDisable() override;

    void LoadAsyncSceneAdditive(const std::string& sceneName);
    void UnloadSceneAsync(const std::string& sceneName, std::function<void()> onUnloaded = nullptr);
    void UnloadAsyncLastLoadedScene(std::function<void()> onUnloaded = nullptr);
    void ReloadGame();
    // True from the start of a game reload until the reloaded save was loaded.
    bool IsReloading() const { return reloading_; }

private:
    eng::Routine LoadRoutine(std::string sceneName);
    eng::Routine UnloadRoutine(std::string sceneName, std::function<void()> onUnloaded);
    eng::Routine ReloadRoutine();

    int sceneLoadedListener_ = 0;
    bool reloading_ = false;
};

}  // namespace slopeside
