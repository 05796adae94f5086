#pragma once
#include "game/economy/SectionBase.h"

namespace slopeside {

class SlalomTimerObject;

// The slalom course beside a lift's top station. It has no levels and pays nothing; owning it
// multiplies every section's profit. One client at a time runs it. It keeps its state across
// resorts.
class SectionSlalom : public SectionBase {
public:
    bool IsBusyByClient = false;
    eng::Ref<SlalomTimerObject> SlalomTimer;

    void CreateLevelObject() override;
    void SetCurrentLevelObjectAsUnused() override {}
    void ResetSection() override {}
};

}  // namespace slopeside
