#pragma once
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ObjectBlocks.h"
#include "engine/core/Ref.h"
#include "game/economy/SectionType.h"
#include "game/foundation/EventsController.h"
#include "engine/anim/Animator.h"
#include "engine/anim/TrailRenderer.h"
#include "engine/nav/NavAgent.h"
#include "game/simulation/AgentItems.h"
#include "game/simulation/BehaviourAction.h"
#include "game/simulation/CarAgent.h"
#include "game/simulation/NonSectionUsableObjective.h"


namespace slopeside {

class BehaviourAction;
class CarAgent;
class ClientAgentParticles;
class ClientsController;
class ProgressableObjective;

// One visitor: walks on the navigation mesh, queues at service points, is served, pays, is
// routed on and finally leaves. The queue protocol on the client's side runs here every frame.
class ClientAgent : public eng::Component {
public:
    static constexpr float NotArrived = std::numeric_limits<float>::max();

private:
    // The walking animation follows the agent's motion: the agent reports after each frame's
    // walk when its walking flag changed (or while a new walking look waits to be shown), and
    // tells every change of its velocity.
    struct WalkListener final : eng::NavWalkListener {
        ClientAgent* self = nullptr;
        bool OnWalkingReport(bool walking, bool changed) override;
        void OnVelocityChanged(const eng::Vec3& v) override { self->HeadFor(v); }
        void OnAgentGone() override {
            self->agent_ = nullptr;
            self->turns_ = false;
        }
        // Only a client arms turn watches, one client per object: the watch on the agent's
        // transform is this client's.
        bool OnOwnTurn() override {
            self->turnSettled_ = false;
            return true;
        }
    };

    // What every frame reads and writes, in the lines right after the component's own fields:
    // first what the agent's walk writes through the listener (the walk reads the listener's
    // first 64 bytes ahead), then what each frame's update reads.
    friend class ProgressableObjective;
    WalkListener walkListener_;
    // Where the client turns to, worked out from its agent's velocity whenever that changes (the
    // agent tells), so that turning reads neither the agent nor any trigonometry per frame.
    bool turns_ = false;  // the velocity is not (nearly) zero: the client turns to the heading
    // The turn has come to rest: the last turn found the rotation where a turn with the same
    // step leaves it, and the transform (turn-watched) tells when anything else turns the
    // client. Until then a turn would write back what it reads, so none is made.
    bool turnSettled_ = false;
    // The animator's walking flag, kept here by the animator (Animator::MirrorBool): a client in
    // a long queue asks it every frame.
    bool walking_ = false;

public:
    bool canPlayQueueParticlesAgain = true;  // read every frame while the client waits in a queue

private:
    float settledStep_ = 0.0f;  // the share of the way turned per frame it came to rest with
    // The heading is a turn about the up axis: only its w and y parts are not zero. It depends
    // on the direction of the velocity alone (its x and z once normalised): a direction with
    // the same bits as the last one gives the same heading, which is kept without working it
    // out again (NaN at first: no direction has those bits).
    float headingW_ = 1.0f;
    float headingY_ = 0.0f;
    float headedX_ = std::numeric_limits<float>::quiet_NaN();
    float headedZ_ = std::numeric_limits<float>::quiet_NaN();

public:
    eng::Ref<ProgressableObjective> ProgressableTarget;

private:
    // The service point whose client list holds this client (kept by the point), so that a
    // membership test costs nothing per frame.
    eng::Ref<ProgressableObjective> listedIn_;

public:
    // When the client reached its place in the queue (NotArrived before); change it with
    // SetQueueTimeArrival, so that the point's queue order follows.
    float QueueTimeArrival = NotArrived;

private:
    float rankedArrival_ = NotArrived;  // the arrival time its place in the list's order is for
    uint32_t joinedSeq_ = 0;            // when it joined that list

public:
    float timeInQueue = 0.0f;
    float changeQueueTimeProcess = 0.0f;

private:
    // Its place in that order as last worked out, and the order's change count it is for.
    uint32_t rank_ = 0;
    uint32_t rankSeq_ = 0;
    eng::NavAgent* agent_ = nullptr;  // the NavAgent beside it, until that agent goes

public:
    enum class WalkAnimationStateType { None = 0, WalkDefault = 1, WalkWithSkisOnLegs = 2, WalkWithSkisOnHands = 3 };

