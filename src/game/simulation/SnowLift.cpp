/*
 * Moves a lift's carriers round its rope, seats riders on them and keeps the boarding places and
 * the waiting line. SetSnowLiftSlots sets the lift up from its section: it creates the carriers
 * once, fits the models of the current level and opens the matching boarding places. Update then
 * advances the distance of every live carrier and places it in the lift's space. Station colliders
 * touching a carrier become events for the rest of the game, except the finish, which frees the
 * carrier directly. The path needs its length before the carriers are created, as their spacing
 * comes from it.
 */
#include "game/simulation/SnowLift.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "game/economy/EnableDisableActivator.h"
#include "game/economy/SectionSnowLift.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/RandomUtil.h"
#include "game/simulation/BehaviourAction.h"
#include "game/simulation/ClientAgent.h"

namespace slopeside {

namespace {

// The horizontal travel direction, of unit length; false when the rope runs straight up or down.
bool FlatHeading(const eng::Vec3& direction, eng::Vec3& out) {
    // The limit applies to the squared length, so a horizontal part shorter than about 0.00001
    // counts as vertical. `out` is then left untouched.
    const eng::Vec3 flat(direction.x, 0.0f, direction.z);
    if (glm::dot(flat, flat) < 1e-10f) return false;
    out = glm::normalize(flat);
    return true;
}

// Facing along the rope: the carrier's forward axis along the horizontal travel direction,
// then a quarter turn back about the vertical so that the seats face outwards.
eng::Quat TravelRotation(const eng::Vec3& heading) {
    // The carrier models face along their x axis: a quarter turn after looking along the path.
    static const eng::Quat kQuarterTurn = eng::QuatFromEulerDegrees({0.0f, -90.0f, 0.0f});
    // The right factor applies first: the quarter turn happens in the model's own axes, and the
    // look along the rope then turns the result.
    return glm::quatLookAtLH(heading, eng::kVec3Up) * kQuarterTurn;
}

// Exact comparison without tolerance, so the slightest change counts. Values that are equal but
// differ in bits, such as 0 and -0, merely cost a recalculation.
bool SameBits(const eng::Vec3& a, const eng::Vec3& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }
bool SameBits(const eng::Quat& a, const eng::Quat& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

}  // namespace

// ------------------------------------------------------------------------------------ path

void SnowLiftPath::BuildPath() {
    // Without a separate path object the anchors are the children of this one. Their order is the
    // order along the rope, and they are read in world space, so moving them later has no effect
    // until the path is built again.
    eng::SceneObject* root = pathObject ? pathObject.Get() : &gameObject();
    std::vector<eng::Vec3> anchors;
    anchors.reserve(root->childCount());
    for (const auto& child : root->children()) anchors.push_back(child->transform().position());
    path_.SetAnchors(std::move(anchors), true);
}

// ------------------------------------------------------------------------------------ slot

void SnowLiftClientSlot::OnTriggerEnter(eng::Collider& other) {
    // Station colliders are recognised by the exact name of their object; renaming one in the
    // scene silences its event. Other names are ignored.
    const std::string& n = other.gameObject().name();
    if (n == "PrepareCollider") {
        EventsController::TriggerEvent(SnowLiftClientSlotEvent::TriggerEnterPrepare, this);
    } else if (n == "SitDownCollider") {
        EventsController::TriggerEvent(SnowLiftClientSlotEvent::TriggerEnterSitDown, this);
    } else if (n == "GondolaSitDownCollider") {
        EventsController::TriggerEvent(SnowLiftClientSlotEvent::TriggerEnterGondoleSitDown, this);
    } else if (n == "FinishCollider") {
        // At the finish the carrier and its seats become free for the next round, without an
        // event.
        IsBusy = false;
        SetAllSeatsAsFree();
    }
}

void SnowLiftClientSlot::OnTriggerExit(eng::Collider& other) {
    if (other.gameObject().name() == "SitDownCollider") EventsController::TriggerEvent(SnowLiftClientSlotEvent::TriggerExitSitDown);
}

// Inactive seats are included. A seat's number is its position in this list, which
// SetAgentTransform relies on.
void SnowLiftClientSlot::CollectLocators() {
    clientLocators.clear();
    for (SnowLiftClientLocator* l : GetComponentsInChildren<SnowLiftClientLocator>(true)) clientLocators.emplace_back(l);
}

void SnowLiftClientSlot::SetAgentTransform(int index, eng::SceneObject& agentObject) {
    SnowLiftClientLocator* seat =
        index >= 0 && static_cast<size_t>(index) < clientLocators.size() ? clientLocators[static_cast<size_t>(index)].Get() : nullptr;
    // The rider is attached before the seat is checked: with a number that has no seat it still
    // travels with the carrier, just without a jump.
    agentObject.SetParent(&gameObject(), true);
    if (!seat) return;
    // An earlier tween would go on moving the rider against the new jump.
    eng::Tweens::Kill(agentObject);
    // The callback runs later, when rider or seat may be gone, so it holds references that can be
    // tested.
    const eng::Ref<eng::SceneObject> rider(&agentObject);
    const eng::Ref<SnowLiftClientLocator> place(seat);
    eng::Tweens::Jump(agentObject, seat->transform().position(), 0.2f, 1, 0.1f).OnComplete([rider, place] {
        // The carrier moved during the jump: end on the seat where it is now.
        if (rider && place) rider->transform().SetPosition(place->transform().position());
    });
    // The rotation is set at once rather than at the end of the jump; as a child of the carrier,
    // the rider then turns with it.
    agentObject.transform().SetRotation(seat->transform().rotation());
}

void SnowLiftClientSlot::SetAgentTransform(const std::vector<eng::SceneObject*>& agents) {
    // The position in the list is the seat number, so a null entry leaves its seat empty: with {a,
    // null, b}, b gets seat 2.
    for (size_t i = 0; i < agents.size(); ++i)
        if (agents[i]) SetAgentTransform(static_cast<int>(i), *agents[i]);
}

void SnowLiftClientSlot::SetAgentTransformGondola(eng::SceneObject& agentObject) {
    const int n = static_cast<int>(clientLocators.size());
    // The draw does not look at who is already seated. Without seats, number 0 is out of range and
    // the rider is only attached.
    SetAgentTransform(n > 0 ? RandomUtil::GetRandomValue(0, n) : 0, agentObject);
}

// ------------------------------------------------------------------------------------ goal

BehaviourAction* SnowLiftGoal::StepForwardAction() const { return gameObject().GetComponent<BehaviourAction>(); }

EnableDisableActivator* SnowLiftGoal::Activator() const { return gameObject().GetComponent<EnableDisableActivator>(); }

// ------------------------------------------------------------------------------------ lift

void SnowLift::Update() {
    const SnowLiftPath* line = path.Get();
    const float length = line ? line->Length() : 0.0f;
    // Without a rope nothing moves; this also keeps a zero divisor away from fmod.
    if (length <= 0.0f) return;
    const float step = Speed * eng::Time::deltaTime();
    const Pose lift = WorldPose();
    for (const auto& ref : slots) {
        SnowLiftClientSlot* slot = ref.Get();
        if (!slot) continue;
        // fmod leaves a distance still on the rope as it is: skip it there.
        float d = slot->PathDistance + step;
        // On a rope of length 100, 103 becomes 3. fmod keeps the sign, so when running backwards
        // -2 stays -2 and the next line makes it 98.
        if (!(d >= 0.0f && d < length)) d = std::fmod(d, length);
        if (d < 0.0f) d += length;
        slot->PathDistance = d;
        PlaceSlot(*slot, eng::SmoothPath::Ends::Wrap, lift);
    }
}

SnowLift::Pose SnowLift::WorldPose() const {
    const eng::Transform& t = transform();
    // The inverse rotation takes world directions into the lift's space; PlaceSlot divides by the
    // scale afterwards.
    return {t.position(), glm::inverse(t.rotation()), t.lossyScale()};
}

void SnowLift::PlaceSlot(SnowLiftClientSlot& slot, eng::SmoothPath::Ends ends, const Pose& lift) const {
    // Carriers are children of the lift: they are placed in its space, from the lift's pose
    // taken once, without inverting the parents' matrices for every carrier.
    const SnowLiftPath& line = *path;
    eng::Transform& t = slot.transform();
    eng::Vec3 point, direction;
    line.PoseAtDistance(slot.PathDistance, ends, point, direction, slot.PathHint);
    // Undoes the lift's position, rotation and scale in that order. For an unrotated lift at x =
    // 10 with scale 2, a point at x = 14 gives a local x of 2. No scale axis may be zero.
    t.SetLocalPosition((lift.toLocal * (point - lift.position)) / lift.scale);
    // Along straight stretches of rope the heading stays the same from frame to frame, and so
    // does the rotation it gives; the same direction gives the same heading.
    if (!slot.hasTurn_ || !SameBits(slot.turnDirection_, direction) || !SameBits(slot.turnLift_, lift.toLocal)) {
        eng::Vec3 heading;
        // On a vertical stretch the carrier has its new position but keeps its last rotation. The
        // direction is not stored, so the next frame tries again.
        if (!FlatHeading(direction, heading)) return;
        // Where only the steepness changed, the heading can still be the same and the stored turn
        // holds. A lift that has itself been rotated always needs a new one.
        if (!slot.hasTurn_ || !SameBits(slot.turnHeading_, heading) || !SameBits(slot.turnLift_, lift.toLocal)) {
            slot.turnHeading_ = heading;
            slot.turnLift_ = lift.toLocal;
            // Carried from world space into the lift's space; normalising removes the rounding
            // error of the products.
            slot.turn_ = glm::normalize(lift.toLocal * TravelRotation(heading));
            slot.hasTurn_ = true;
        }
        // Stored only once `turn_` is right for this direction, so the outer test can rely on it
        // next frame.
        slot.turnDirection_ = direction;
    }
    // The carrier still turned as it was: nothing to write.
    if (!SameBits(t.localRotation(), slot.turn_)) t.SetLocalRotation(slot.turn_);
}

void SnowLift::SetSnowLiftSlots(const SectionSnowLift& section) {
    // The section is kept, not just its numbers, so later calls read its current level.
    sectionSnowLift = const_cast<SectionSnowLift*>(&section);
    const UpgradeSnowLiftSlotsData* curve = section.Curves().liftSlots;
    CarriersCount = curve ? curve->SlotsCount() : 0;
    CarrierSeatTemplate = curve ? curve->GetSlotTemplateByLevel(section.LiftSlotsLevel) : nullptr;
    BoardingPlacesCount = section.LiftSlotsLevel;
    // The carriers must exist before models are fitted to them. On later calls this step does
    // nothing once there are carriers, so a changed carrier count adds none, while models and
    // boarding places still follow the level.
    CreateSlots(CarriersCount);
    SetSlotsLevelObjects();
    SetActiveGoalsCount(section.LiftSlotsLevel);
}

int SnowLift::SlotsLevel() const {
    const SectionSnowLift* s = sectionSnowLift.Get();
    // The level last set stands in when the section is gone.
    return s ? s->LiftSlotsLevel : BoardingPlacesCount;
}

// True when there is a boarding place for each level, which SetActiveGoalsCount takes as a chair
// lift; otherwise the lift runs as a gondola.
bool SnowLift::HasGoals() const { return static_cast<int>(snowLiftGoals.size()) >= SlotsLevel(); }

float SnowLift::PathLength() const { return path ? path->Length() : 0.0f; }

void SnowLift::CollectGoals() {
    snowLiftGoals.clear();
    // Inactive goals must be included, as SetActiveGoalsCount switches off those above the level
    // and may need them again.
    for (SnowLiftGoal* g : GetComponentsInChildren<SnowLiftGoal>(true)) snowLiftGoals.emplace_back(g);
}

void SnowLift::CreateSlots(int count) {
    if (!slots.empty()) return;
    // Done before the count is tested, so a lift without carriers still knows its goals.
    CollectGoals();
    if (count <= 0) return;
    const float length = PathLength();
    for (int i = 0; i < count; ++i) {
        eng::SceneObject& o = clientSlotTemplate ? world().Instantiate(*clientSlotTemplate, &gameObject())
                                                 : world().CreateObject("SnowLiftClientSlot", &gameObject());
        SnowLiftClientSlot* slot = o.GetComponent<SnowLiftClientSlot>();
        if (!slot) slot = &o.AddComponent<SnowLiftClientSlot>();
        // The station colliders are triggers; the carrier needs a body to be seen by them.
        if (!o.GetComponent<eng::Collider>()) o.AddComponent<eng::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        slot->Lift = this;
        // Spreads the carriers evenly: length 120 with 4 carriers gives 0, 30, 60 and 90.
        slot->PathDistance = length / static_cast<float>(count) * static_cast<float>(i);
        // Placed right away instead of waiting for the next update. PlaceSlot uses the path
        // unchecked, hence the test.
        if (path) PlaceSlot(*slot, eng::SmoothPath::Ends::Clamp, WorldPose());
        slots.emplace_back(slot);
    }
}

void SnowLift::SetSlotsLevelObjects() {
    // Each rider keeps the number of the seat it sits on: the nearest seat of the old model.
    struct Rider {
        eng::SceneObject* object;
        int seat;
    };
    // Riders are gathered first, while the old seats still exist to measure against, and put back
    // after the new models are in. They are children of the carrier, not of its model, so they
    // outlast the swap.
    std::vector<std::vector<Rider>> riders(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        SnowLiftClientSlot* slot = slots[i].Get();
        if (!slot) continue;
        for (const auto& child : slot->gameObject().children()) {
            if (!child->GetComponent<ClientAgent>()) continue;
            // Used when the carrier has no live seat: riders are then numbered in child order.
            int seat = static_cast<int>(riders[i].size());
            float best = std::numeric_limits<float>::max();
            for (size_t k = 0; k < slot->clientLocators.size(); ++k) {
                const SnowLiftClientLocator* l = slot->clientLocators[k].Get();
                if (!l) continue;
                const eng::Vec3 d = l->transform().position() - child->transform().position();
                // Squared distances are enough for comparing; on a tie the lower seat number
                // stays.
                if (glm::dot(d, d) < best) {
                    best = glm::dot(d, d);
                    seat = static_cast<int>(k);
                }
            }
            riders[i].push_back({child.get(), seat});
        }
    }
    for (const auto& ref : levelsObjectsList) {
        if (eng::SceneObject* o = ref.Get()) {
            // Hidden first, so the old model does not show beside the new one should its removal
            // come later.
            o->SetActive(false);
            world().Destroy(*o);
        }
    }
    levelsObjectsList.clear();
    const SectionSnowLift* section = sectionSnowLift.Get();
    const UpgradeSnowLiftSlotsData* curve = section ? section->Curves().liftSlots : nullptr;
    const eng::Template* model = curve ? curve->GetSlotTemplateByLevel(section->LiftSlotsLevel) : nullptr;
    for (size_t i = 0; i < slots.size(); ++i) {
        SnowLiftClientSlot* slot = slots[i].Get();
        if (!slot) continue;
        eng::SceneObject* shown = nullptr;
        if (model) {
            shown = &world().Instantiate(*model, &slot->gameObject());
            shown->transform().SetLocalPosition(eng::kVec3Zero);
            shown->transform().SetLocalRotation(eng::kQuatIdentity);
            levelsObjectsList.emplace_back(shown);
        }
        slot->clientLocators.clear();
        // Searched below the new model only, so seats of the model just destroyed cannot get into
        // the list.
        if (shown)
            for (SnowLiftClientLocator* l : shown->GetComponentsInChildren<SnowLiftClientLocator>(true))
                slot->clientLocators.emplace_back(l);
        // A rider whose old seat number is beyond the new model's seats stays attached where it
        // is: number 3 has no place among two seats.
        for (const Rider& r : riders[i]) slot->SetAgentTransform(r.seat, *r.object);
    }
}

void SnowLift::SetActiveGoalsCount(int level) {
    if (snowLiftGoals.empty()) CollectGoals();
    if (HasGoals()) {
        if (eng::SceneObject* o = clientsContainerChairs.Get()) o->SetActive(true);
        if (eng::SceneObject* o = clientsContainerGondola.Get()) o->SetActive(false);
        // The first `level` goals are open, the rest closed. Calling again after an upgrade opens
        // more of them.
        for (size_t i = 0; i < snowLiftGoals.size(); ++i)
            if (SnowLiftGoal* g = snowLiftGoals[i].Get()) g->gameObject().SetActive(static_cast<int>(i) < level);
        if (eng::SceneObject* row = snowLiftGoalExitLocators.Get()) {
            for (size_t i = 0; i < row->childCount(); ++i) {
                eng::SceneObject* c = row->GetChild(i);
                const bool shown = static_cast<int>(i) < level;
                c->SetActive(shown);
                if (!shown) continue;
                eng::Vec3 p = c->transform().localPosition();
                // Centres the shown exits on the row's origin: with 3 shown and a spacing of 2, x
                // becomes -2, 0 and 2; with 2 shown, -1 and 1.
                p.x = ExitLocatorsSpacing * (static_cast<float>(i) + 0.5f - static_cast<float>(level) / 2.0f);
                c->transform().SetLocalPosition(p);
            }
        }
        return;
    }
    for (const auto& ref : snowLiftGoals) {
        SnowLiftGoal* g = ref.Get();
        if (!g || !g->gameObject().activeSelf()) continue;
        // The activator is switched off before its object is deactivated.
        if (EnableDisableActivator* a = g->Activator()) a->IsActive = false;
        g->gameObject().SetActive(false);
    }
    if (eng::SceneObject* o = clientsContainerChairs.Get()) o->SetActive(false);
    if (eng::SceneObject* o = clientsContainerGondola.Get()) o->SetActive(true);
}

// The first open goal in list order without a client. One whose client has been destroyed counts
// as free again.
SnowLiftGoal* SnowLift::GetFreeGoal() const {
    for (const auto& ref : snowLiftGoals)
        if (SnowLiftGoal* g = ref.Get(); g && g->gameObject().activeInHierarchy() && !g->CurrentAgent) return g;
    return nullptr;
}

SnowLiftGoal* SnowLift::GetRandomActiveGoal() const {
    // One buffer serves every lift, so its contents are valid only within a call and calls must
    // not overlap on several threads.
    static std::vector<SnowLiftGoal*> active;  // kept between calls: clients ask all the time
    active.clear();
    for (const auto& ref : snowLiftGoals)
        if (SnowLiftGoal* g = ref.Get(); g && g->gameObject().activeInHierarchy()) active.push_back(g);
    return RandomUtil::GetRandom(active);
}

SnowLiftGoal* SnowLift::GetGoalByClientAgent(const ClientAgent* agent) const {
    // Without this test a null agent would match the first goal that has no client.
    if (!agent) return nullptr;
    for (const auto& ref : snowLiftGoals)
        if (SnowLiftGoal* g = ref.Get(); g && g->CurrentAgent.Get() == agent) return g;
    return nullptr;
}

int SnowLift::GetIndexOfGoal(const SnowLiftGoal* goal) const {
    for (size_t i = 0; i < snowLiftGoals.size(); ++i)
        if (goal && snowLiftGoals[i].Get() == goal) return static_cast<int>(i);
    return -1;
}

eng::SceneObject* SnowLift::GetExitLocator(const SnowLiftGoal* goal) const {
    const int i = GetIndexOfGoal(goal);
    eng::SceneObject* row = snowLiftGoalExitLocators.Get();
    // Goals and exits are paired by index, so both must be in the same order; an unknown goal
    // gives -1 and no exit.
    if (!row || i < 0 || static_cast<size_t>(i) >= row->childCount()) return nullptr;
    return row->GetChild(static_cast<size_t>(i));
}

bool SnowLift::IsInOrder(const ClientAgent* agent) const {
    return std::any_of(ClientAgentsOrderList.begin(), ClientAgentsOrderList.end(),
                       [agent](const eng::Ref<ClientAgent>& r) { return r.Get() == agent; });
}

bool SnowLift::IsFirstInOrder(const ClientAgent* agent) const {
    // Clients that are gone no longer hold the head of the line.
    for (const auto& r : ClientAgentsOrderList)
        if (r) return r.Get() == agent;
    // With nobody alive in line no client is first: it has to be added before it can have its
    // turn.
    return false;
}

void SnowLift::AddToOrder(ClientAgent* agent) {
    // A client already waiting keeps its place. The null test comes first, as a null would match
    // an entry whose client is gone.
    if (agent && !IsInOrder(agent)) ClientAgentsOrderList.emplace_back(agent);
}

void SnowLift::RemoveFromOrder(const ClientAgent* agent) {
    // Entries of clients that no longer exist are cleared out along the way.
    std::erase_if(ClientAgentsOrderList, [agent](const eng::Ref<ClientAgent>& r) { return !r || r.Get() == agent; });
}

}  // namespace slopeside
