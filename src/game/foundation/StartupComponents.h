#pragma once
#include "game/foundation/DataAssets.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// The loading view: after the save document was loaded it animates its progress bar through
// three timed steps and then asks for the setup scene.
class UILoadingSceneView : public eng::Component {
public:
    float progress = 0.0f;  // the progress bar's value, 0 to 1

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGameDataLoaded(const Payload&);
    eng::Routine LoadingRoutine();
};

// Loads the setup scene when the loading view asks for it.
class SetupSceneLoader : public eng::Component {
public:
    const StringVariableData* sceneToLoad = nullptr;
    template <class V> void Reflect(V& v) { v("sceneToLoad", sceneToLoad); }
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnRequestLoadSetupScene(const Payload&);
};

// Unloads the loading scene once the level scene has loaded. `alsoUnload` names further
// loading screens (the reload scene) that are unloaded too when they are loaded, so a second
// game reload never finds an old loading screen still running.
class LoadingSceneUnloader : public eng::Component {
public:
    const StringVariableData* sceneToUnload = nullptr;
    std::vector<const StringVariableData*> alsoUnload;
    template <class V> void Reflect(V& v) {
        v("sceneToUnload", sceneToUnload);
        v("alsoUnload", alsoUnload);
    }
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLevelSceneLoaded(const Payload&);
};

}  // namespace slopeside
