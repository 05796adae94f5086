/*
 * Runs the general behaviour steps as coroutines: a step acts on the client or a scene object,
 * then suspends for a frame, a delay, an animation, a walk or a tween. The client, the step or a
 * scene object may go away meanwhile, so code that continues after a wait tests eng::Ref handles
 * again and works from settings copied into locals beforehand. Two steps share state through the
 * client: ClientAgentUndressAction leaves a locator there, and
 * SetDestinationToTemporaryLocatorAction walks back to it. GoToAndUseRandomItemFromLocatorAction
 * builds on other steps, applying a walk style and running the step of the place it reached.
 */
#include "game/simulation/ClientSteps.h"

#include <algorithm>

#include "engine/anim/MeshFilter.h"
#include "engine/core/Log.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/RandomUtil.h"
#include "game/simulation/AgentLook.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/simulation/StepSupport.h"

namespace slopeside {

namespace {
// The chance test of the particle steps: a chance of 0 never plays.
bool Roll(float chance) { return chance > 0.0f && RandomUtil::GetRandomTrue(chance); }
}  // namespace

eng::Routine ActivateClientAgentItemAction::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    if (!activateItemAfterAnimation) agent.SetCurrentActiveItem(itemType);
    // With no state to play, the step ends after one frame and the hide flag is not looked at, so
    // an item shown above stays shown.
    if (animatorStateName.empty()) {
        co_await eng::NextFrame();
        co_return;
    }
    // Copied before the wait, because the lines after it may run when this step no longer exists.
    const AgentItem::ItemType type = itemType;
    const bool after = activateItemAfterAnimation, hide = hideAfterAnimation;
    steps::CrossFade(agent, animatorStateName);
    if (waitForFinishAnimation) co_await steps::WaitStatePlayed(eng::Ref<eng::Animator>(agent.Animator()), animatorStateName, false);
    else co_await eng::NextFrame();
    if (!client) co_return;
    if (after) client->SetCurrentActiveItem(type);
    // Hiding comes last: with both flags set the item is activated and replaced by None in the
    // same frame. To leave it in the client's hands, hideAfterAnimation must be off.
    if (hide) client->SetCurrentActiveItem(AgentItem::ItemType::None);
}

eng::Routine ActivateClientAgentPartialItemAction::GetActionEnumerator(ClientAgent& agent) {
    // A client without AgentItems changes nothing but still spends the frame below, so the timing
    // of a sequence stays the same.
    if (AgentItems* items = agent.ClientAgentItems()) {
        if (partialItemGroup == PartialItemGroup::None) items->SetAllPartialItemGroupsDisabled(itemType);
        else items->SetPartialItemGroupActive(itemType, partialItemGroup, true);
    }
    co_await eng::NextFrame();
}

eng::Routine ActivateClientAgentSkisItemAction::GetActionEnumerator(ClientAgent& agent) {
    // With the check on, a client that has neither rented nor own equipment keeps its current item
    // place. With it off, the place is set for everyone.
    if (!checkHasSkisCondition || agent.HasRentSkis || agent.HasOwnSkis) agent.SetCurrentActiveItemPlace(itemType);
    co_await eng::NextFrame();
}

// Shared by dressing and undressing; only the clothes type differs. The clothes change changeDelay
// seconds into the animation, under the particles, and the routine then waits for the state to
// finish. The type travels as an int, so the header needs no ClientAgentClothes.
eng::Routine ClientAgentDressUpAction::ChangeClothes(ClientAgent& agent, int clothesType) {
    const eng::Ref<ClientAgent> client(&agent);
    // Kept in the routine's frame because the name is needed again after the delay.
    const std::string state = animatorStateName;
    steps::CrossFade(agent, state);
    if (changeDelay > 0.0f) co_await eng::WaitForSeconds(changeDelay);
    if (!client) co_return;
    client->PlayParticles(ClientAgentParticles::ClothesParticles);
    if (auto* clothes = client->GetComponentInChildren<ClientAgentClothes>(true))
        clothes->SetCurrentClothesType(static_cast<ClientAgentClothes::ClothesType>(clothesType));
    co_await steps::WaitStatePlayed(eng::Ref<eng::Animator>(client->Animator()), state, false);
}

