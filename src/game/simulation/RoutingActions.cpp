/*
 * Decides where clients go and books what they pay. A new client gets its first target here, and
 * after a service the next one is chosen from the counters and flags kept on the client itself:
 * visits made, lift rides, skis and whether the toilets round was already tried. A choice ends in
 * SetProgressableObjective or, when no usable point is found, in GoHome. Payment reads the
 * client's current target, so it has to run while that still names the point that served it.
 */
#include "game/simulation/RoutingActions.h"

#include "engine/core/Log.h"
#include "game/economy/Parking.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/GameController.h"
#include "game/foundation/RandomUtil.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/NavMeshUtil.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/simulation/RandomClientsSpawnRanges.h"
#include "game/tutorial/TutorialController.h"

namespace slopeside {
namespace {

// Without a tutorial in the loaded scenes every tutorial step counts as completed.
bool StepCompleted(TutorialStepType step) {
    const TutorialController* t = TutorialController::Instance();
    return !t || t->IsStepCompleted(step);
}

}  // namespace

eng::Routine ClientAgentFirstActionAfterSpawn::GetActionEnumerator(ClientAgent& agent) {
    // Counted before the kinds of client are told apart, so ordinary arrivals also shift the odd
    // and even turns used for recreated clients below.
    ++globalSpawnCounter;
    SectionsController* sections = SectionsController::Instance();
    if (!sections) co_return;
    const bool recreated = agent.Car && agent.Car->ForcedSpawnOnNewSession;
    if (!recreated) {
        ProgressableObjective* target = nullptr;
        if (agent.IsVipClient) {
            if (auto* exit = sections->GetNonSectionUsableObjectiveByType(NonUsableObjectiveType::VipExit))
                agent.SetCurrentFloorType(exit->FloorType());
            // A VIP skips the entrance and starts at the least occupied point; the toilets are
            // ruled out as a first stop.
            target = sections->GetLeastOccupancyProgressableObjectiveExcept({SectionType::ToiToi, SectionType::ParkEntrance});
        } else {
            if (const ParkingController* pc = ParkingController::Instance(); pc && pc->Parking())
                agent.SetCurrentFloorType(pc->Parking()->floorType);
            target = sections->GetProgressableObjective(SectionType::ParkEntrance, false);
        }
        if (!target) {
            // Nowhere to go: home again rather than standing for ever beside the car.
            agent.GoHome();
            co_return;
        }
        agent.SetProgressableObjective(target, false);
        co_await eng::NextFrame();
        co_return;
    }
    // Until the entrance step is completed, recreated clients can only be sent to the entrance,
    // and none of them is scattered over the level.
    const bool entranceDone = StepCompleted(TutorialStepType::ParkEntranceUpgrade);
    ProgressableObjective* target =
        entranceDone ? sections->GetRandomProgressableObjectiveExcept({SectionType::ToiToi, SectionType::ParkEntrance})
                     : sections->GetProgressableObjective(SectionType::ParkEntrance, true);
    if (!target) {
        agent.GoHome();  // nothing to queue at: home rather than standing for ever
        co_return;
    }
    // Recreated clients alternate: at counts 1, 3 and 5 the client is put at a random place and
    // walks to its target, at 2 and 4 it is placed at the queue directly.
    if (entranceDone && globalSpawnCounter % 2 == 1) {
        if (RandomClientsSpawnRanges* ranges = RandomClientsSpawnRanges::Instance()) ranges->SetAgentRandomPosition(agent);
        agent.SetProgressableObjective(target, false);
        co_return;
    }
    if (SectionBase* s = target->ParentSectionBase()) agent.SetCurrentFloorType(s->FloorType());
    agent.SetProgressableObjective(target, false);
    // The run waits below and the client may be destroyed meanwhile, so it is reached through a
    // Ref and checked again after the waits.
    const eng::Ref<ClientAgent> client(&agent);
    const eng::Ref<eng::NavAgent> nav(agent.Agent());
    if (!target->HasActionBeforeGoToQueue()) {
        // A missing or destroyed nav agent counts as ready, otherwise the wait would never end.
        // The lambda needs a name because WaitUntil receives only a reference to it, which must
        // stay valid across the wait.
        auto onMesh = [nav] { return !nav || nav->isOnNavMesh(); };
        co_await eng::WaitUntil(std::cref(onMesh));
        // The client joins on its next frame; place it then.
        co_await eng::NextFrame();
        if (client) client->ForceSetQueuePosition();
    } else if (nav) {
        // With a step to run before queueing there is no queue place to force yet; the client
        // jumps to the destination its nav agent holds now.
        nav->Warp(nav->destination());
    }
}

eng::Routine GoToNextTargetOrExit::GetActionEnumerator(ClientAgent& agent) {
    Choose(agent);
    co_await eng::NextFrame();
}

void GoToNextTargetOrExit::Choose(ClientAgent& agent) {
    if (ProgressableObjective* forced = agent.ForcedTutorialNextProgressableTarget.Get()) {
        // Cleared before use, so a forced target steers one choice only and the next call follows
        // the normal rules.
        agent.ForcedTutorialNextProgressableTarget.Reset();
        agent.SetProgressableObjective(forced, false);
        return;
    }
    SectionsController* sections = SectionsController::Instance();
    const ClientsController* clients = ClientsController::Instance();
    if (!sections || !clients) return;
    const ClientsData& d = clients->Data();
    // Once the toilets round has been tried this check is skipped, so a client without skis is no
    // longer sent to the rental or home from here.
    if (!agent.HasOwnSkis && !agent.HasRentSkis && !agent.IsTravelledObjectivesReseted) {
        ProgressableObjective* rental = sections->GetProgressableObjective(SectionType::SkiRental, false);
        // Without skis and without a rental to get them from, the visit is over.
        if (rental) agent.SetProgressableObjective(rental, false);
        else agent.GoHome();
        return;
    }
    const int n = agent.TravelledObjectivesCount;
    // Routing is defined for up to three counted visits; more are treated as three.
    const int limit = std::min(d.clientsObjectiveCount, 3);
    // With clientsObjectiveCount at 5 the limit is 3, so counts 0, 1 and 2 still get a visit; at 2
    // a client with two visits falls through to the toilets.
    if (n < limit) {
        bool lift = false;
        // A client with no previous target always starts with the lift, whatever the draw gives.
        // On the third visit the earlier rides decide: none makes the lift certain, two rule it
        // out, and one leaves it to chance.
        if (n == 0) lift = RandomUtil::GetRandomTrue(d.clientFirstObjectiveSnowLiftChance) || !agent.PreviousProgressableTarget;
        else if (n == 1) lift = RandomUtil::GetRandomTrue(d.clientSecondObjectiveSnowLiftChance);
        else if (agent.TravelledSnowLiftCount >= 2) lift = false;
        else if (agent.TravelledSnowLiftCount == 1) lift = RandomUtil::GetRandomTrue(d.clientFirstObjectiveSnowLiftChance);
        else lift = true;
        ProgressableObjective* next =
            lift ? sections->GetProgressableObjective(SectionType::DefaultSnowLift, false) : NextSection(agent);
        if (!next) {
            // Sent to the lift without a usable gate, or to a section when none is open: the
            // client goes home instead of standing for ever.
            agent.GoHome();
            return;
        }
        agent.SetProgressableObjective(next, false);
        return;
    }
    if (!agent.IsTravelledObjectivesReseted) {
        // Set even when no toilets turn out to be usable, so this branch runs at most once until
        // the flag is cleared.
        agent.IsTravelledObjectivesReseted = true;
        const SectionBase* toilets = sections->GetSectionByType(SectionType::ToiToi);
        if (toilets && toilets->IsBought) {
            if (ProgressableObjective* t = sections->GetProgressableObjective(SectionType::ToiToi, false)) {
                // Zeroing the count opens a second round of visits after the toilets. The flag
                // stays set, so reaching the limit again leads home.
                agent.TravelledObjectivesCount = 0;
                agent.SetProgressableObjective(t, false);
                return;
            }
        }
        // This recursion goes one level deep: the flag is now set and the count is still at the
        // limit, so the second call reaches GoHome.
        Choose(agent);  // no toilets: straight home
        return;
    }
    agent.GoHome();
}

ProgressableObjective* GoToNextTargetOrExit::NextSection(ClientAgent& agent) const {
    // A fixed target may be empty or gone; the null result makes Choose send the client home.
    if (!random) return target.Get();
    SectionsController* sections = SectionsController::Instance();
    if (!sections) return nullptr;
    const ProgressableObjective* prev = agent.PreviousProgressableTarget.Get();
    const SectionBase* prevSection = prev ? const_cast<ProgressableObjective*>(prev)->ParentSectionBase() : nullptr;
    const SectionBase* rental = sections->GetSectionByType(SectionType::SkiRental);
    // Here the previous section is not excluded: there is none, or it is an Automat and no rental
    // has been bought, in which case the Automat may be picked again.
    if (!prevSection || (prevSection->Type() == SectionType::Automat && !(rental && rental->IsBought)))
        return sections->GetLeastOccupancyProgressableObjectiveExcept(
            {SectionType::ParkEntrance, SectionType::ToiToi, SectionType::DefaultSnowLift});
    const SectionType p = canReusePreviousSection ? SectionType::None : prevSection->Type();
    return sections->GetLeastOccupancyProgressableObjectiveExcept(
        {p, SectionType::ParkEntrance, SectionType::ToiToi, SectionType::DefaultSnowLift});
}

eng::Routine ClientAgentPayAction::GetActionEnumerator(ClientAgent& agent) {
    ProgressableObjective* target = agent.ProgressableTarget.Get();
    SectionBase* section = target ? target->ParentSectionBase() : nullptr;
    SectionsController* sections = SectionsController::Instance();
    GameController* wallet = GameController::Instance();
    // Nothing is paid unless the target's section is profitable and both controllers exist; the
    // run then just waits its frame.
    if (section && section->AsProfitable() && sections && wallet) {
        const double profit = sections->GetProfit(section);
        agent.PlayParticles(ClientAgentParticles::Pay);
        const eng::SceneObject* locator = worldTextLocator.Get();
        const eng::Transform& from = locator ? locator->transform() : agent.transform();
        // The offset is in the local space of the locator or client, so the text's starting point
        // turns with it.
        const eng::Vec3 at = worldTextOffset == eng::Vec3(0.0f) ? from.position() : from.TransformPoint(worldTextOffset);
        wallet->AddMoneyWithCreateWorldCanvasText(at, profit, 1.0f);
        // The statistics get the same amount as the wallet, but the payment does not depend on
        // them being there.
        if (ClientsController* clients = ClientsController::Instance()) clients->RecordPayment(section->Type(), profit);
    }
    co_await eng::NextFrame();
}

}  // namespace slopeside
