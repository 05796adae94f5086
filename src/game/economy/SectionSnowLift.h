#pragma once
#include "game/economy/SectionBase.h"

namespace slopeside {

class SnowLift;
class BehaviourAction;

// The owned, upgradable side of a snow lift between two floors: boarding gates (stands) with
// one processing level, the rope speed and the seats per carrier. It pays nothing; its level
// object is created once and never replaced.
class SectionSnowLift : public SectionBase,
                        public IStandSection,
                        public IUniteProgressableSection,
                        public ISnowLiftSection {
public:
    slopeside::FloorType floorAbove = slopeside::FloorType::One;
    slopeside::FloorType floorUnder = slopeside::FloorType::Zero;
    eng::Ref<slopeside::SnowLift> SnowLift;

    template <class V> void Reflect(V& v) {
        SectionBase::Reflect(v);
        v("floorAbove", floorAbove);
        v("floorUnder", floorUnder);
    }

    // The step sequence under this lift tagged "SkiSlope": the way down from its upper floor.
    BehaviourAction* SkiSlopeSequencer() const;

    slopeside::FloorType FloorAbove() const { return floorAbove; }
    slopeside::FloorType FloorUnder() const { return floorUnder; }

    void ResetSection() override;
    void CreateLevelObject() override;
    void SetCurrentLevelObjectAsUnused() override {}

    bool UpgradeStandsLevel() override;
    bool UpgradeProcessingLevel() override;
    bool UpgradeLiftSpeedLevel() override;
    bool UpgradeLiftSlotsLevel() override;
    // The still-busy gate at that index, serving or not (the list stays empty for a lift).
    ProgressableObjective* GetProgressingObjective(int standIndex) const override;

    void SetActiveStandsCount() { SetActiveStands(StandsLevel); }
    void SetSnowLiftSlots();
    void SetSnowLiftSpeed();

    SectionBase& Section() override { return *this; }
    const SectionBase& Section() const override { return *this; }
    int StandsInUse() const override { return StandsLevel; }

    IStandSection* AsStand() override { return this; }
    const IStandSection* AsStand() const override { return this; }
    IProgressableSection* AsProgressable() override { return this; }
    const IProgressableSection* AsProgressable() const override { return this; }
    IUniteProgressableSection* AsUnite() override { return this; }
    const IUniteProgressableSection* AsUnite() const override { return this; }
    ISnowLiftSection* AsSnowLift() override { return this; }
    const ISnowLiftSection* AsSnowLift() const override { return this; }
};

}  // namespace slopeside
