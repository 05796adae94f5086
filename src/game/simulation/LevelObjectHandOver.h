#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/foundation/Payload.h"

namespace slopeside {

class BehaviourAction;
class ClientAgent;
class ProgressableObjective;

// The new level object's side of a hand-over: when a profit upgrade replaces a section's level
// object while a stand of the old one still serves a client, the new stand of the same index
// takes over the client's presentation (the new masseur works on the client of the old bed, say).
class NewLevelObjectExtraActions : public eng::Component {
public:
    std::vector<eng::Ref<BehaviourAction>> onChangeLevelObjectExtraActions;
    std::vector<eng::Ref<BehaviourAction>> onStopUseExtraActions;

    template <class V> void Reflect(V& v) {
        v("onChangeLevelObjectExtraActions", onChangeLevelObjectExtraActions);
        v("onStopUseExtraActions", onStopUseExtraActions);
    }

    // Takes over the client of `processingObjective` (a stand of the replaced object that is
    // serving): its change steps start now, its stop steps when that service ends.
    void Continue(ProgressableObjective& processingObjective);
    void OnDestroy() override;

    const eng::Ref<ProgressableObjective>& ProcessingObjective() const { return processingObjective_; }
    const eng::Ref<ClientAgent>& Agent() const { return agent_; }

private:
    void Detach();
    eng::Ref<ProgressableObjective> processingObjective_;
    eng::Ref<ClientAgent> agent_;
    int subscription_ = 0;
};

// The old level object's side: beside each stand, it hands the stand's client over to the new
// level object's stand of the same index once, when the section's profit upgrade retired it.
class InvokeExtraActionsOnNewLevelObject : public eng::Component {
public:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    bool IsInvoked() const { return isInvoked_; }

private:
    void OnSectionProfitUpgraded(const Payload& p);
    eng::Ref<ProgressableObjective> thisProgressable_;
    bool isInvoked_ = false;
    bool listening_ = false;
};

}  // namespace slopeside
