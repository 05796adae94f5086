#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/math/SmoothPath.h"
#include "engine/physics/BoxCollider.h"

namespace slopeside {

class BehaviourAction;
class ClientAgent;
class EnableDisableActivator;
class SectionSnowLift;
class SnowLift;

// The closed rope line of a lift: a smooth curve through the children of its path object, in
// child order. The curve is built when the component wakes (and again on BuildPath).
class SnowLiftPath : public eng::Component {
public:
    eng::Ref<eng::SceneObject> pathObject;  // its own object when not set

    template <class V> void Reflect(V& v) { v("pathObject", pathObject); }

    void Awake() override { BuildPath(); }
    void BuildPath();

    float Length() const { return path_.Length(); }
    eng::Vec3 PointAtDistance(float distance, eng::SmoothPath::Ends ends = eng::SmoothPath::Ends::Auto) const {
        return path_.PointAtDistance(distance, ends);
    }
    eng::Vec3 DirectionAtDistance(float distance, eng::SmoothPath::Ends ends = eng::SmoothPath::Ends::Auto) const {
        return path_.DirectionAtDistance(distance, ends);
    }
    void PoseAtDistance(float distance, eng::SmoothPath::Ends ends, eng::Vec3& point, eng::Vec3& direction,
                        uint32_t& hint) const {
        path_.PoseAtDistance(distance, ends, point, direction, hint);
    }

private:
    eng::SmoothPath path_;
};

// Marks one seat of a carrier model.
class SnowLiftClientLocator : public eng::Component {};

// One chair or cabin on the rope. It reports the lift's station colliders it passes through
// the slot events and lets its riders off at the finish collider.
class SnowLiftClientSlot : public eng::Component {
public:
    float PathDistance = 0.0f;
    uint32_t PathHint = 0;  // where on the rope's curve the last placing fell (a search shortcut)
    bool IsBusy = false;
    int busyLocatorsCount = 0;
    std::vector<eng::Ref<SnowLiftClientLocator>> clientLocators;
    eng::Ref<slopeside::SnowLift> Lift;  // the lift that made this slot

    bool HasFreeSeats() const { return busyLocatorsCount != static_cast<int>(clientLocators.size()); }
    SnowLiftClientLocator* FirstLocator() const { return clientLocators.empty() ? nullptr : clientLocators.front().Get(); }

    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

    // Seats from the current carrier model, in hierarchy order.
    void CollectLocators();
    // The client's object rides on seat `index` (stays on the slot without a seat there).
    void SetAgentTransform(int index, eng::SceneObject& agentObject);
    void SetAgentTransform(const std::vector<eng::SceneObject*>& agents);
    // A seat drawn among all seats, taken or not.
    void SetAgentTransformGondola(eng::SceneObject& agentObject);
    void TakeSeat() { ++busyLocatorsCount; }
    void SetAllSeatsAsFree() { busyLocatorsCount = 0; }

private:
    friend class SnowLift;
    // The last local rotation the lift gave this carrier, with the heading and the lift's
    // rotation it came from, and the last travel direction that gave that heading.
    eng::Vec3 turnDirection_{0.0f};
    eng::Vec3 turnHeading_{0.0f};
    eng::Quat turnLift_{1.0f, 0.0f, 0.0f, 0.0f};
    eng::Quat turn_{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasTurn_ = false;
};

// One boarding place at the bottom station, with its waiting area.
class SnowLiftGoal : public eng::Component {
public:
    eng::Ref<eng::SceneObject> enterLocator;
    eng::Ref<eng::BoxCollider> boxCollider;
    eng::Ref<ClientAgent> CurrentAgent;

    template <class V> void Reflect(V& v) {
        v("enterLocator", enterLocator);
        v("boxCollider", boxCollider);
    }

    eng::SceneObject* EnterLocator() const { return enterLocator.Get(); }
    eng::BoxCollider* BoxCollider() const { return boxCollider.Get(); }
    // The step played when this place's client steps forward (on the place's object), if any.
    BehaviourAction* StepForwardAction() const;
    EnableDisableActivator* Activator() const;
};

// The lift machinery in a lift's level object: moves the carriers along the closed path,
// shows the carrier model of the slots level, and offers the boarding places. A lift with
// at least as many boarding places as seats per carrier runs as a chair lift, otherwise its
// carriers are cabins that clients board anywhere in the station.
class SnowLift : public eng::Component {
public:
    static constexpr float ExitLocatorsSpacing = 0.35f;

    eng::Ref<eng::SceneObject> exitLocator;
    eng::Ref<SnowLiftPath> path;
    const eng::Template* clientSlotTemplate = nullptr;
    eng::Ref<eng::SceneObject> snowLiftGoalExitLocators;
    eng::Ref<eng::SceneObject> clientsContainerChairs;
    eng::Ref<eng::SceneObject> clientsContainerGondola;

    template <class V> void Reflect(V& v) {
        v("exitLocator", exitLocator);
        v("path", path);
        v("clientSlotTemplate", clientSlotTemplate);
        v("snowLiftGoalExitLocators", snowLiftGoalExitLocators);
        v("clientsContainerChairs", clientsContainerChairs);
        v("clientsContainerGondola", clientsContainerGondola);
    }

    // State.
    std::vector<eng::Ref<SnowLiftGoal>> snowLiftGoals;
    std::vector<eng::Ref<SnowLiftClientSlot>> slots;
    std::vector<eng::Ref<eng::SceneObject>> levelsObjectsList;
    eng::Ref<SectionSnowLift> sectionSnowLift;
    float Speed = 1.0f;
    std::vector<eng::Ref<ClientAgent>> ClientAgentsOrderList;

    // What the section gave last: carriers on the rope, the carrier model, the places opened.
    int CarriersCount = 0;
    int BoardingPlacesCount = 0;
    const eng::Template* CarrierSeatTemplate = nullptr;

    void Update() override;

    void SetSnowLiftSpeed(float speed) { Speed = speed; }
    // Remembers the section, creates the carriers once, refreshes their models and opens the
    // boarding places of its slots level.
    void SetSnowLiftSlots(const SectionSnowLift& section);

    // Chair lift: enough boarding places for the seats of a carrier.
    bool HasGoals() const;
    int SlotsLevel() const;
    float PathLength() const;

    SnowLiftGoal* GetFreeGoal() const;
    SnowLiftGoal* GetRandomActiveGoal() const;
    SnowLiftGoal* GetGoalByClientAgent(const ClientAgent* agent) const;
    int GetIndexOfGoal(const SnowLiftGoal* goal) const;
    eng::SceneObject* GetExitLocator(const SnowLiftGoal* goal) const;

    bool IsFirstInOrder(const ClientAgent* agent) const;
    bool IsInOrder(const ClientAgent* agent) const;
    void AddToOrder(ClientAgent* agent);
    void RemoveFromOrder(const ClientAgent* agent);

    void CreateSlots(int count);
    void SetSlotsLevelObjects();
    void SetActiveGoalsCount(int level);

private:
    void CollectGoals();
    struct Pose {
        eng::Vec3 position;
        eng::Quat toLocal;  // the inverse of its world rotation
        eng::Vec3 scale;
    };
    Pose WorldPose() const;
    // Places a carrier (a child of the lift) at its distance along the rope.
    void PlaceSlot(SnowLiftClientSlot& slot, eng::SmoothPath::Ends ends, const Pose& lift) const;
};

}  // namespace slopeside
