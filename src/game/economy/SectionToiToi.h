#pragma once
#include "game/economy/SectionBase.h"

namespace slopeside {

// The toilets: cabins (stands) with one processing level and a queue level, the number of
// waiting clients tolerated. They pay nothing. Their model follows the milestones of their
// processing curve.
class SectionToiToi : public SectionBase, public IStandSection, public IUniteProgressableSection {
public:
    int QueueLevel = 1;

    void ResetSection() override;
    void CreateLevelObject() override;
    void SetCurrentLevelObjectAsUnused() override;

    bool UpgradeStandsLevel() override;
    bool UpgradeProcessingLevel() override;
    bool UpgradeQueueLevel();

    void SetActiveStandsCount() { SetActiveStands(StandsLevel); }
    void ChangeLevelObjectWhenAvailable();

    SectionBase& Section() override { return *this; }
    const SectionBase& Section() const override { return *this; }
    int StandsInUse() const override { return StandsLevel; }

    IStandSection* AsStand() override { return this; }
    const IStandSection* AsStand() const override { return this; }
    IProgressableSection* AsProgressable() override { return this; }
    const IProgressableSection* AsProgressable() const override { return this; }
    IUniteProgressableSection* AsUnite() override { return this; }
    const IUniteProgressableSection* AsUnite() const override { return this; }
};

}  // namespace slopeside
