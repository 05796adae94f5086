#pragma once
// The event catalogue: every enumeration used as an event key on the bus, with its payload.
// Enumerations that belong to a class are declared here as <Class>EventType and aliased inside
// the class as `EventType` when the class exists.

namespace slopeside {

enum class SaveControllerEvent {
    GameDataLoaded = 0,   // none
    PrepareSaveData = 1,  // none
    GameDataSaved = 2,    // none
};

enum class SceneControllerEvent {
    SceneLoadedAsync = 0,    // std::string: the scene's name
    SceneUnloadedAsync = 1,  // none
};

enum class SceneEvent {
    EverythingLoaded = 0,      // none
    PostEverythingLoaded = 1,  // none
};

enum class LevelControllerEvent {
    PreLoadLevelScene = 0,  // none
    LevelSceneLoaded = 1,   // none
};

enum class UILoadingSceneViewEvent {
    RequestLoadSetupScene = 0,  // none
};

enum class TimeControllerEvent {
    TimeSinceLastSessionChanged = 0,  // float seconds
    TimeSinceLastPauseChanged = 1,    // float seconds
    PlaytimeDayChanged = 2,           // int play-day count
};

enum class GameControllerEvent {
    MoneyValueChanged = 0,     // bool: play the counter's punch animation
    DiamondsValueChanged = 1,  // bool: play the counter's punch animation
    GameReseted = 2,           // none
};

enum class SectionsControllerEvent {
    CurrentSelectedSectionChanged = 0,  // none
    SectionBought = 1,                  // SectionBase*
    SectionUpgraded = 2,                // SectionBase*
    SectionStandsUpgraded = 3,          // SectionBase*
    SectionProfitUpgraded = 4,          // SectionBase*
    SectionProcessingUpgraded = 5,      // SectionBase*
    SectionLiftSpeedLevelUpgraded = 6,  // SectionBase*
    SectionLiftSlotsLevelUpgraded = 7,  // SectionBase*
    SectionsLoaded = 8,                 // none
    ToiToiQueueLevelUpgraded = 9,       // SectionBase*
};

enum class ParkingControllerEvent {
    ParkingSpacesUpgraded = 0,       // Parking*
    ParkingAdvertisingUpgraded = 1,  // Parking*
};

enum class CarsControllerEvent {
    SetCarDestinationToDestroy = 0,  // none
};

enum class CarAgentEvent {
    PathCompleted = 0,  // CarAgent*
};

enum class BusAgentEvent {
    PathCompleted = 0,  // none
};

enum class ProgressableStateEvent {
    Started = 0,    // ClientAgent*
    Completed = 1,  // ClientAgent*
};

enum class ClientAgentEvent {
    ProgressCompleted = 0,  // SectionBase*: the section that served
};

enum class SnowLiftClientSlotEvent {
    TriggerEnterPrepare = 0,         // SnowLiftClientSlot*
    TriggerEnterSitDown = 1,         // SnowLiftClientSlot*
    TriggerEnterGondoleSitDown = 2,  // SnowLiftClientSlot*
    TriggerExitSitDown = 3,          // none
};

enum class UseObjectiveAfterCompleteLiftPathActionEventType {
    ClientCompleteLiftPath = 0,  // none
};

enum class RaycastInputControllerEvent {
    SectionClicked = 0,                 // SectionBase*
    ParkingClicked = 1,                 // Parking*
    SnowCannonClicked = 2,              // SnowCannon*
    OtherClickableObjectiveClicked = 3,  // ClickableObjective*
};

enum class InputControllerEventType {
    ScreenTouchBegan = 0,
    ScreenTouchEnded = 1,
    ScreenTouchCanceled = 2,
    ScreenTouchMoved = 3,
    ButtonEscape = 4,
};  // all: none

enum class JacuzziModularGroupEvent {
    Updated = 0,  // none
};

enum class QuestEvent {
    QuestCompleted = 0,  // Quest*
};

enum class QuestsControllerEvent {
    QuestClaimed = 0,  // none
};

enum class SpecialBonusEvent {
    RequestActivateSpecialBonus = 0,  // SpecialBonusType
};

enum class SnowCannonsControllerEvent {
    SnowCannonRepaired = 0,  // SnowCannon*
};

enum class AdCampaignControllerEvent {
    ShowedAdCountChanged = 0,  // none
};

enum class VipControllerEvent {
    CanUseHelicopterValueChanged = 0,      // none
    HelicopterOnPlatformValueChanged = 1,  // none
};

enum class CloudSaveControllerEventType {
    CloudDataLoaded = 0,              // none
    CloudDataDifferentTimeFound = 1,  // none
    RequestHideCloudButton = 2,       // none
};

enum class SettingsControllerEventType {
    SettingsLoaded = 0,             // none
    SoundsStateChanged = 1,         // bool
    NotificationsStateChanged = 2,  // bool
    VibrationsStateChanged = 3,     // bool
};

enum class TutorialControllerEventType {
    StepCompleted = 0,  // TutorialStepType
};

enum class BoostersControllerEventType {
    BoosterLevelUpgraded = 0,  // Booster*
};

enum class EpicUpgradesControllerEventType {
    EpicUpgradeUpgraded = 0,  // EpicUpgrade*
};

enum class PuzzlesControllerEventType {
    PuzzleSliceUnlocked = 0,  // tuple (puzzle, slice index, duplicate flag, trigger button)
    PuzzleSliceReceived = 1,  // Puzzle*
};

enum class NewPuzzleViewEventType {
    PuzzleMoveCompleted = 0,  // none
};

enum class BaseViewEvent {
    ViewCreated = 0,      // BaseView*
    ViewDestroyed = 1,    // BaseView*
    ViewShowStarted = 2,  // BaseView*
    ViewHideStarted = 3,  // BaseView*
};

enum class AdsControllerEvent {
    RewardedAdStarting = 0,
    RewardedAdShowing = 1,
    RewardedAdCompleted = 2,
    RewardedAdSkipped = 3,
    RewardedAdNotAvailable = 4,
    RewardedFailedToLoad = 5,  // never raised
};  // all: none

enum class VibrationsEvent {
    ButtonClick = 0,
    WelcomeToNewResort = 1,
    CurrencyExplosion = 2,
    CompleteFlyVisualCurrency = 3,
};  // all: none

}  // namespace slopeside