eng::Routine ClientAgentDressUpAction::GetActionEnumerator(ClientAgent& agent) {
    co_await ChangeClothes(agent, static_cast<int>(ClientAgentClothes::ClothesType::Base));
}

eng::Routine ClientAgentUndressAction::GetActionEnumerator(ClientAgent& agent) {
    // Stored before the first wait, so the way back is known even if the run is cut short during
    // the animation.
    agent.TemporaryLocator = &gameObject();
    co_await ChangeClothes(agent, static_cast<int>(ClientAgentClothes::ClothesType::Naked));
}

eng::Routine ClientAgentSetAnimatorCarryingLayerWeightAction::GetActionEnumerator(ClientAgent& agent) {
    steps::SetLayerWeight(agent, agent.CarryLayer, isCarrying ? 1.0f : 0.0f);
    co_await eng::NextFrame();
}

// Separate from the routine so that GoToAndUseRandomItemFromLocatorAction can change the style
// between its walk and its turn without spending a frame.
void ClientAgentSetAnimatorWalkStateAction::Apply(ClientAgent& agent) const {
    agent.ResetWalkStateType();
    agent.SetWalkStateType(type);
}

eng::Routine ClientAgentSetAnimatorWalkStateAction::GetActionEnumerator(ClientAgent& agent) {
    Apply(agent);
    co_await eng::NextFrame();
}

eng::Routine ClientLookAtTweenAction::GetActionEnumerator(ClientAgent& agent) {
    eng::SceneObject* t = target.Get();
    if (!t) co_return;
    const eng::Tween turn = lookToTargetDirection ? steps::FaceDirection(agent, t->transform().forward(), duration, true)
                                                  : steps::FacePoint(agent, t->transform().position(), duration, true);
    // Without waitForFinish the turn goes on by itself while the sequence moves to its next step.
    if (waitForFinish) co_await eng::WaitTween(turn);
    else co_await eng::NextFrame();
}

eng::Routine ClientMoveTweenAction::GetActionEnumerator(ClientAgent& agent) {
    eng::SceneObject* t = target.Get();
    if (!t) co_return;
    const eng::Ref<ClientAgent> client(&agent);
    // Read now, since after the slide only the client is tested, not this step.
    const bool enableAtEnd = enableNavMeshAgentOnEnd;
    if (disableNavMeshAgentOnStart) steps::DisableAgent(agent, false);
    // Not waited for: the 0.15 s turn runs alongside the 0.5 s slide and is over well before it
    // ends.
    steps::FaceDirection(agent, t->transform().forward(), 0.15f, false);
    co_await eng::WaitTween(eng::Tweens::Move(agent.gameObject(), t->transform().position(), 0.5f));
    if (client && enableAtEnd) steps::EnableAgent(*client);
}

eng::Routine EnableAgentRenderersAction::GetActionEnumerator(ClientAgent& agent) {
    agent.SetRenderersEnabled(true);
    co_await eng::NextFrame();
}

eng::Routine GoToAndUseRandomItemFromLocatorAction::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    const eng::Ref<GoToAndUseRandomItemFromLocatorAction> self(this);
    // The + 1 lets the maximum itself be drawn: a setting of 3 asks for (1, 4) and gives 1 to 3
    // visits. A setting of 0 or less is raised to 1, so one visit is still made.
    const int count = RandomUtil::GetRandomValue(1, std::max(1, maxRandomPlacesCount) + 1);
    for (int i = 0; i < count; ++i) {
        // Tested anew each round because the previous place's step ran in between, and the list is
        // read from this step, not from a copy.
        if (!self || !client || self->locatorsWithBehaviours.empty()) co_return;
        const eng::Ref<BehaviourAction> place = RandomUtil::GetRandom(self->locatorsWithBehaviours);
        // An empty entry ends the whole run, not just this visit.
        if (!place) co_return;
        co_await steps::WalkTo(*client, steps::AtHeightOf(*client, place->transform().position()));
        if (!self || !client || !place) co_return;
        if (const ClientAgentSetAnimatorWalkStateAction* walk = self->animatorWalkStateAction.Get()) walk->Apply(*client);
        if (self->lookAtLocatorDirection)
            co_await eng::WaitTween(steps::FaceDirection(*client, place->transform().forward(), 0.3f, true));
        // This step is not tested here because nothing of it is read before the loop's head tests
        // it again.
        if (!client || !place) co_return;
        // The place's own step runs to its end inside this one, so the next walk starts only after
        // it.
        co_await place->Run(*client);
    }
}

