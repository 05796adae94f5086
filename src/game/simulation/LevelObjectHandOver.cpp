/*
 * Hands a client still being served on a retired stand to the new stand with the same index. A
 * profit upgrade event reaches the old stand's component, which finds the serving stand and passes
 * it to Continue on the new one. From then on the new side listens for the old stand's completion,
 * and drops its handles and subscription when that comes or when it is destroyed itself.
 */
#include "game/simulation/LevelObjectHandOver.h"

#include "engine/core/SceneObject.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionInterfaces.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/BehaviourAction.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ProgressableObjective.h"

namespace slopeside {

void NewLevelObjectExtraActions::Continue(ProgressableObjective& processingObjective) {
    Detach();  // one old stand at a time
    ClientAgent* client = processingObjective.CurrentAgent.Get();
    processingObjective_ = &processingObjective;
    agent_ = client;
    // The callback is stored in the old stand, so it holds this component by handle.
    const eng::Ref<NewLevelObjectExtraActions> self(this);
    subscription_ = processingObjective.AddProgressCompleted([self] {
        if (!self) return;
        // Must run before Detach, which clears agent_; if the client is gone, the stop steps are
        // skipped.
        if (ClientAgent* c = self->agent_.Get()) BehaviourAction::StartAll(self->onStopUseExtraActions, *c);
        // Unsubscribing from inside the callback works because StopProgress calls a copy of its
        // callback map.
        self->Detach();
    });
    if (client) BehaviourAction::StartAll(onChangeLevelObjectExtraActions, *client);
}

void NewLevelObjectExtraActions::Detach() {
    // A subscription_ of 0 means none is held, so a repeated Detach does nothing.
    if (ProgressableObjective* old = processingObjective_.Get(); old && subscription_) old->RemoveProgressCompleted(subscription_);
    subscription_ = 0;
    processingObjective_.Reset();
    agent_.Reset();
}

void NewLevelObjectExtraActions::OnDestroy() { Detach(); }

void InvokeExtraActionsOnNewLevelObject::Awake() { thisProgressable_ = GetComponent<ProgressableObjective>(); }

void InvokeExtraActionsOnNewLevelObject::OnEnable() {
    // From the first enabling until destroyed.
    if (listening_) return;
    listening_ = true;
    EventsController::RegisterListener(SectionsControllerEvent::SectionProfitUpgraded, this,
                                       &InvokeExtraActionsOnNewLevelObject::OnSectionProfitUpgraded);
}

void InvokeExtraActionsOnNewLevelObject::OnDestroy() {
    if (!listening_) return;
    listening_ = false;
    EventsController::UnregisterListener(SectionsControllerEvent::SectionProfitUpgraded, this,
                                         &InvokeExtraActionsOnNewLevelObject::OnSectionProfitUpgraded);
}

void InvokeExtraActionsOnNewLevelObject::OnSectionProfitUpgraded(const Payload& p) {
    ProgressableObjective* point = thisProgressable_.Get();
    const auto* upgraded = p.TryGet<SectionBase*>();
    if (isInvoked_ || !point || !upgraded || !*upgraded) return;
    SectionBase* own = point->ParentSectionBase();
    // Only a stand of a replaced level object hands over; the current ones have nothing to give.
    if (!own || own->Type() != (*upgraded)->Type() || !point->gameObject().activeInHierarchy() || !point->IsMarkedUnused) return;
    const IProgressableSection* progressable = own->AsProgressable();
    if (ProgressableObjective* serving = progressable ? progressable->GetProgressingObjective(point->StandIndex) : nullptr) {
        if (const SectionsController* sections = SectionsController::Instance())
            if (ProgressableObjective* now = sections->GetProgressableStandObjective(own->Type(), point->StandIndex))
                if (auto* extra = now->GetComponent<NewLevelObjectExtraActions>()) extra->Continue(*serving);
    }
    // Set even when no client was being served: the one chance is used up either way.
    isInvoked_ = true;
}

}  // namespace slopeside