    // Authored references.
    eng::Ref<BehaviourAction> spawnBehaviourAction;
    eng::Ref<BehaviourAction> payBehaviourAction;
    eng::Ref<ClientAgentParticles> clientAgentParticles;
    eng::PooledVector<eng::Ref<eng::TrailRenderer>> skiTrailEffects;
    eng::Ref<eng::TrailRenderer> snowboardTrailEffect;
    eng::Ref<eng::SceneObject> animatorObject;  // the animator's own object (turned for snowboarders)

    template <class V> void Reflect(V& v) {
        v("spawnBehaviourAction", spawnBehaviourAction);
        v("payBehaviourAction", payBehaviourAction);
        v("clientAgentParticles", clientAgentParticles);
        v("skiTrailEffects", skiTrailEffects);
        v("snowboardTrailEffect", snowboardTrailEffect);
        v("animatorObject", animatorObject);
    }

    // State.
    eng::Ref<ProgressableObjective> PotentialProgressableTarget;
    eng::Ref<ProgressableObjective> PreviousProgressableTarget;
    eng::Ref<ProgressableObjective> ForcedTutorialNextProgressableTarget;
    int TravelledSnowLiftCount = 0;
    int TravelledObjectivesCount = 0;
    bool IsTravelledObjectivesReseted = false;
    bool HasOwnSkis = false;
    AgentSkisItem::ItemGroupType ItemGroupType = AgentSkisItem::ItemGroupType::Skis;
    bool IsVipClient = false;
    bool HasRentSkis = false;
    bool IsWaitingForFreeLiftGoal = false;
    eng::Ref<CarAgent> Car;
    eng::Ref<eng::SceneObject> TemporaryLocator;
    bool IsAgentUsingSnowLiftChairs = false;
    bool IsSkiing = false;
    SectionType SectionToReuseAfterChangeFloor = SectionType::None;
    NonUsableObjectiveType NonSectionObjectiveToUseAfterChangeFloor = NonUsableObjectiveType::None;
    int lastProgressableStandIndex = 0;
    WalkAnimationStateType activeWalkStateType = WalkAnimationStateType::None;
    FloorType currentFloorType = FloorType::Zero;
    // The animator's names, the same for every client (held once, not in each client).
    static inline const std::string isWalkingParamName = "IsWalking";
    int walkingParameter_ = -1;  // its index on the animator
    static inline const std::string CarryLayer = "CarryLayer";
    float updateQueueTimeInterval = 0.25f;
    // Whether the client came with a car recreated at start-up.
    bool ForcedSpawnOnNewSession = false;

    eng::NavAgent* Agent() const { return agent_; }
    eng::Animator* Animator() const { return animator_.Get(); }
    AgentItems* ClientAgentItems() const { return items_.Get(); }
    bool IsWalking() const { return walking_; }
    bool WaitsInQueue() const { return QueueTimeArrival != NotArrived; }
    void SetQueueTimeArrival(float time);
    FloorType CurrentFloorType() const { return currentFloorType; }

    ~ClientAgent() override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

    // How the client walks (the look shown once it walks).
    WalkAnimationStateType WalkStateType() const { return walkStateType_; }
    void SetWalkStateType(WalkAnimationStateType type);

