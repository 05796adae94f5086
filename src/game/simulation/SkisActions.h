#pragma once
#include "game/simulation/BehaviourAction.h"

namespace slopeside {

// The rental counter hands out equipment.
class RentSkisAction : public BehaviourAction {
public:
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// The equipment is given back.
class ReturnSkisAction : public BehaviourAction {
public:
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

}  // namespace slopeside
