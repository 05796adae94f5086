#pragma once
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace slopeside {

// A door zone (on an object with a trigger box) that counts the clients inside: objects whose
// name contains "Client". Its enter actions play when the first client comes in, its exit
// actions when the last one has gone (a client destroyed inside counts as gone). Actions play
// only when the count changes between none and some.
class DoorCollider : public eng::Component {
public:
    static constexpr const char* ClientNamePart = "Client";
    eng::ActionList onTriggerEnter;
    eng::ActionList onTriggerExit;
    // The client objects inside, each once.
    std::vector<eng::Ref<eng::SceneObject>> collidersList;

    template <class V> void Reflect(V& v) {
        v("onTriggerEnter", onTriggerEnter);
        v("onTriggerExit", onTriggerExit);
    }

    bool AnyClientInsideCollider();

    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
    void FixedUpdate() override;

private:
    struct Inside {
        eng::Ref<eng::SceneObject> object;
        int colliders = 0;  // a client with several colliders stays until the last has left
    };
    // Forgets clients destroyed inside; plays the exit actions when that empties the zone.
    void DropGone();
    void SyncList();
    std::vector<Inside> inside_;
};

}  // namespace slopeside
