#pragma once
#include "game/simulation/BehaviourAction.h"

namespace slopeside {

// The last step of a client who came by car: walk back to the car and get in (the client is
// removed). Once the last of the car's clients is in, the car gives up its place and drives
// to the destroy point. A client without car ends the step at once.
class GoToCarAndDriveAction : public BehaviourAction {
public:
    template <class V> void Reflect(V&) {}
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

}  // namespace slopeside
