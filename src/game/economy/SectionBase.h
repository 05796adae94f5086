#pragma once
#include "game/foundation/IClickable.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/economy/SectionData.h"
#include "game/economy/SectionInterfaces.h"

namespace slopeside {

// The curves of a section's definition, looked up once per definition.
struct SectionCurves {
    const UpgradeProfitData* profit = nullptr;
    const UpgradeProcessingData* processing = nullptr;  // the toilets' curve for the toilets
    const UpgradeToiToiProcessingData* toiToiProcessing = nullptr;
    const UpgradeStandsData* stands = nullptr;
    const UpgradeSnowLiftSpeedData* liftSpeed = nullptr;
    const UpgradeSnowLiftSlotsData* liftSlots = nullptr;
    const UpgradeToiToiQueueData* toiToiQueue = nullptr;
};

// A section placed at a building spot of the resort: its definition, its levels (in the
// facets of its class) and the objects that show it: the not-bought object while it is not
// owned, the level object once it is. The level object holds the section's service points.
class SectionBase : public eng::Component, public IClickable {
public:
    const SectionData* data = nullptr;
    slopeside::FloorType floorType = slopeside::FloorType::Zero;
    bool IsBought = false;
    eng::Ref<eng::SceneObject> CurrentLevelObject;
    eng::Ref<eng::SceneObject> notBoughtObject;

    template <class V> void Reflect(V& v) {
        v("data", data);
        v("floorType", floorType);
    }

    const SectionData* Data() const { return data; }
    SectionType Type() const { return data ? data->type : SectionType::None; }
    slopeside::FloorType FloorType() const { return floorType; }

    virtual void CreateLevelObject() = 0;
    virtual void SetCurrentLevelObjectAsUnused() = 0;
    // Hides the not-bought object, creates the level object and marks the section owned.
    virtual void Buy();
    // Back to the definition's bought state (and, in the classes, levels 1) for a new resort.
    virtual void ResetSection();

    // The not-bought template of the current resort, created in place as a child.
    void CreateNotBoughtObject();
    void DisableNotBoughtObject();
    // Switches off every renderer of the level object (inactive ones included): the object
    // stays, so services in progress at its stands can finish, but is no longer drawn.
    void DisableCurrentLevelObjectsRenderers();

    const SectionCurves& Curves() const;

    // The facets this section implements, or nullptr.
    virtual IProfitableSection* AsProfitable() { return nullptr; }
    virtual const IProfitableSection* AsProfitable() const { return nullptr; }
    virtual IStandSection* AsStand() { return nullptr; }
    virtual const IStandSection* AsStand() const { return nullptr; }
    virtual IProgressableSection* AsProgressable() { return nullptr; }
    virtual const IProgressableSection* AsProgressable() const { return nullptr; }
    virtual IUniteProgressableSection* AsUnite() { return nullptr; }
    virtual const IUniteProgressableSection* AsUnite() const { return nullptr; }
    virtual ISeparateProgressableSection* AsSeparate() { return nullptr; }
    virtual const ISeparateProgressableSection* AsSeparate() const { return nullptr; }
    virtual ISnowLiftSection* AsSnowLift() { return nullptr; }
    virtual const ISnowLiftSection* AsSnowLift() const { return nullptr; }

protected:
    // A copy of the template as a child of the section, named like the template and at the
    // template's own world pose (templates are authored in place).
    eng::SceneObject& InstantiateInPlace(const eng::Template& t);
    // Creates the level object from a milestone's scene template; nullptr when there is none.
    eng::SceneObject* CreateLevelObjectFromMilestone(const BonusData* milestone);
    // True when the milestone reached has a template other than the current level object's.
    bool MilestoneChangesLevelObject(const BonusData* milestone) const;
    // When the milestone brings another level object: retire the current one and build it.
    void ReplaceLevelObjectAtMilestone(const BonusData* milestone);

private:
    mutable const SectionData* curvesFor_ = nullptr;
    mutable SectionCurves curves_;

    // The processing time last worked out (SectionsController::GetProcessingTime) and what it
    // was worked out from: clients in long queues ask for it every frame.
    friend class SectionsController;
    struct ProcessingMemo {
        const void* world = nullptr;
        uint64_t structure = 0;  // eng::World::structureVersion() (the controllers found)
        uint64_t bonuses = 0;    // BonusVersion::Current() (their lists and levels)
        const SectionData* data = nullptr;
        int level = 0;
        float base = 0.0f, multiplier = 0.0f;  // the curve's values
        float value = 0.0f;
    };
    mutable ProcessingMemo processingMemo_;
};

}  // namespace slopeside
