#pragma once
#include <initializer_list>
#include <vector>

#include "engine/core/Log.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionSaveData.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/MonoSingleton.h"
#include "game/simulation/NonSectionUsableObjective.h"

namespace slopeside {

class ProgressableObjective;
class SectionSnowLift;
class SectionUniversal;

// Owns every section of the loaded resort: finds them when the level has loaded, restores and
// saves their levels, creates their objects, buys and upgrades them, and answers the economy's
// questions (profit of a service, prices, processing times, earning rates) and the client
// simulation's (where to queue, which lift).
//
// It takes no money: the caller checks the price with the wallet, calls the buy or upgrade
// operation and pays only when the operation reports that it happened.
class SectionsController : public MonoSingleton<SectionsController> {
public:
    // Every section of the loaded scenes, in hierarchy order; filled when the level has loaded.
    std::vector<eng::Ref<SectionBase>> Sections;
    // The park exits and ski-return points of the scene, filled with the sections.
    std::vector<eng::Ref<NonSectionUsableObjective>> NonSectionUsableObjectives;
    eng::Ref<SectionBase> CurrentSelectedSection;

    void OnEnable() override;
    void OnDisable() override;

    // --- lookup and selection ---------------------------------------------------------------
    // The first section of that kind, as T; nullptr when there is none or it is not a T.
    template <class T = SectionBase> T* GetSectionByType(SectionType type) const {
        for (const auto& ref : Sections) {
            SectionBase* s = ref.Get();
            if (!s || s->Type() != type) continue;
            if (T* t = dynamic_cast<T*>(s)) return t;
            eng::Log::Error("SectionsController: the {} section is not of the class asked for", SectionTypeName(type));
            return nullptr;
        }
        return nullptr;
    }
    void ChangeCurrentSelectedSection(SectionBase* section);
    // The sections in the fixed kind order (kinds outside it first), rebuilt on every call.
    std::vector<SectionBase*> SectionsSorted() const;
    SectionBase* GetPreviousSection(const SectionBase& section) const;
    SectionUniversal* GetNextUniversalSection(const SectionBase& section) const;
    SectionUniversal* GetPreviousUniversalSection(const SectionBase& section) const;
    int BoughtSectionsCount() const;

    // --- buying and upgrading: true when it happened (and only then the events are raised) ---
    bool BuySection(SectionBase& section);
    bool UpgradeProfitsLevel(SectionBase& section);
    bool UpgradeStandsLevel(SectionBase& section);
    bool UpgradeProcessingLevel(SectionBase& section);
    bool UpgradeProcessingLevel(SectionBase& section, int standIndex);
    bool UpgradeSnowLiftSpeedLevel(SectionBase& section);
    bool UpgradeSnowLiftSlotsLevel(SectionBase& section);
    bool UpgradeToiToiQueueLevel(SectionBase& section);

    // --- prices (−1 without the curve), maxima (false without the curve), milestones --------
    static double GetProfitUpgradeCost(const SectionBase& section);
    static double GetStandsUpgradePrice(const SectionBase& section);
    static double GetProcessingUpgradePrice(const SectionBase& section);
    static double GetProcessingUpgradePrice(const SectionBase& section, int standIndex);
    static double GetSnowLiftSpeedUpgradePrice(const SectionBase& section);
    static double GetSnowLiftSlotsUpgradePrice(const SectionBase& section);
    static double GetToiToiStandUpgradePrice(const SectionBase& section);
    static double GetToiToiQueueUpgradePrice(const SectionBase& section);
    static bool HasMaxLevel(const SectionBase& section);
    static bool HasMaxStandsLevel(const SectionBase& section);
    static bool HasMaxProcessingLevel(const SectionBase& section);
    static bool HasMaxProcessingLevel(const SectionBase& section, int standIndex);
    static bool HasMaxLiftSpeedLevel(const SectionBase& section);
    static bool HasMaxLiftSlotsLevel(const SectionBase& section);
    static bool HasMaxToiToiQueueLevel(const SectionBase& section);
    static int GetNextBonusProfitLevelNumber(const SectionBase& section);
    static int GetPreviousBonusProfitLevelNumber(const SectionBase& section);
    static int GetNextBonusProfitLevelMultiplierValue(const SectionBase& section);

    // --- profit, times and rates -----------------------------------------------------------
    // Money paid for one service of the section (0 for none).
    double GetProfit(const SectionBase* section) const;
    double GetSlalomProfitBonusMultiplier() const;
    static float GetProcessingTime(const SectionBase& section);
    static float GetProcessingTime(const SectionBase& section, int standIndex);
    static float GetEpicUpgradeStaffTrainingBonusMultiplier();
    static float GetEpicUpgradeManagerBonusMultiplier(SectionType type);
    static float GetProcessingTimeWithFastProgressBonus(const SectionBase& section);
    static float GetCustomersServedPerMinute(const SectionBase& section);
    float GetParkEntranceCustomersServedPerMinute(int standIndex) const;
    float GetTotalParkEntranceCustomersServedPerMinute() const;
    float GetTotalCustomersServedPerMinute() const;
    // The section's earning rate: profit per service over processing time, over its stands.
    double GetEarnPerSecond(const SectionBase& section) const;
    double GetMoneyEarningsPerSecond(SectionType type) const;
    double GetMoneyEarningsPerMinute(SectionType type) const { return GetMoneyEarningsPerSecond(type) * 60.0; }
    double GetTotalProfit() const;
    static float GetSnowLiftSpeed(const SectionBase& section);
    static float GetSnowLiftB2AgentSpeed(const SectionBase& section, float currentAgentSpeed);

    // --- the client simulation's queries ----------------------------------------------------
    ProgressableObjective* GetProgressableObjective(SectionType type, bool forceRandom) const;
    ProgressableObjective* GetLeastOccupancyProgressableObjectiveExcept(std::initializer_list<SectionType> exceptGroups) const;
    ProgressableObjective* GetRandomProgressableObjectiveExcept(std::initializer_list<SectionType> exceptGroups) const;
    ProgressableObjective* GetProgressableStandObjective(SectionType type, int standIndex) const;
    // The first place of that type, or none.
    NonSectionUsableObjective* GetNonSectionUsableObjectiveByType(NonUsableObjectiveType type) const;
    std::vector<SectionBase*> GetSectionsOrderByAvgQueueOccupacy(const std::vector<SectionType>& exceptTypes) const;
    // After a stands upgrade: moves waiting clients one by one from the longest queues to the
    // shortest, up to the average queue length of the stands in use.
    void ShuffleClientsInQueues(SectionBase& section);
    SectionSnowLift* GetSnowLiftToMoveUp(slopeside::FloorType from) const;
    SectionSnowLift* GetSnowLiftToMoveDown(slopeside::FloorType from) const;

    // Every section back to level 1 and its definition's bought state (the slalom keeps its
    // state), before the player moves on to the next resort.
    void ResetSections();

private:
    void OnEverythingLoaded(const Payload&);
    void OnPrepareSaveData(const Payload&);
    void OnSectionClicked(const Payload& p);
    void RestoreSection(SectionBase& section);
    ProgressableObjective* PickProgressableObjectiveExcept(std::initializer_list<SectionType> exceptGroups, bool forceRandom) const;
    SectionBase* FindLive(const SectionBase* section) const;

    eng::Ref<SectionBase> slalom_;
    // The park entrance's record is written over at each save: its list keeps its buffer. Every
    // field is set from the section each time, so it reads as a fresh record.
    SectionParkEntranceSaveData parkEntranceRecord_;
};

}  // namespace slopeside
