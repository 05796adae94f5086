#pragma once
#include "game/economy/SectionBase.h"

namespace slopeside {

// The ordinary paying section (automats, shop, ski rental, bar, massages, jacuzzi,
// restaurant, observation tower and, as a subclass, the ski school): a profit level, a stands
// level and one processing level for all stands. Its level object follows the milestone of
// its profit level.
class SectionUniversal : public SectionBase,
                         public IProfitableSection,
                         public IStandSection,
                         public IUniteProgressableSection {
public:
    void Buy() override;
    void ResetSection() override;
    void CreateLevelObject() override;
    void SetCurrentLevelObjectAsUnused() override;

    bool UpgradeProfitLevel() override;
    bool UpgradeStandsLevel() override;
    bool UpgradeProcessingLevel() override;
    double GetEarnPerSecond() const override;

    // Service point i is in use exactly when i < StandsLevel.
    virtual void SetActiveStandsCount();
    // After a profit upgrade: replaces the level object when the new level reaches a
    // milestone with another template.
    void ChangeLevelObjectWhenAvailable();
    // Every client queued at a service point of the section jumps to its queue place.
    void ForceSetClientPositionsInQueue();

    SectionBase& Section() override { return *this; }
    const SectionBase& Section() const override { return *this; }
    int StandsInUse() const override { return StandsLevel; }

    IProfitableSection* AsProfitable() override { return this; }
    const IProfitableSection* AsProfitable() const override { return this; }
    IStandSection* AsStand() override { return this; }
    const IStandSection* AsStand() const override { return this; }
    IProgressableSection* AsProgressable() override { return this; }
    const IProgressableSection* AsProgressable() const override { return this; }
    IUniteProgressableSection* AsUnite() override { return this; }
    const IUniteProgressableSection* AsUnite() const override { return this; }
};

}  // namespace slopeside