    // Set-up after creation.
    void Set(bool forceHasOwnSkis);
    void Set(CarAgent* car);
    void SetAgentSpeed();
    void SetCurrentFloorType(FloorType floor) { currentFloorType = floor; }
    void SetCurrentActiveItem(AgentItem::ItemType type);
    void SetCurrentActiveItemPlace(AgentSkisItem::ItemPlaceType place);
    void PlayParticles(int particleType);
    void SetSkiTrailEffectsActive(bool state);
    void DisableAllSkiTrailEffects();
    void SetUseSkiSlopeAnimation(bool isUsing);
    void ResetWalkStateType();
    void SetRenderersEnabled(bool enabled);

    // Queue protocol.
    void SetPotentialProgressableObjective(ProgressableObjective* point);
    void ResetProgressableTarget();
    void IncrementPreviousTargetObjectiveCounter();
    void ForceSetQueuePosition();

    // Routing (targets on other floors go through the lifts).
    void SetProgressableObjective(ProgressableObjective* point, bool forceLockActionBeforeGoToQueue);
    void ChangeFloorAndReuseProgressableObjective(FloorType floor);
    void UseNonSectionUsableObjective(NonUsableObjectiveType type);
    void ChangeFloorAndReuseUsableObjective(FloorType floor);
    // The exit a client leaves by: guests by theirs, clients with rented skis past the ski
    // return, everyone else through the park exit.
    NonUsableObjectiveType HomeExitType() const;
    // Home through that exit; also where a client goes that is left without any target.
    void GoHome() { UseNonSectionUsableObjective(HomeExitType()); }
    // Called by the service point when this client's service starts or completes.
    void OnProgressableStarted();
    void OnProgressableCompleted();

    // Counters for reports: services completed by this client.
    int completedServices = 0;
    double spawnTime = 0.0;

    // Called (through one listener for all clients) when an epic upgrade is bought.
    void OnEpicUpgradeUpgraded(const Payload& p);

private:
    // Joins or leaves the clients told of epic upgrades.
    void FollowUpgrades(bool follow);
    void UpdateRotation();
    void HeadFor(const eng::Vec3& velocity);
    static void OnTurned(eng::Transform& t);  // something turned a client whose turn was at rest
    void UpdateJoinQueue();
    // `clients` is the clients controller once looked up (nullptr before).
    void UpdateChangeQueue(ProgressableObjective& target, const ClientsController*& clients);
    void UpdateQueueEmoji(const ClientsController* clients);
    eng::Routine WaitForUse();
    void StopWaitForUse();
    // The looks of WaitForUse between its waits. The place in the queue (and the braking near
    // it); true while the client is at the service point.
    bool LookAtQueuePlace(ProgressableObjective& target, eng::Vec3& place);
    // Whether to head for `place` (new, or no complete path to it yet); it becomes the last place.
    bool ShouldHeadTo(const eng::Vec3& place, eng::Vec3& lastPlace) const;
    // After heading: the arrival time once near; still walking up, first and served next, or waiting.
    enum class QueueLook : uint8_t { WalkingUp, First, Waiting };
    QueueLook LookAfterHeading(ProgressableObjective& target);
    eng::Routine HeadTo(const eng::Vec3& place);
    eng::Routine WalkToServicePoint(ProgressableObjective& target);
    // Becomes the point's client unless it (or the old level object's point of its stand) is busy.
    bool TakeServicePoint(ProgressableObjective& target);

    void ShowWalking(bool walking, bool changed);
    // The walking look waits to be shown: the agent reports while it walks.
    void WantWalkingReports();

    WalkAnimationStateType walkStateType_ = WalkAnimationStateType::None;
    eng::Ref<eng::NavAgent> nav_;
    eng::Ref<eng::Animator> animator_;
    eng::Ref<AgentItems> items_;
    eng::PooledVector<eng::Ref<eng::Renderer>> renderers_;
    eng::RoutineHandle waitForUse_;
    bool meshesChosen_ = false;
    int32_t upgradeSlot_ = -1;  // its place among the clients told of epic upgrades
};

}  // namespace slopeside
