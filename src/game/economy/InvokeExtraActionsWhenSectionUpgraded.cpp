/*
 * Runs an authored action list at start and on upgrades of the matching section kind. Awake finds
 * the service point on the same object, and the upgrade listener compares the point's section with
 * the one in the event. The listener outlives disabling, so the handler itself checks that the
 * point is active.
 */
#include "game/economy/InvokeExtraActionsWhenSectionUpgraded.h"

#include "game/economy/SectionBase.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/simulation/ProgressableObjective.h"

namespace slopeside {

void InvokeExtraActionsWhenSectionUpgraded::Awake() { thisProgressable_ = GetComponent<ProgressableObjective>(); }

void InvokeExtraActionsWhenSectionUpgraded::OnEnable() {
    // From the first enabling until destroyed: a retired level object keeps its listener.
    if (listening_) return;
    listening_ = true;
    EventsController::RegisterListener(SectionsControllerEvent::SectionUpgraded, this,
                                       &InvokeExtraActionsWhenSectionUpgraded::OnSectionUpgraded);
}

void InvokeExtraActionsWhenSectionUpgraded::OnDestroy() {
    // A component that was never enabled has registered nothing, so there is nothing to remove.
    if (!listening_) return;
    listening_ = false;
    EventsController::UnregisterListener(SectionsControllerEvent::SectionUpgraded, this,
                                         &InvokeExtraActionsWhenSectionUpgraded::OnSectionUpgraded);
}

void InvokeExtraActionsWhenSectionUpgraded::Start() {
    if (invokeOnStart) eng::Invoke(onUpgraded);
}

void InvokeExtraActionsWhenSectionUpgraded::OnSectionUpgraded(const Payload& p) {
    const auto* upgraded = p.TryGet<SectionBase*>();
    ProgressableObjective* point = thisProgressable_.Get();
    if (!upgraded || !*upgraded || !point || !point->gameObject().activeInHierarchy()) return;
    const SectionBase* own = point->ParentSectionBase();
    // Kinds are compared, not pointers, so an upgrade of another section of the same kind also
    // runs the actions.
    if (own && own->Type() == (*upgraded)->Type()) eng::Invoke(onUpgraded);
}

}  // namespace slopeside
