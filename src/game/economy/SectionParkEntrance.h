#pragma once
#include "game/economy/SectionBase.h"

namespace slopeside {

// The park entrance: ticket stands, each with its own processing level (five stands at
// most), where every client is served once and pays. Its profit level and level object work
// as for a universal section.
class SectionParkEntrance : public SectionBase,
                            public IProfitableSection,
                            public IStandSection,
                            public ISeparateProgressableSection {
public:
    void ResetSection() override;
    void CreateLevelObject() override;
    void SetCurrentLevelObjectAsUnused() override;

    bool UpgradeProfitLevel() override;
    bool UpgradeStandsLevel() override;
    bool UpgradeProcessingLevel(int standIndex) override;
    double GetEarnPerSecond() const override;
    // The still-busy stand of a replaced object at that index, serving or not.
    ProgressableObjective* GetProgressingObjective(int standIndex) const override;

    void SetActiveStandsCount() { SetActiveStands(StandsLevel); }
    void ChangeLevelObjectWhenAvailable();
    // Stands over which the entrance's rates are summed: those in use, five at most.
    int StandsCounted() const;

    SectionBase& Section() override { return *this; }
    const SectionBase& Section() const override { return *this; }
    int StandsInUse() const override { return StandsLevel; }

    IProfitableSection* AsProfitable() override { return this; }
    const IProfitableSection* AsProfitable() const override { return this; }
    IStandSection* AsStand() override { return this; }
    const IStandSection* AsStand() const override { return this; }
    IProgressableSection* AsProgressable() override { return this; }
    const IProgressableSection* AsProgressable() const override { return this; }
    ISeparateProgressableSection* AsSeparate() override { return this; }
    const ISeparateProgressableSection* AsSeparate() const override { return this; }
};

}  // namespace slopeside
