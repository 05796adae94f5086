/*
 * Tracks which clients stand in a door zone and plays the enter and exit actions as it fills and
 * empties. The trigger callbacks maintain inside_, DropGone clears out destroyed clients on each
 * physics step, and SyncList mirrors the result into collidersList.
 */
#include "game/simulation/DoorCollider.h"

#include <algorithm>

#include "engine/physics/Collider.h"

namespace slopeside {

namespace {
bool IsClient(const eng::SceneObject& o) { return o.name().find(DoorCollider::ClientNamePart) != std::string::npos; }
}  // namespace

// Not a pure query: if the last client inside was destroyed, DropGone plays the exit actions
// before this returns false.
bool DoorCollider::AnyClientInsideCollider() {
    DropGone();
    return !inside_.empty();
}

void DoorCollider::SyncList() {
    collidersList.clear();
    for (const Inside& i : inside_) collidersList.push_back(i.object);
}

void DoorCollider::DropGone() {
    const size_t before = inside_.size();
    std::erase_if(inside_, [](const Inside& i) { return !i.object || i.object->destroyRequested(); });
    if (inside_.size() == before) return;
    SyncList();
    if (inside_.empty()) eng::Invoke(onTriggerExit);
}

void DoorCollider::OnTriggerEnter(eng::Collider& other) {
    // Done first so that a destroyed last client plays the exit actions before the newcomer's
    // enter actions.
    DropGone();
    eng::SceneObject& o = other.gameObject();
    if (!IsClient(o) || o.destroyRequested()) return;
    const bool wasEmpty = inside_.empty();
    auto it = std::find_if(inside_.begin(), inside_.end(), [&o](const Inside& i) { return i.object.Get() == &o; });
    if (it != inside_.end()) {
        ++it->colliders;
        return;
    }
    inside_.push_back({eng::Ref<eng::SceneObject>(&o), 1});
    SyncList();
    if (wasEmpty) eng::Invoke(onTriggerEnter);
}

void DoorCollider::OnTriggerExit(eng::Collider& other) {
    eng::SceneObject& o = other.gameObject();
    auto it = std::find_if(inside_.begin(), inside_.end(), [&o](const Inside& i) { return i.object.Get() == &o; });
    // A client with two colliders counts up to 2 on entering and leaves the list only at the
    // second exit.
    if (it != inside_.end() && --it->colliders <= 0) {
        inside_.erase(it);
        SyncList();
        if (inside_.empty()) {
            eng::Invoke(onTriggerExit);
            return;
        }
    }
    DropGone();
}

void DoorCollider::FixedUpdate() { DropGone(); }

}  // namespace slopeside
