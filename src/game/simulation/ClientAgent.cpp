#include "game/simulation/ClientAgent.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "engine/anim/Animator.h"
#include "engine/anim/Renderer.h"
#include "engine/anim/TrailRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/time/Time.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionSnowLift.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/RandomUtil.h"
#include "game/progression/EpicUpgradesController.h"
#include "game/simulation/AgentLook.h"
#include "game/simulation/BehaviourAction.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/NavMeshUtil.h"
#include "game/simulation/ProgressableObjective.h"

namespace slopeside {

namespace {
// The clients that follow epic upgrades, behind one registration on the event bus: a listener
// a client would take some 300 bytes of the bus's tables, and the clients do not depend on
// each other's answer (each sets its own speed), so one call goes round them all.
struct UpgradeFollowers {
    std::vector<ClientAgent*> clients;
    void OnUpgraded(const Payload& p);
};
UpgradeFollowers& Followers() {
    static UpgradeFollowers f;
    return f;
}
}  // namespace

void ClientAgent::FollowUpgrades(bool follow) {
    auto& list = Followers().clients;
    if (follow == (upgradeSlot_ >= 0)) return;
    if (follow) {
        if (list.empty())
            EventsController::RegisterListener(EpicUpgradesControllerEventType::EpicUpgradeUpgraded, &Followers(),
                                               &UpgradeFollowers::OnUpgraded);
        upgradeSlot_ = static_cast<int32_t>(list.size());
        list.push_back(this);
        return;
    }
    const size_t slot = static_cast<size_t>(upgradeSlot_);
    list[slot] = list.back();
    list[slot]->upgradeSlot_ = static_cast<int32_t>(slot);
    list.pop_back();
    upgradeSlot_ = -1;
    if (list.empty())
        EventsController::UnregisterListener(EpicUpgradesControllerEventType::EpicUpgradeUpgraded, &Followers(),
                                             &UpgradeFollowers::OnUpgraded);
}

void UpgradeFollowers::OnUpgraded(const Payload& p) {
    // By index: a client's handler adds or removes no follower.
    for (size_t i = 0; i < clients.size(); ++i) clients[i]->OnEpicUpgradeUpgraded(p);
}

ClientAgent::~ClientAgent() {
    // Whichever goes first, the agent never keeps a listener that is gone, nor the animator a
    // flag that is gone.
    if (agent_) agent_->SetWalkListener(nullptr);
    if (eng::Animator* a = animator_.Get()) a->ForgetMirror(&walking_);
    gameObject().transform().UnwatchTurn();
    FollowUpgrades(false);
    // A client destroyed without OnDestroy (never awoken) still leaves its list: a service
    // point's list holds only live clients.
    if (ProgressableObjective* t = listedIn_.Get()) t->RemoveClient(this);
}

void ClientAgent::Awake() {
    eng::Transform::SetTurnHandler(&ClientAgent::OnTurned);
    eng::NavAgent* nav = GetComponent<eng::NavAgent>();
    nav_ = nav;
    agent_ = nav;
    walkListener_.self = this;
    if (nav) nav->SetWalkListener(&walkListener_);
    eng::Animator* animator = GetComponentInChildren<eng::Animator>(true);
    animator_ = animator;
    if (animator) {
        walkingParameter_ = animator->ParameterIndex(isWalkingParamName, eng::AnimatorParameterType::Bool);
        animator->MirrorBool(walkingParameter_, &walking_);
    }
    items_ = GetComponentInChildren<AgentItems>(true);
    // Collected into a list kept between spawns, then copied at its exact size into pooled
    // storage: a client's arrival then takes nothing from the general heap here.
    static std::vector<eng::Renderer*> found;
    found.clear();
    gameObject().GetComponentsInChildren<eng::Renderer>(found, true);
    renderers_.reserve(found.size());
    for (eng::Renderer* r : found) renderers_.emplace_back(r);
}

void ClientAgent::OnEnable() {
    // A service's start and completion reach the client it concerns directly (the service point
    // calls OnProgressableStarted/Completed); only the rest of the game listens to the events.
    FollowUpgrades(true);
}

void ClientAgent::OnDestroy() {
    if (agent_) agent_->SetWalkListener(nullptr);
    agent_ = nullptr;
    turns_ = false;
    FollowUpgrades(false);
    // No list keeps a client that is gone.
    if (ProgressableObjective* t = ProgressableTarget.Get()) t->RemoveClient(this);
    if (ProgressableObjective* t = PotentialProgressableTarget.Get()) t->RemoveClient(this);
    if (ProgressableObjective* t = listedIn_.Get()) t->RemoveClient(this);
}

void ClientAgent::SetQueueTimeArrival(float time) {
    if (QueueTimeArrival == time) return;
    QueueTimeArrival = time;
    if (ProgressableObjective* t = listedIn_.Get()) t->OnArrivalChanged(*this);
}

// ----------------------------------------------------------------------------------- set-up

void ClientAgent::Set(CarAgent* car) {
    Car = car;
    Set(false);
}

void ClientAgent::Set(bool forceHasOwnSkis) {
    TravelledSnowLiftCount = 0;
    TravelledObjectivesCount = 0;
    ItemGroupType = RandomUtil::GetRandomTrue(0.5f) ? AgentSkisItem::ItemGroupType::Skis : AgentSkisItem::ItemGroupType::Snowboard;
    const ClientsController* clients = ClientsController::Instance();
    HasOwnSkis = forceHasOwnSkis || !clients || clients->HasOwnSkis();
    SetWalkStateType(HasOwnSkis ? WalkAnimationStateType::WalkWithSkisOnHands : WalkAnimationStateType::WalkDefault);
    SetCurrentActiveItemPlace(HasOwnSkis ? AgentSkisItem::ItemPlaceType::InHands : AgentSkisItem::ItemPlaceType::None);
    SetCurrentActiveItem(AgentItem::ItemType::None);
    if (BehaviourAction* spawn = spawnBehaviourAction.Get()) StartRoutine(spawn->Run(*this));
    SetAgentSpeed();
    SetSkiTrailEffectsActive(false);
    // The skis and snowboard look is chosen once per client (the component keeps its choice).
    if (!meshesChosen_)
        if (auto* look = GetComponentInChildren<SkisAndSnowboardMeshReplaceComponent>(true)) look->SetRandom();
    meshesChosen_ = true;
}

void ClientAgent::SetAgentSpeed() {
    eng::NavAgent* nav = nav_.Get();
    const ClientsController* clients = ClientsController::Instance();
    if (!nav || !clients) return;
    float bonus = 0.0f;
    // Without the epic upgrades controller in the loaded scenes there is no bonus.
    if (const EpicUpgradesController* epic = EpicUpgradesController::Instance())
        if (const EpicUpgrade* u = epic->GetEpicUpgradeByType(EpicUpgradeType::HungrySkiers))
            bonus = EpicUpgradesController::GetCurrentBonusValue(*u);
    nav->speed = clients->Data().clientSpeed * (1.0f + bonus);
}

void ClientAgent::OnEpicUpgradeUpgraded(const Payload& p) {
    if (const auto* u = p.TryGet<const EpicUpgrade*>(); u && *u && (*u)->Data && (*u)->Data->epicUpgradeType == EpicUpgradeType::HungrySkiers) SetAgentSpeed();
}

void ClientAgent::SetCurrentActiveItem(AgentItem::ItemType type) {
    if (AgentItems* i = items_.Get()) i->SetCurrentActiveItem(type);
}

void ClientAgent::SetCurrentActiveItemPlace(AgentSkisItem::ItemPlaceType place) {
    if (AgentItems* i = items_.Get()) i->SetCurrentActiveItemPlace(place, ItemGroupType);
}

void ClientAgent::PlayParticles(int particleType) {
    if (ClientAgentParticles* p = clientAgentParticles.Get()) p->Play(particleType);
}

void ClientAgent::SetSkiTrailEffectsActive(bool state) {
    IsSkiing = state;
    if (ItemGroupType == AgentSkisItem::ItemGroupType::Snowboard) {
        if (auto* t = snowboardTrailEffect.Get()) t->emitting = state;
    } else {
        for (const auto& t : skiTrailEffects)
            if (t) t->emitting = state;
    }
}

void ClientAgent::DisableAllSkiTrailEffects() {
    if (auto* t = snowboardTrailEffect.Get()) t->emitting = false;
    for (const auto& t : skiTrailEffects)
        if (t) t->emitting = false;
}

void ClientAgent::SetUseSkiSlopeAnimation(bool isUsing) {
    eng::SceneObject* animObj = animatorObject.Get();
    if (animObj) animObj->transform().SetLocalRotation(eng::kQuatIdentity);
    eng::Animator* a = animator_.Get();
    if (!a) return;
    if (!isUsing) {
        a->Play("Idle");
    } else if (ItemGroupType == AgentSkisItem::ItemGroupType::Skis) {
        a->Play("SkiingPose");
    } else {
        if (animObj) animObj->transform().SetLocalEulerAngles({0.0f, -90.0f, 0.0f});
        a->Play("SnowboardPose");
    }
}

void ClientAgent::ResetWalkStateType() {
    walkStateType_ = WalkAnimationStateType::None;
    activeWalkStateType = WalkAnimationStateType::None;
    if (eng::Animator* a = animator_.Get()) a->SetBool(walkingParameter_, false);
    if (eng::NavAgent* nav = nav_.Get()) nav->ForgetWalkingReport();
}

void ClientAgent::SetWalkStateType(WalkAnimationStateType type) {
    walkStateType_ = type;
    if (type != activeWalkStateType) WantWalkingReports();
}

void ClientAgent::WantWalkingReports() {
    if (eng::NavAgent* nav = nav_.Get()) nav->RequestWalkingReports(true);
}

void ClientAgent::SetRenderersEnabled(bool enabled) {
    for (const auto& r : renderers_)
        if (r) r->SetEnabled(enabled);
}

// ------------------------------------------------------------------------------ each frame

void ClientAgent::Update() {
    UpdateRotation();
    ProgressableObjective* target = ProgressableTarget.Get();
    // A client already listed at its target (the common case) changes nothing by joining.
    if (target && (target->IsMarkedUnused || listedIn_.Id() != target->Id())) {
        UpdateJoinQueue();
        target = ProgressableTarget.Get();
    }
    // The clients controller, looked up at most once (again after the client left a queue).
    const ClientsController* clients = nullptr;
    if (target) UpdateChangeQueue(*target, clients);
    UpdateQueueEmoji(clients);
}

namespace {
bool SameBits(const eng::Quat& a, const eng::Quat& b) { return std::memcmp(&a, &b, sizeof(eng::Quat)) == 0; }
}  // namespace

void ClientAgent::HeadFor(const eng::Vec3& v) {
    turns_ = !(glm::dot(v, v) < 1e-10f);  // a standing client keeps its facing
    if (!turns_) return;
    const eng::Vec3 n = glm::normalize(v);
    // A walk speeding up or braking on a straight line keeps its direction's bits (nearly
    // always): its heading is the one already worked out.
    if (std::memcmp(&n.x, &headedX_, sizeof(float)) == 0 && std::memcmp(&n.z, &headedZ_, sizeof(float)) == 0) return;
    headedX_ = n.x;
    headedZ_ = n.z;
    const eng::Quat heading = glm::angleAxis(std::atan2(n.x, n.z), eng::kVec3Up);
    // A turn at rest stays so while the heading keeps every bit (a client speeding up or
    // slowing down on a straight line).
    if (std::memcmp(&heading.w, &headingW_, sizeof(float)) != 0 || std::memcmp(&heading.y, &headingY_, sizeof(float)) != 0)
        turnSettled_ = false;
    headingW_ = heading.w;
    headingY_ = heading.y;
}

void ClientAgent::UpdateRotation() {
    if (!turns_) return;
    const float t = std::clamp(eng::Time::deltaTime() * 30.0f, 0.0f, 1.0f);
    if (turnSettled_ && t == settledStep_) return;
    // The heading as the turn about the up axis built it (its x and z are zero times its y).
    const eng::Quat heading(headingW_, 0.0f * headingY_, headingY_, 0.0f * headingY_);
    eng::Transform& tf = transform();
    tf.UnwatchTurn();  // its own turn is no outside one
    const eng::Quat current = tf.rotation();
    const eng::Quat next = glm::slerp(current, heading, t);
    // Come to rest: from the same rotation, heading and step every later turn gives the same
    // bits again, so none is made until one of them changes. A parent's turns would not be
    // told, so a client with a parent keeps turning every frame.
    if (SameBits(next, current) && !tf.parent()) {
        tf.WatchTurn();
        turnSettled_ = tf.turnWatched();
        settledStep_ = t;
        if (turnSettled_) return;
    }
    turnSettled_ = false;
    tf.SetRotation(next);
}

void ClientAgent::OnTurned(eng::Transform& t) {
    // One client per object (the one whose turn came to rest armed the watch).
    if (ClientAgent* client = t.gameObject().GetComponent<ClientAgent>()) client->turnSettled_ = false;
}

bool ClientAgent::WalkListener::OnWalkingReport(bool walking, bool changed) {
    // Heard where the late updates run: only a client that takes part in the frame.
    if (!self->started() || !self->isActiveAndEnabled()) return false;
    CallHook(*self, "LateUpdate", [&] { self->ShowWalking(walking, changed); });
    return true;
}

void ClientAgent::ShowWalking(bool walking, bool changed) {
    eng::Animator* a = animator_.Get();
    if (!a) return;
    // Unchanged, the animator already holds the flag (only this client sets it).
    if (changed) a->SetBool(walkingParameter_, walking);
    if (!walking) return;
    // The look is shown: no reports until it changes again.
    if (eng::NavAgent* nav = nav_.Get()) nav->RequestWalkingReports(false);
    if (activeWalkStateType == walkStateType_) return;
    // Names held once: the animator takes its state by std::string.
    static const std::string kWalkDefault = "WalkDefault", kOnLegs = "WalkWithSkisOnLegs", kOnArm = "WalkWithSkisOnArm";
    const std::string* state = nullptr;
    switch (walkStateType_) {
        case WalkAnimationStateType::WalkDefault: state = &kWalkDefault; break;
        case WalkAnimationStateType::WalkWithSkisOnLegs: state = &kOnLegs; break;
        case WalkAnimationStateType::WalkWithSkisOnHands: state = &kOnArm; break;
        case WalkAnimationStateType::None: break;
    }
    if (state) a->CrossFade(*state, GlobalSettingsController::Settings().animatorCrossFadeDuration);
    activeWalkStateType = walkStateType_;
}

void ClientAgent::UpdateJoinQueue() {
    ProgressableObjective* target = ProgressableTarget.Get();
    if (!target) return;
    if (!target->IsMarkedUnused) {
        if (target->ContainsClientAgent(this)) return;
        timeInQueue = 0.0f;
        canPlayQueueParticlesAgain = true;
        changeQueueTimeProcess = 0.0f;
        lastProgressableStandIndex = target->StandIndex;
        target->AddClient(this);
        StopWaitForUse();
        waitForUse_ = StartRoutine(WaitForUse());
        // Each look reads the client's queue fields and its agent first: read ahead of its turn.
        world().routines().SetResumeHints(waitForUse_, &ProgressableTarget, agent_ ? &agent_->radius : nullptr);
        return;
    }
    if (target->IsBusy(this)) return;
    // The level object was replaced: move to the new point of the same stand (joined next frame).
    ProgressableObjective* next = nullptr;
    if (IProgressableSection* s = target->ParentSection()) {
        const auto& points = s->ProgressableObjectives;
        if (lastProgressableStandIndex >= 0 && lastProgressableStandIndex < static_cast<int>(points.size()))
            next = points[static_cast<size_t>(lastProgressableStandIndex)].Get();
    }
    // The old point forgets the client: it no longer waits there.
    target->RemoveClient(this);
    ProgressableTarget = next;
    if (next) return;
    // The new object has no stand of that index: rather than stand for ever, the client
    // leaves the queue and goes home.
    ResetProgressableTarget();
    GoHome();
}

void ClientAgent::StopWaitForUse() {
    if (waitForUse_) StopRoutine(waitForUse_);
    waitForUse_ = {};
}

// Every client in a queue holds this routine, so its frame is kept small: each turn ends in one
// wait (a look again after a while, twice in a row while walking up, or the next frame) and the
// looks between the waits are plain calls, whose locals stay out of the frame.
eng::Routine ClientAgent::WaitForUse() {
    SetQueueTimeArrival(NotArrived);
    eng::Vec3 lastPlace(std::numeric_limits<float>::max());
    if (agent_) agent_->autoBraking = false;
    for (;;) {
        ProgressableObjective* target = ProgressableTarget.Get();
        if (!target) co_return;
        double seconds = 0.25;
        int waits = 1;
        bool nextFrame = false;
        eng::Vec3 place;
        if (LookAtQueuePlace(*target, place)) {
            seconds = updateQueueTimeInterval;  // at the service point: looked at less often
        } else {
            // A new place (or no complete path to it yet): head there. The nearest-point query
            // behind it is the costliest part of a waiting client, so an unchanged place skips it.
            if (ShouldHeadTo(place, lastPlace)) co_await HeadTo(place);
            target = ProgressableTarget.Get();
            if (!target) co_return;
            switch (LookAfterHeading(*target)) {
                case QueueLook::WalkingUp:  // also after the first arrival, when the queue has moved on
                    waits = 2;
                    break;
                case QueueLook::First:
                    if (agent_) co_await WalkToServicePoint(*target);
                    target = ProgressableTarget.Get();
                    if (!target) co_return;
                    nextFrame = !TakeServicePoint(*target);  // never loop within one frame
                    break;
                case QueueLook::Waiting:
                    break;
            }
        }
        for (int i = 0; i < waits; ++i) co_await (nextFrame ? eng::NextFrame() : eng::WaitForSeconds(seconds));
    }
}

// The walks of WaitForUse, built outside it so that their arguments stay out of its frame (the
// agent through the pointer it clears when it goes, read again after every wait).
eng::Routine ClientAgent::HeadTo(const eng::Vec3& place) {
    return NavMeshUtil::WaitForSetDestinationWithPathCompleteStatus(eng::Ref<eng::NavAgent>(agent_), place);
}

eng::Routine ClientAgent::WalkToServicePoint(ProgressableObjective& target) {
    return NavMeshUtil::WaitForCompletePath(eng::Ref<eng::NavAgent>(agent_), target.GetQueuePosition(0));
}

bool ClientAgent::LookAtQueuePlace(ProgressableObjective& target, eng::Vec3& place) {
    const int index = target.GetQueueIndexByArrivalTimeAndDistance(this);
    place = target.GetQueuePosition(index);
    if (eng::NavAgent* nav = agent_) nav->autoBraking = !nav->isOnNavMesh() || nav->remainingDistance() < 4.0f * nav->radius;
    return target.IsBusy(this);
}

bool ClientAgent::ShouldHeadTo(const eng::Vec3& place, eng::Vec3& lastPlace) const {
    const eng::NavAgent* nav = agent_;
    const eng::Vec3 moved = place - lastPlace;
    if (!nav || !(glm::dot(moved, moved) > 1e-6f || nav->pathStatus() != eng::NavPathStatus::Complete || nav->pathPending()))
        return false;
    lastPlace = place;
    return true;
}

ClientAgent::QueueLook ClientAgent::LookAfterHeading(ProgressableObjective& target) {
    const eng::NavAgent* nav = agent_;
    if (nav && QueueTimeArrival == NotArrived && nav->remainingDistance() <= 2.0f * nav->radius)
        SetQueueTimeArrival(static_cast<float>(eng::Time::time()));
    if (nav && !NavMeshUtil::IsAgentPathComplete(*nav)) return QueueLook::WalkingUp;
    return target.IsFirstInQueue(this) && target.CanUse() ? QueueLook::First : QueueLook::Waiting;
}

bool ClientAgent::TakeServicePoint(ProgressableObjective& target) {
    bool oldBusy = false;
    if (IProgressableSection* s = target.ParentSection())
        for (const auto& old : s->PreviousLevelObjectProgressableObjectivesStillBusy)
            if (old && old->StandIndex == target.StandIndex && old->IsBusy()) oldBusy = true;
    if (oldBusy || target.IsBusy()) return false;
    target.SetCurrentAgent(this);
    return true;
}

void ClientAgent::UpdateChangeQueue(ProgressableObjective& target, const ClientsController*& clients) {
    if (!target.MayGiveUpHere(*this, clients)) return;
    changeQueueTimeProcess += eng::Time::deltaTime();
    if (changeQueueTimeProcess <= clients->Data().timeAfterClientChangeQueue || IsWalking()) return;
    changeQueueTimeProcess = 0.0f;
    const SectionBase* section = target.ParentSectionBase();
    if (ClientsController* counts = ClientsController::Instance(); counts && section) {
        const auto type = static_cast<size_t>(section->Type());
        if (type < counts->queueGiveUps.size()) ++counts->queueGiveUps[type];
    }
    clients = nullptr;  // leaving may change anything
    const eng::Ref<ProgressableObjective> left(&target);
    ResetProgressableTarget();
    IncrementPreviousTargetObjectiveCounter();
    if (left && left->HasChangeQueueAction()) {
        left->StartActionChangeQueue(*this);
    } else {
        // A content fault, reported once per kind of section (the line names only the kind)
        // rather than for every client who gives up on a queue (in a crowded resort that is
        // several a frame) or for every stand of the kind.
        static std::bitset<64> reported;
        const auto kind = static_cast<size_t>(section->Type());
        if (kind >= reported.size() || !reported[kind]) {
            if (kind < reported.size()) reported.set(kind);
            eng::Log::Warn("Missing change queue action reference: {}", SectionTypeName(section->Type()));
        }
        GoHome();  // without a target the client would stand for ever
    }
}

void ClientAgent::UpdateQueueEmoji(const ClientsController* clients) {
    if (QueueTimeArrival == NotArrived) return;
    if (!clients) clients = ClientsController::Instance();
    if (!clients) return;
    const ClientsData& d = clients->Data();
    timeInQueue += eng::Time::deltaTime();
    if (!canPlayQueueParticlesAgain) return;
    // The place in the queue matters only before the wait alone shows the emoji.
    auto farBack = [&] {
        const ProgressableObjective* target = ProgressableTarget.Get();
        return target ? target->QueueIndexAtLeast(this, d.minClientsToShowInstantQueueEmoji)
                      : 0 >= d.minClientsToShowInstantQueueEmoji;
    };
    if (timeInQueue > d.timeAfterShowQueueEmoji || farBack()) {
        if (RandomUtil::GetRandomTrue(d.queueEmojiChance)) {
            static constexpr int kinds[] = {ClientAgentParticles::QueueAngry1, ClientAgentParticles::QueueAngry2,
                                            ClientAgentParticles::QueueAngry3};
            PlayParticles(RandomUtil::GetRandom(kinds));
            canPlayQueueParticlesAgain = false;
        }
        timeInQueue = 0.0f;
    }
}

// ---------------------------------------------------------------------------- the protocol

void ClientAgent::OnProgressableStarted() {
    if (eng::Animator* a = animator_.Get()) a->SetBool(walkingParameter_, false);
    if (eng::NavAgent* nav = nav_.Get()) nav->ForgetWalkingReport();
}

void ClientAgent::OnProgressableCompleted() {
    ++completedServices;
    if (BehaviourAction* pay = payBehaviourAction.Get()) StartRoutine(pay->Run(*this));
    ProgressableObjective* left = ProgressableTarget.Get();
    SectionBase* section = left ? left->ParentSectionBase() : nullptr;
    if (section)
        if (ClientsController* clients = ClientsController::Instance()) clients->RecordService(section->Type());
    ResetProgressableTarget();
    IncrementPreviousTargetObjectiveCounter();
    if (eng::NavAgent* nav = nav_.Get(); nav && nav->enabled() && nav->isOnNavMesh()) nav->ClearPath();
    EventsController::TriggerEvent(ClientAgentEvent::ProgressCompleted, section);
}

void ClientAgent::SetPotentialProgressableObjective(ProgressableObjective* point) { PotentialProgressableTarget = point; }

void ClientAgent::ResetProgressableTarget() {
    StopWaitForUse();
    ProgressableObjective* target = ProgressableTarget.Get();
    if (target) target->RemoveClient(this);
    PotentialProgressableTarget.Reset();
    ProgressableTarget.Reset();
    SetQueueTimeArrival(NotArrived);
    if (target) PreviousProgressableTarget = target;
    lastProgressableStandIndex = 0;
}

void ClientAgent::IncrementPreviousTargetObjectiveCounter() {
    const ProgressableObjective* prev = PreviousProgressableTarget.Get();
    const SectionBase* section = prev ? const_cast<ProgressableObjective*>(prev)->ParentSectionBase() : nullptr;
    if (!section) return;
    const SectionType t = section->Type();
    if (t == SectionType::SkiRental && !HasOwnSkis && !HasRentSkis) return;
    if (t == SectionType::DefaultSnowLift) ++TravelledSnowLiftCount;
    if (t != SectionType::ParkEntrance && t != SectionType::ToiToi) ++TravelledObjectivesCount;
}

void ClientAgent::ForceSetQueuePosition() {
    eng::NavAgent* nav = nav_.Get();
    ProgressableObjective* target = ProgressableTarget.Get();
    if (!nav || !nav->enabled() || !target || !target->ContainsClientAgent(this) || target->IsBusy(this)) return;
    nav->Warp(target->GetQueuePosition(target->GetQueueIndexByArrivalTimeAndDistance(this)));
}

// ---------------------------------------------------------------------------------- routing

void ClientAgent::SetProgressableObjective(ProgressableObjective* point, bool forceLockActionBeforeGoToQueue) {
    if (!point) {
        ProgressableTarget.Reset();
        return;
    }
    SectionBase* section = point->ParentSectionBase();
    SectionsController* sections = SectionsController::Instance();
    const FloorType floor = section ? section->FloorType() : currentFloorType;
    if (floor == currentFloorType || !sections) {
        SectionToReuseAfterChangeFloor = SectionType::None;
        PotentialProgressableTarget = point;
        if (point->HasActionBeforeGoToQueue() && !forceLockActionBeforeGoToQueue) {
            const eng::Ref<ClientAgent> self(this);
            const eng::Ref<ProgressableObjective> chosen(point);
            // The action may settle on another point of the same section (the toilets pick
            // the cabin with the shortest list): the client targets its potential target then.
            point->StartActionBeforeGoToQueue(*this, [self, chosen] {
                if (!self || !chosen) return;
                ProgressableObjective* potential = self->PotentialProgressableTarget.Get();
                if (potential && (potential == chosen.Get() || potential->ParentSectionBase() == chosen->ParentSectionBase()))
                    self->ProgressableTarget = potential;
            });
        } else {
            ProgressableTarget = point;
        }
        return;
    }
    const SectionType wanted = section->Type();
    SectionToReuseAfterChangeFloor = wanted;
    if (static_cast<int>(floor) > static_cast<int>(currentFloorType)) {
        // Up: the lift that moves up from this floor. Targeting its point (on this floor)
        // forgets any remembered section, so the wanted one is remembered after it.
        if (SectionSnowLift* lift = sections->GetSnowLiftToMoveUp(currentFloorType)) {
            SetProgressableObjective(sections->GetProgressableObjective(lift->Type(), false), false);
            SectionToReuseAfterChangeFloor = wanted;
            return;
        }
        // Nothing leads up there: the client goes home rather than stand for ever.
        eng::Log::Warn("no lift goes up from floor {}", static_cast<int>(currentFloorType));
        SectionToReuseAfterChangeFloor = SectionType::None;
        GoHome();
        return;
    }
    // Down: ski down the slope of the lift that moves down.
    if (SectionSnowLift* lift = sections->GetSnowLiftToMoveDown(currentFloorType)) {
        currentFloorType = lift->floorUnder;
        if (BehaviourAction* slope = lift->SkiSlopeSequencer()) StartRoutine(slope->Run(*this));
    }
}

void ClientAgent::ChangeFloorAndReuseProgressableObjective(FloorType floor) {
    if (SectionToReuseAfterChangeFloor == SectionType::None) return;
    currentFloorType = floor;
    if (SectionsController* sections = SectionsController::Instance())
        SetProgressableObjective(sections->GetProgressableObjective(SectionToReuseAfterChangeFloor, false), false);
}

void ClientAgent::UseNonSectionUsableObjective(NonUsableObjectiveType type) {
    SectionsController* sections = SectionsController::Instance();
    NonSectionUsableObjective* exit = sections ? sections->GetNonSectionUsableObjectiveByType(type) : nullptr;
    if (!exit) {
        eng::Log::Dev("no exit place of type {}", static_cast<int>(type));
        return;
    }
    const FloorType floor = exit->FloorType();
    if (floor == currentFloorType) {
        NonSectionObjectiveToUseAfterChangeFloor = NonUsableObjectiveType::None;
        exit->Use(*this, nullptr);
        return;
    }
    NonSectionObjectiveToUseAfterChangeFloor = type;
    if (static_cast<int>(floor) > static_cast<int>(currentFloorType)) {
        if (SectionSnowLift* lift = sections->GetSnowLiftToMoveUp(currentFloorType))
            SetProgressableObjective(sections->GetProgressableObjective(lift->Type(), false), false);
        return;
    }
    if (SectionSnowLift* lift = sections->GetSnowLiftToMoveDown(currentFloorType)) {
        currentFloorType = lift->floorUnder;
        if (BehaviourAction* slope = lift->SkiSlopeSequencer()) StartRoutine(slope->Run(*this));
    }
}

NonUsableObjectiveType ClientAgent::HomeExitType() const {
    if (IsVipClient) return NonUsableObjectiveType::VipExit;
    if (HasRentSkis) return NonUsableObjectiveType::SkiRentalReturnBeforeExitFromPark;
    return NonUsableObjectiveType::ExitFromPark;
}

void ClientAgent::ChangeFloorAndReuseUsableObjective(FloorType floor) {
    currentFloorType = floor;
    if (NonSectionObjectiveToUseAfterChangeFloor != NonUsableObjectiveType::None)
        UseNonSectionUsableObjective(NonSectionObjectiveToUseAfterChangeFloor);
}

}  // namespace slopeside
