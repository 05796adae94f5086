/*
 * Recycles scene objects. Objects handed back wait as inactive children in a list until a request
 * for a template of the same name takes the first match out again; only when none matches is a new
 * copy made.
 */
#include "game/foundation/PoolController.h"

#include <algorithm>

namespace slopeside {

void PoolController::Awake() {
    pool.clear();
    for (const auto& child : gameObject().children()) pool.emplace_back(child.get());
}

eng::SceneObject& PoolController::CreateObject(const eng::Template& t, const eng::Vec3& position,
                                               const eng::Quat& rotation, eng::SceneObject* parent) {
    // Entries whose object has died go first, because the name search below dereferences each one.
    pool.erase(std::remove_if(pool.begin(), pool.end(), [](const auto& r) { return !r; }), pool.end());
    auto it = std::find_if(pool.begin(), pool.end(), [&](const auto& r) { return r->name() == t.name(); });
    if (it == pool.end()) {
        eng::SceneObject& created = world().Instantiate(t, position, rotation, parent);
        return created;
    }
    eng::SceneObject& obj = **it;
    pool.erase(it);
    obj.SetName(t.name());
    // Pose and parent are set before activation, so whatever runs on activation sees the final
    // placement.
    obj.transform().SetPositionAndRotation(position, rotation);
    if (parent) obj.SetParent(parent, true);
    obj.SetActive(true);
    return obj;
}

void PoolController::DestroyObject(eng::SceneObject& object) {
    object.SetParent(&gameObject(), true);
    object.SetActive(false);
    pool.emplace_back(&object);
}

}  // namespace slopeside
