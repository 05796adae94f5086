/*
 * Links the startup scenes through events, so that the three components never call each other.
 * Loaded game data starts the progress animation, whose end requests the setup scene; the loader
 * passes that request to the scene controller. When the level scene is announced, the unloader
 * removes the loading screens. Each component listens only while it is enabled.
 */
#include "game/foundation/StartupComponents.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/foundation/Events.h"
#include "game/foundation/SceneController.h"

namespace slopeside {

void UILoadingSceneView::OnEnable() {
    EventsController::RegisterListener(SaveControllerEvent::GameDataLoaded, this, &UILoadingSceneView::OnGameDataLoaded);
}
void UILoadingSceneView::OnDisable() {
    EventsController::UnregisterListener(SaveControllerEvent::GameDataLoaded, this, &UILoadingSceneView::OnGameDataLoaded);
}
// Each announcement starts its own run of the animation, and so its own request for the setup
// scene.
void UILoadingSceneView::OnGameDataLoaded(const Payload&) { StartRoutine(LoadingRoutine()); }

// The bar is paced by time and measures no real work: three waits of 0.5 seconds put the request
// 1.5 seconds after the data was loaded.
eng::Routine UILoadingSceneView::LoadingRoutine() {
    progress = 0.15f;
    co_await eng::WaitForSeconds(0.5);
    // The random ranges do not overlap: 0.15, then 0.4 to 0.6, then 0.85 to 0.95. The bar
    // therefore never moves backwards within a run.
    progress = eng::Random::Range(0.4f, 0.6f);
    co_await eng::WaitForSeconds(0.5);
    progress = eng::Random::Range(0.85f, 0.95f);
    co_await eng::WaitForSeconds(0.5);
    EventsController::TriggerEvent(UILoadingSceneViewEvent::RequestLoadSetupScene);
}

void SetupSceneLoader::OnEnable() {
    EventsController::RegisterListener(UILoadingSceneViewEvent::RequestLoadSetupScene, this,
                                       &SetupSceneLoader::OnRequestLoadSetupScene);
}
void SetupSceneLoader::OnDisable() {
    EventsController::UnregisterListener(UILoadingSceneViewEvent::RequestLoadSetupScene, this,
                                         &SetupSceneLoader::OnRequestLoadSetupScene);
}
void SetupSceneLoader::OnRequestLoadSetupScene(const Payload&) {
    SceneController* scenes = SceneController::Instance();
    // Without a controller or a scene name the startup stops at this point, with only the log line
    // to tell why.
    if (!scenes || !sceneToLoad) {
        eng::Log::Dev("SetupSceneLoader: no scene controller or no scene to load");
        return;
    }
    scenes->LoadAsyncSceneAdditive(sceneToLoad->value);
}

void LoadingSceneUnloader::OnEnable() {
    EventsController::RegisterListener(LevelControllerEvent::LevelSceneLoaded, this, &LoadingSceneUnloader::OnLevelSceneLoaded);
}
void LoadingSceneUnloader::OnDisable() {
    EventsController::UnregisterListener(LevelControllerEvent::LevelSceneLoaded, this, &LoadingSceneUnloader::OnLevelSceneLoaded);
}
void LoadingSceneUnloader::OnLevelSceneLoaded(const Payload&) {
    SceneController* scenes = SceneController::Instance();
    if (!scenes) {
        eng::Log::Dev("LoadingSceneUnloader: no scene controller");
        return;
    }
    // Only scenes that are loaded now are unloaded, so the same setup serves a first start, where
    // the reload scene was never loaded, and a game reload.
    if (sceneToUnload && world().GetSceneByName(sceneToUnload->value)) scenes->UnloadSceneAsync(sceneToUnload->value);
    for (const StringVariableData* extra : alsoUnload)
        if (extra && world().GetSceneByName(extra->value)) scenes->UnloadSceneAsync(extra->value);
}

}  // namespace slopeside
