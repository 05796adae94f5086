#pragma once
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/simulation/BehaviourAction.h"

namespace slopeside {

// The last step of a client who came without car (by bus): walk to `clientDestroyLocator`
// and leave (the client is removed). A client with a car ends the step at once.
class GoToClientWithoutCarDestroyPointAction : public BehaviourAction {
public:
    eng::Ref<eng::SceneObject> clientDestroyLocator;
    template <class V> void Reflect(V& v) { v("clientDestroyLocator", clientDestroyLocator); }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

}  // namespace slopeside