eng::Routine PlayClientAgentAnimatorStateAction::GetActionEnumerator(ClientAgent& agent) {
    // When the cross-fade reports failure there is no state to wait for, so the step takes one
    // frame, as it does when it need not wait.
    if (!steps::CrossFade(agent, animatorStateName) || !waitForFinish) {
        co_await eng::NextFrame();
        co_return;
    }
    co_await steps::WaitStatePlayed(eng::Ref<eng::Animator>(agent.Animator()), animatorStateName, true);
}

eng::Routine PlayClientAgentParticlesAction::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    const int kind = type;
    const float odds = chance;
    if (timeDelay > 0.0f) co_await eng::WaitForSeconds(timeDelay);
    else co_await eng::NextFrame();
    // The chance is rolled after the delay, so a run that plays nothing takes just as long as one
    // that does.
    if (client && Roll(odds)) client->PlayParticles(kind);
}

eng::Routine PlayClientAgentRandomParticlesAction::GetActionEnumerator(ClientAgent& agent) {
    if (!types.empty() && Roll(chance)) agent.PlayParticles(RandomUtil::GetRandom(types));
    co_await eng::NextFrame();
}

eng::Routine PlayLegacyAnimationAction::GetActionEnumerator(ClientAgent&) {
    const eng::Ref<eng::LegacyAnimation> player = animationComponent;
    const std::string name = clip;
    // A clip that does not start ends the run at once; otherwise the first wait below would have
    // nothing to see playing.
    if (!player || !player->Play(name)) co_return;
    // One reference into this routine's frame keeps the conditions small enough to be held
    // inside the wait without an allocation.
    const struct {
        eng::Ref<eng::LegacyAnimation> player;
        const eng::LegacyAnimation* p;
        const std::string& name;
    } w{player, player.Get(), name};
    // Two waits in turn: first until the clip is seen playing, then until it is not. Testing only
    // for the stop could end at once if the clip is not yet reported as playing. A player that has
    // gone satisfies both, and is tested before the raw pointer is used.
    const auto playing = [&w] { return !w.player || w.p->IsPlaying(w.name); };
    co_await eng::WaitUntil(playing);
    const auto stopped = [&w] { return !w.player || !w.p->IsPlaying(w.name); };
    co_await eng::WaitUntil(stopped);
}

// Authored length of the states divided by the length of one service: 6 s of states for a 3 s
// service gives 2, double speed; for a 12 s service it gives 0.5.
float PlayOtherAnimatorStateAction::Multiplier() const {
    // No authored length means normal speed; dividing 0 by the service time would give a factor of
    // 0.
    if (statesTotalTime == 0.0f) return 1.0f;
    ProgressableObjective* point = progressable.Get();
    if (!point) return 1.0f;
    float service = point->ProgressMaxValue;
    // A point without a positive duration of its own takes the processing time of its section.
    if (service <= 0.0f)
        if (const SectionBase* s = point->ParentSectionBase()) service = SectionsController::GetProcessingTime(*s);
    // A service without duration ends at once: the states play at their own speed.
    return service > 0.0f ? statesTotalTime / service : 1.0f;
}

eng::Routine PlayOtherAnimatorStateAction::GetActionEnumerator(ClientAgent&) {
    if (eng::Animator* a = animator.Get()) {
        a->CrossFade(stateName, GlobalSettingsController::Settings().animatorCrossFadeDuration);
        // Without a service point the parameter keeps the value it had. The step does not wait for
        // the states; it only starts them.
        if (progressable) a->SetFloat(MultiplierParameter, Multiplier());
    }
    co_await eng::NextFrame();
}

eng::Routine PlayParticlesAction::GetActionEnumerator(ClientAgent&) {
    // Reference and setting are copied so that the effect still plays if this step goes during the
    // delay.
    const eng::Ref<eng::ParticleSystem> system = particles;
    const bool children = withChildren;
    if (timeDelay > 0.0f) co_await eng::WaitForSeconds(timeDelay);
    else co_await eng::NextFrame();
    if (system) system->Play(children);
}

