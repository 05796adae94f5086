/*
 * Ties the type names used in content to the C++ classes behind them, so that scenes and data
 * files can name a class by text. One function fills the registry it is given: first with the
 * groups that the engine and the interface list for themselves, then mainly with the game's own
 * data assets and components, one line per type. GameHost calls it once per process, before it
 * loads content, and the entries serve every later game in that process. ContentChecks.cpp relies
 * on some of the same names and asset classes.
 */
#include "game/GameTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/economy/EnableDisableActivator.h"
#include "game/economy/EnableDisableWithSection.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/economy/InvokeExtraActionsWhenSectionUpgraded.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionParkEntrance.h"
#include "game/economy/SectionSkiSchool.h"
#include "game/economy/SectionSlalom.h"
#include "game/economy/SectionSnowLift.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionsController.h"
#include "game/economy/SlalomTimerObject.h"
#include "game/economy/SnowCannon.h"
#include "game/economy/PurchaseHistory.h"
#include "game/economy/SnowCannonsController.h"
#include "game/economy/UIHideBeforeSectionBought.h"

#include "game/foundation/ApplicationSetupController.h"
#include "engine/platform/Audio.h"
#include "game/services/AudioController.h"
#include "game/services/SettingsController.h"
#include "game/services/SettingsViews.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/ClickableObjective.h"
#include "game/foundation/InputController.h"
#include "game/foundation/RaycastInputController.h"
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
#include "game/simulation/AgentItems.h"
#include "game/simulation/AgentLook.h"
#include "game/simulation/ClientSteps.h"
#include "game/simulation/DoorCollider.h"
#include "game/simulation/Furniture.h"
#include "game/simulation/LevelObjectHandOver.h"
#include "game/simulation/LineLocator.h"
#include "game/simulation/ServiceSteps.h"
#include "game/simulation/BehaviourAction.h"
#include "game/simulation/CarAgent.h"
#include "game/simulation/CarWaypoint.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/ClientsData.h"
#include "game/simulation/RandomClientsSpawnRanges.h"
#include "game/simulation/RoutingActions.h"
#include "game/simulation/SkisActions.h"
#include "game/simulation/BusAgent.h"
#include "game/simulation/BusController.h"
#include "game/simulation/BusData.h"
#include "game/simulation/BusStationWaypoint.h"
#include "game/simulation/CarCollisionDetector.h"
#include "game/simulation/CarSpawner.h"
#include "game/simulation/CarsController.h"
#include "game/simulation/GoToCarAndDriveAction.h"
#include "game/simulation/GoToClientWithoutCarDestroyPointAction.h"
#include "game/simulation/VehicleSpawnController.h"
#include "game/simulation/NonSectionUsableObjective.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/simulation/SnowLift.h"
#include "game/simulation/SkiSchool.h"
#include "game/simulation/SkiTrail.h"
#include "game/simulation/SkiTrailActions.h"
#include "game/simulation/SnowLiftActions.h"
#include "game/ui/PanelTypes.h"
#include "game/ui/UiGameTypes.h"

