#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace slopeside {

class SectionBase;
class ProgressableObjective;

// The facets of a section. Every section is a SectionBase; each class implements the facets
// of its upgrade kinds, and each facet carries the levels it is about, so that the controller
// and the save records reach them without knowing the class.

// Pays for every service: a profit level on the section's profit curve.
class IProfitableSection {
public:
    int ProfitLevel = 1;
    virtual ~IProfitableSection() = default;
    // Raises the level unless it is at the curve's maximum; true when it rose.
    virtual bool UpgradeProfitLevel() = 0;
    virtual double GetEarnPerSecond() const = 0;
};

// Serves at parallel stands: the stands level is the number in use.
class IStandSection {
public:
    int StandsLevel = 1;
    virtual ~IStandSection() = default;
    virtual bool UpgradeStandsLevel() = 0;
};

// Has service points in its level object, where clients queue and are served.
class IProgressableSection {
public:
    // The service points of the current level object; entry i has stand index i.
    std::vector<eng::Ref<ProgressableObjective>> ProgressableObjectives;
    // Service points of replaced level objects that were still serving when replaced.
    std::vector<eng::Ref<ProgressableObjective>> PreviousLevelObjectProgressableObjectivesStillBusy;

    virtual ~IProgressableSection() = default;
    virtual SectionBase& Section() = 0;
    virtual const SectionBase& Section() const = 0;
    // Number of stands in use (the stands level).
    virtual int StandsInUse() const = 0;

    // The leading service points whose stand is in use, by ascending client count (stable).
    std::vector<ProgressableObjective*> ProgressableObjectivesOrderByClientsCount() const;
    // Mean client count over those service points; 0 when no stand is in use.
    double AvgProgressablesQueue() const;
    // The still-busy service point of a replaced object at that stand that is serving a client.
    virtual ProgressableObjective* GetProgressingObjective(int standIndex) const;

protected:
    // Lists the service points of a new level object (inactive ones included, hierarchy
    // order) and gives each its index as stand index.
    void ListProgressableObjectives(eng::SceneObject& levelObject);
    // Service point i is active exactly when i < standsLevel.
    void SetActiveStands(int standsLevel) const;
    void MarkProgressableObjectivesInitialized() const;
    // Marks the current points unused, keeps the busy ones as still busy (dropping those of
    // earlier objects that finished) and empties the current list.
    void RetireProgressableObjectives();
    // Re-reads the processing time on every still-busy and then every current point.
    void UpdateProcessingTimes() const;
    // The still-busy service point at that stand, serving or not.
    ProgressableObjective* FindStillBusy(int standIndex, bool mustBeServing) const;
};

// One processing level for all stands.
class IUniteProgressableSection : public IProgressableSection {
public:
    int ProcessingLevel = 1;
    virtual bool UpgradeProcessingLevel() = 0;
};

// One processing level per stand (the park entrance: five stands at most).
class ISeparateProgressableSection : public IProgressableSection {
public:
    static constexpr int MaxStands = 5;
    std::vector<int> ProcessingLevels = std::vector<int>(MaxStands, 1);
    virtual bool UpgradeProcessingLevel(int standIndex) = 0;
};

// A snow lift's own upgrades.
class ISnowLiftSection {
public:
    int LiftSpeedLevel = 1;
    int LiftSlotsLevel = 1;
    virtual ~ISnowLiftSection() = default;
    virtual bool UpgradeLiftSpeedLevel() = 0;
    virtual bool UpgradeLiftSlotsLevel() = 0;
};

}  // namespace slopeside