eng::Routine StopParticlesAction::GetActionEnumerator(ClientAgent&) {
    const eng::Ref<eng::ParticleSystem> system = particles;
    const bool children = withChildren;
    const eng::ParticleSystemStopBehavior how = particleSystemStopBehavior;
    if (timeDelay > 0.0f) co_await eng::WaitForSeconds(timeDelay);
    else co_await eng::NextFrame();
    if (system) system->Stop(children, how);
}

eng::Routine SetDestinationAction::GetActionEnumerator(ClientAgent& agent) {
    if (eng::SceneObject* l = locator.Get()) co_await steps::WalkTo(agent, l->transform().position());
}

eng::Routine SetDestinationToTemporaryLocatorAction::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    // A copy, so a later undressing that changes the client's locator does not redirect this walk.
    const eng::Ref<eng::SceneObject> place = agent.TemporaryLocator;
    if (!place) co_return;
    co_await steps::WalkTo(agent, place->transform().position());
    // Standing on the place, "towards it" is its own direction.
    if (client && place) co_await eng::WaitTween(steps::FaceDirection(*client, place->transform().forward(), 0.3f, true));
}

eng::Routine SetSceneObjectActiveAction::GetActionEnumerator(ClientAgent&) {
    // A missing object is passed over, but the frame is still spent.
    if (eng::SceneObject* o = targetObject.Get()) o->SetActive(isActive);
    co_await eng::NextFrame();
}

eng::Routine SetRandomDestinationInsideColliderAction::GetActionEnumerator(ClientAgent& agent) {
    eng::BoxCollider* box = locator.Get();
    // An object switched off through one of its parents counts as out of use too.
    if (!box || !box->gameObject().activeInHierarchy()) co_return;
    co_await steps::WalkTo(agent, RandomUtil::GetRandomPointInBounds(box->bounds()));
}

eng::Routine SetRandomLocatorDestinationAction::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<ClientAgent> client(&agent);
    const eng::Ref<eng::SceneObject> place = RandomUtil::GetRandom(locatorsCollection);
    const bool look = lookAtLocatorDirection;
    if (!place) co_return;
    co_await steps::WalkTo(agent, steps::AtHeightOf(agent, place->transform().position()));
    // Not waited for: the sequence moves on while the client is still turning.
    if (client && place && look) steps::FaceDirection(*client, place->transform().forward(), 0.5f, true);
}

eng::Routine SetSnowboardOrSkisSceneObjectActiveAction::GetActionEnumerator(ClientAgent& agent) {
    auto* look = agent.GetComponentInChildren<SkisAndSnowboardMeshReplaceComponent>(true);
    const bool skier = agent.ItemGroupType == AgentSkisItem::ItemGroupType::Skis;
    // Gives every mesh filter below the object the client's mesh; an empty mesh name leaves the
    // authored one.
    const auto dress = [](eng::SceneObject* o, const std::string& mesh) {
        if (!o || mesh.empty()) return;
        o->ForEachComponentInChildren<eng::MeshFilter>([&mesh](eng::MeshFilter& f) { f.mesh = mesh; }, true);
    };
    if (look) {
        dress(skisObject.Get(), look->GetCurrentSkisMesh());
        dress(snowboardObject.Get(), look->GetCurrentSnowboardMesh());
    }
    // At most one of the two is shown: isActive with a skier shows the skis and hides the
    // snowboard, and isActive off hides both.
    if (eng::SceneObject* s = skisObject.Get()) s->SetActive(skier && isActive);
    if (eng::SceneObject* s = snowboardObject.Get()) s->SetActive(!skier && isActive);
    co_await eng::NextFrame();
}

eng::Routine TweenPositionAction::GetActionEnumerator(ClientAgent& agent) {
    eng::SceneObject* t = target.Get();
    if (!t) co_return;
    // Moves the object only: unlike ClientMoveTweenAction it neither turns the client nor switches
    // its navigation agent.
    co_await eng::WaitTween(eng::Tweens::Move(agent.gameObject(), t->transform().position(), duration));
}

eng::Routine WaitForSecondsAction::GetActionEnumerator(ClientAgent&) { co_await eng::WaitForSeconds(time); }

}  // namespace slopeside
