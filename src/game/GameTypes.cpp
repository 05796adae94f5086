#include "game/GameTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/foundation/ApplicationSetupController.h"
#include "game/foundation/DataAssets.h"
#include "game/foundation/EverythingLoadedEventTrigger.h"
#include "game/foundation/GameController.h"
#include "game/foundation/KeepAcrossScenes.h"
#include "game/foundation/LevelController.h"
#include "game/foundation/PoolController.h"
#include "game/foundation/SceneController.h"
#include "game/foundation/StartupComponents.h"
#include "game/foundation/TimeController.h"
#include "game/persistence/SaveController.h"

namespace slopeside {

void RegisterGameTypes(eng::TypeRegistry& r) {
    // The engine's own components that content may use.
    eng::RegisterPhysicsTypes(r);
    eng::RegisterAnimTypes(r);
    eng::RegisterNavTypes(r);

    r.RegisterAsset<StringVariableData>("StringVariableData");
    r.RegisterAsset<LevelData>("LevelData");
    r.RegisterAsset<LevelDataCollection>("LevelDataCollection");

    r.RegisterComponent<ApplicationSetupController>("ApplicationSetupController");
    r.RegisterComponent<KeepAcrossScenes>("KeepAcrossScenes");
    r.RegisterComponent<DisableOnLoad>("DisableOnLoad");
    r.RegisterComponent<SaveController>("SaveController");
    r.RegisterComponent<SceneController>("SceneController");
    r.RegisterComponent<UILoadingSceneView>("UILoadingSceneView");
    r.RegisterComponent<SetupSceneLoader>("SetupSceneLoader");
    r.RegisterComponent<LoadingSceneUnloader>("LoadingSceneUnloader");
    r.RegisterComponent<PoolController>("PoolController");
    r.RegisterComponent<GameController>("GameController");
    r.RegisterComponent<LevelController>("LevelController");
    r.RegisterComponent<TimeController>("TimeController");
    r.RegisterComponent<EverythingLoadedEventTrigger>("EverythingLoadedEventTrigger");
}

}  // namespace slopeside