namespace slopeside {

// A class with no entry still compiles, so the compiler cannot point out a forgotten line. To add
// a type, include its header above and register it here, with RegisterAsset for data and
// RegisterComponent for a component. GameHost guards the call with a static flag, so building a
// second GameHost does not register everything again; nothing here may therefore depend on the
// launch options or the content folder.
void RegisterGameTypes(eng::TypeRegistry& r) {
    // The engine's own components that content may use.
    eng::RegisterPhysicsTypes(r);
    eng::RegisterAnimTypes(r);
    eng::RegisterNavTypes(r);
    // The interface: the engine's widgets and the game's views.
    RegisterUiGameTypes(r);
    // Panels are a group of their own, declared in PanelTypes.h apart from the other views. A type
    // name that is not in the list below may come from this call or from the group calls above.
    RegisterPanelTypes(r);

    // CheckLaunchScenes finds scenes through this type: a component's field holds the asset's id,
    // and the asset's value holds the scene name. With sceneToLoad set to 'FirstScene' and that
    // asset's value set to 'Menu', it is 'Menu' that has to be in the build list.
    r.RegisterAsset<StringVariableData>("StringVariableData");
    r.RegisterAsset<LevelData>("LevelData");
    // CheckResortsAndClients walks the levelsData of these assets and asks for one scene per
    // entry. A fourth resort needs no new line here, only a fourth entry and a scene named Level_4
    // in the build list.
    r.RegisterAsset<LevelDataCollection>("LevelDataCollection");

    // For a component, the string is what scene JSON carries in the 'type' field. It is written
    // separately from the template argument and the compiler does not compare the two, so a slip
    // in the string builds without complaint.
    r.RegisterComponent<ApplicationSetupController>("ApplicationSetupController");
    r.RegisterComponent<KeepAcrossScenes>("KeepAcrossScenes");
    r.RegisterComponent<DisableOnLoad>("DisableOnLoad");
    r.RegisterComponent<SaveController>("SaveController");
    // SceneRefs looks for this exact string and reads reloadSceneNameData from the component.
    // Changing it here alone would leave that reference unchecked, with no error to show it.
    r.RegisterComponent<SceneController>("SceneController");
    r.RegisterComponent<UILoadingSceneView>("UILoadingSceneView");
    // The one component whose target CheckLaunchScenes follows as a link: if scene A loads B
    // through it and B loads A, the content is refused with 'A -> B -> A'.
    r.RegisterComponent<SetupSceneLoader>("SetupSceneLoader");
    // SceneRefs reads two fields of this one, sceneToUnload and alsoUnload, and takes a single id
    // or a list of ids in either. The scenes named must be in the build list, but they add no link
    // to the loop check.
    r.RegisterComponent<LoadingSceneUnloader>("LoadingSceneUnloader");
    r.RegisterComponent<PoolController>("PoolController");
    r.RegisterComponent<GameController>("GameController");
    r.RegisterComponent<LevelController>("LevelController");
    r.RegisterComponent<TimeController>("TimeController");
    r.RegisterComponent<EverythingLoadedEventTrigger>("EverythingLoadedEventTrigger");
    r.RegisterComponent<CameraController>("CameraController");
    r.RegisterComponent<SettingsController>("SettingsController");
    // An engine class registered by itself, outside the group calls above. Its content name leaves
    // out the eng namespace. GameHost sets the folder for audio clips before it loads the first
    // scene.
    r.RegisterComponent<eng::AudioSource>("AudioSource");
    r.RegisterComponent<AudioController>("AudioController");
    r.RegisterComponent<ClickButtonAudio>("ClickButtonAudio");
    r.RegisterComponent<VibrationsController>("VibrationsController");
    r.RegisterComponent<SettingsView>("SettingsView");
    r.RegisterComponent<RateGameController>("RateGameController");
    r.RegisterComponent<RateGameView>("RateGameView");
    r.RegisterComponent<ExitGameView>("ExitGameView");
    r.RegisterComponent<RaycastInputController>("RaycastInputController");
    r.RegisterComponent<InputController>("InputController");


    // Numbers in data files are checked by field name in the raw JSON, not by the types registered
    // here. A field 'unlockCost' of -5 is refused by CheckDataNumbers, while 'unlockOffset' of -5
    // is accepted, so the name chosen for a new field decides which rules it gets.
    r.RegisterAsset<GlobalSettingsData>("GlobalSettingsData");
    r.RegisterAsset<SectionData>("SectionData");
    // CheckCurves does more for this curve: besides the cost of each level it multiplies profit
    // and bonus multiplier at the last level. With 10 levels, a profit of 200 and a multiplier of
    // 3 at level 10, it tests 600; levels 1 to 9 are tested for cost only.
    r.RegisterAsset<UpgradeProfitData>("UpgradeProfitData");
    // A curve class that derives from BaseUpgradeData is covered by CheckCurves without a change
    // there, because that check asks for the base type: 1 to 100000 levels, each with a finite
    // cost of 0 or more. The base has no line in this list; the concrete classes do.
    r.RegisterAsset<UpgradeProcessingData>("UpgradeProcessingData");
    r.RegisterAsset<UpgradeToiToiProcessingData>("UpgradeToiToiProcessingData");
    r.RegisterAsset<UpgradeStandsData>("UpgradeStandsData");
    r.RegisterAsset<UpgradeSnowLiftSpeedData>("UpgradeSnowLiftSpeedData");
    r.RegisterAsset<UpgradeSnowLiftSlotsData>("UpgradeSnowLiftSlotsData");
    r.RegisterAsset<UpgradeToiToiQueueData>("UpgradeToiToiQueueData");
    r.RegisterAsset<ParkingData>("ParkingData");

    r.RegisterComponent<GlobalSettingsController>("GlobalSettingsController");
    r.RegisterComponent<SectionsController>("SectionsController");
    // This class and the five below have separate names, so content chooses between them by the
    // type text.
    r.RegisterComponent<SectionUniversal>("SectionUniversal");
    r.RegisterComponent<SectionSkiSchool>("SectionSkiSchool");
    r.RegisterComponent<SectionParkEntrance>("SectionParkEntrance");
    r.RegisterComponent<SectionSnowLift>("SectionSnowLift");
    r.RegisterComponent<SectionToiToi>("SectionToiToi");
    r.RegisterComponent<SectionSlalom>("SectionSlalom");
    r.RegisterComponent<SlalomTimerObject>("SlalomTimerObject");
    r.RegisterComponent<EnableDisableWithSection>("EnableDisableWithSection");
    r.RegisterComponent<EnableDisableActivator>("EnableDisableActivator");
    r.RegisterComponent<InvokeExtraActionsWhenSectionUpgraded>("InvokeExtraActionsWhenSectionUpgraded");
    // The string follows the class name, not the shorter name of the header
    // UIHideBeforeSectionBought.h, so content has to include the word 'Specific'.
    r.RegisterComponent<UIHideBeforeSpecificSectionBought>("UIHideBeforeSpecificSectionBought");
    r.RegisterComponent<ParkingController>("ParkingController");
    r.RegisterComponent<Parking>("Parking");
    r.RegisterComponent<ParkingLevel>("ParkingLevel");
    r.RegisterComponent<ParkingSlot>("ParkingSlot");
    r.RegisterComponent<ParkingUndergroundSlot>("ParkingUndergroundSlot");
    r.RegisterComponent<SnowCannonsController>("SnowCannonsController");
    r.RegisterComponent<PurchaseHistory>("PurchaseHistory");
    r.RegisterComponent<SnowCannon>("SnowCannon");
    r.RegisterComponent<ProgressableObjective>("ProgressableObjective");
    r.RegisterComponent<SnowLift>("SnowLift");
    r.RegisterComponent<SnowLiftPath>("SnowLiftPath");
    r.RegisterComponent<SnowLiftClientSlot>("SnowLiftClientSlot");
    r.RegisterComponent<SnowLiftClientLocator>("SnowLiftClientLocator");
    r.RegisterComponent<SnowLiftGoal>("SnowLiftGoal");
    // Actions are components too, so they are registered with the same call as the objects around
    // them.
    r.RegisterComponent<UseAvailableSnowLiftFreeGoalAction>("UseAvailableSnowLiftFreeGoalAction");
    r.RegisterComponent<UseSnowLiftActionChairs>("UseSnowLiftActionChairs");
    r.RegisterComponent<UseSnowLiftActionGondola>("UseSnowLiftActionGondola");
    r.RegisterComponent<UseObjectiveAfterCompleteLiftPathAction>("UseObjectiveAfterCompleteLiftPathAction");
    r.RegisterComponent<CarWaypoint>("CarWaypoint");
    r.RegisterComponent<CarSpawner>("CarSpawner");
    r.RegisterComponent<BusStationWaypoint>("BusStationWaypoint");
    r.RegisterComponent<CarAgent>("CarAgent");
    r.RegisterComponent<CarCollisionDetector>("CarCollisionDetector");
    r.RegisterComponent<CarCollisionDetectorSwitcher>("CarCollisionDetectorSwitcher");
    r.RegisterComponent<BusAgent>("BusAgent");
    // A data asset in the middle of the components: the call used, not the place in the list,
    // decides which of the two a type is.
    r.RegisterAsset<BusData>("BusData");
    r.RegisterComponent<BusController>("BusController");
    r.RegisterComponent<CarsController>("CarsController");
    r.RegisterComponent<VehicleSpawnController>("VehicleSpawnController");
    r.RegisterComponent<GoToCarAndDriveAction>("GoToCarAndDriveAction");
    r.RegisterComponent<GoToClientWithoutCarDestroyPointAction>("GoToClientWithoutCarDestroyPointAction");
    r.RegisterComponent<NonSectionUsableObjective>("NonSectionUsableObjective");
    // CheckResortsAndClients insists that each of these assets has at least one client template
    // and a finite speed above 0. It tests the float member, not the JSON number: 1e-60 is above 0
    // as a double but becomes 0 in a float, and is then refused.
    r.RegisterAsset<ClientsData>("ClientsData");
    r.RegisterComponent<ClientsController>("ClientsController");
    r.RegisterComponent<ClientAgent>("ClientAgent");
    r.RegisterComponent<AgentItem>("AgentItem");
    r.RegisterComponent<AgentSkisItem>("AgentSkisItem");
    r.RegisterComponent<AgentItems>("AgentItems");
    r.RegisterComponent<ClientAgentParticles>("ClientAgentParticles");
    // BehaviourAction has no line in this list, though its header is included. Its run counts
    // belong to one game, and GameHost resets them for each, while the entries made here are kept
    // from one game to the next.
    r.RegisterComponent<ActionSequencer>("ActionSequencer");
    r.RegisterComponent<CheckSnowLiftEntrancesFullCondition>("CheckSnowLiftEntrancesFullCondition");
    r.RegisterComponent<ClientAgentFirstActionAfterSpawn>("ClientAgentFirstActionAfterSpawn");
    // Not every step ends in 'Action'. The string repeats the class name as it is, so content must
    // not add the suffix.
    r.RegisterComponent<GoToNextTargetOrExit>("GoToNextTargetOrExit");
    r.RegisterComponent<ClientAgentPayAction>("ClientAgentPayAction");
    r.RegisterComponent<RentSkisAction>("RentSkisAction");
    r.RegisterComponent<ReturnSkisAction>("ReturnSkisAction");
    r.RegisterComponent<RandomClientsSpawnRange>("RandomClientsSpawnRange");
    // Differs from the entry above by a single letter. Both are registered names, so mixing them
    // up in content selects the other class rather than an unknown one.
    r.RegisterComponent<RandomClientsSpawnRanges>("RandomClientsSpawnRanges");
    r.RegisterComponent<PartialItems>("PartialItems");
    r.RegisterComponent<ClientAgentClothes>("ClientAgentClothes");
    r.RegisterComponent<BoneTracking>("BoneTracking");
    r.RegisterComponent<InvokeExtraActionsOnNewLevelObject>("InvokeExtraActionsOnNewLevelObject");
    r.RegisterComponent<NewLevelObjectExtraActions>("NewLevelObjectExtraActions");
    r.RegisterComponent<SkisAndSnowboardMeshReplaceComponent>("SkisAndSnowboardMeshReplaceComponent");
    r.RegisterComponent<LineLocator>("LineLocator");
    r.RegisterComponent<DoorCollider>("DoorCollider");
    r.RegisterComponent<RestaurantTable>("RestaurantTable");
    r.RegisterComponent<LocatorsHorizontalGroup>("LocatorsHorizontalGroup");
    r.RegisterComponent<JacuzziLocatorsHorizontalGroup>("JacuzziLocatorsHorizontalGroup");
    r.RegisterComponent<JacuzziModularGroup>("JacuzziModularGroup");
    r.RegisterComponent<InvokeExtraActionsWhenJacuzziUpgraded>("InvokeExtraActionsWhenJacuzziUpgraded");
    r.RegisterComponent<OnJacuzziUpdateExtraActions>("OnJacuzziUpdateExtraActions");
    r.RegisterComponent<ActivateClientAgentItemAction>("ActivateClientAgentItemAction");
    r.RegisterComponent<ActivateClientAgentPartialItemAction>("ActivateClientAgentPartialItemAction");
    r.RegisterComponent<ActivateClientAgentSkisItemAction>("ActivateClientAgentSkisItemAction");
    r.RegisterComponent<ClientAgentDressUpAction>("ClientAgentDressUpAction");
    r.RegisterComponent<ClientAgentUndressAction>("ClientAgentUndressAction");
    r.RegisterComponent<ClientAgentSetAnimatorCarryingLayerWeightAction>("ClientAgentSetAnimatorCarryingLayerWeightAction");
    r.RegisterComponent<ClientAgentSetAnimatorWalkStateAction>("ClientAgentSetAnimatorWalkStateAction");
    r.RegisterComponent<ClientLookAtTweenAction>("ClientLookAtTweenAction");
    r.RegisterComponent<ClientMoveTweenAction>("ClientMoveTweenAction");
    r.RegisterComponent<EnableAgentRenderersAction>("EnableAgentRenderersAction");
    r.RegisterComponent<GoToAndUseRandomItemFromLocatorAction>("GoToAndUseRandomItemFromLocatorAction");
    r.RegisterComponent<PlayClientAgentAnimatorStateAction>("PlayClientAgentAnimatorStateAction");
    r.RegisterComponent<PlayClientAgentParticlesAction>("PlayClientAgentParticlesAction");
    r.RegisterComponent<PlayClientAgentRandomParticlesAction>("PlayClientAgentRandomParticlesAction");
    r.RegisterComponent<PlayLegacyAnimationAction>("PlayLegacyAnimationAction");
    r.RegisterComponent<PlayOtherAnimatorStateAction>("PlayOtherAnimatorStateAction");
    r.RegisterComponent<PlayParticlesAction>("PlayParticlesAction");
    r.RegisterComponent<StopParticlesAction>("StopParticlesAction");
    r.RegisterComponent<SetDestinationAction>("SetDestinationAction");
    r.RegisterComponent<SetDestinationToTemporaryLocatorAction>("SetDestinationToTemporaryLocatorAction");
    r.RegisterComponent<SetSceneObjectActiveAction>("SetSceneObjectActiveAction");
    r.RegisterComponent<SetRandomDestinationInsideColliderAction>("SetRandomDestinationInsideColliderAction");
    r.RegisterComponent<SetRandomLocatorDestinationAction>("SetRandomLocatorDestinationAction");
    r.RegisterComponent<SetSnowboardOrSkisSceneObjectActiveAction>("SetSnowboardOrSkisSceneObjectActiveAction");
    r.RegisterComponent<TweenPositionAction>("TweenPositionAction");
    r.RegisterComponent<WaitForSecondsAction>("WaitForSecondsAction");
    // The spelling 'Occupacy' is part of the name. Correcting it means changing the class, this
    // string and the content that uses it together.
    r.RegisterComponent<GoToToiToiAndCheckQueueOccupacy>("GoToToiToiAndCheckQueueOccupacy");
    r.RegisterComponent<UseRestaurantTableAction>("UseRestaurantTableAction");
    r.RegisterComponent<UseMassageBedAction>("UseMassageBedAction");
    r.RegisterComponent<StopUseMassageBedAction>("StopUseMassageBedAction");
    r.RegisterComponent<UseJacuzziAction>("UseJacuzziAction");
    r.RegisterComponent<MoveJacuzziToNewPosition>("MoveJacuzziToNewPosition");
    r.RegisterComponent<UseSkiRentalReturnObjectiveAction>("UseSkiRentalReturnObjectiveAction");
    RegisterFurnitureActions();

    // A separate entry from LineLocator above, so content that means this class has to give the
    // longer name.
    r.RegisterComponent<SkiTrailLineLocator>("SkiTrailLineLocator");
    r.RegisterComponent<SkiTrail>("SkiTrail");
    r.RegisterComponent<UseSkiTrailAction>("UseSkiTrailAction");
    // Registered beside UseSkiTrailAction under its own name; content has to name the one it
    // wants.
    r.RegisterComponent<UseSlalomSkiTrailAction>("UseSlalomSkiTrailAction");
    r.RegisterComponent<CheckCanUseSlalom>("CheckCanUseSlalom");
    r.RegisterComponent<ContinueAfterSkiSlopeAction>("ContinueAfterSkiSlopeAction");
    r.RegisterComponent<BeltLift>("BeltLift");
    r.RegisterComponent<TeacherAgent>("TeacherAgent");
    r.RegisterComponent<DynamicTeacherReference>("DynamicTeacherReference");
    r.RegisterComponent<CheckTeacherReadyCondition>("CheckTeacherReadyCondition");
    // The whole list has to be in place when this function returns, because GameHost goes straight
    // on to load the content and check its typed assets.
    r.RegisterComponent<LearnHowToSkiAction>("LearnHowToSkiAction");
}

}  // namespace slopeside
