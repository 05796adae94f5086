#pragma once
// The behaviour steps that make up the visible part of a service: the toilets' check before
// the queue, a seat at a restaurant table, the massage bed, the jacuzzi, the return counter.
#include <string>
#include <vector>

#include "game/simulation/BehaviourAction.h"
#include "game/simulation/ClientSteps.h"
#include "game/simulation/Furniture.h"
#include "game/simulation/LineLocator.h"

namespace slopeside {

// Before the toilets' queue: the client waits somewhere along a line, picks the cabin with the
// shortest list and looks at it; when more clients are listed there than the toilets' queue
// level it gets angry and leaves the resort, otherwise it is pleased and joins the queue.
class GoToToiToiAndCheckQueueOccupacy : public BehaviourAction {
public:
    static constexpr double AngryWait = 1.0;
    eng::Ref<LineLocator> lineLocator;
    eng::Ref<PlayClientAgentParticlesAction> playClientAgentParticlesAngry;
    eng::Ref<PlayClientAgentParticlesAction> playClientAgentParticlesHappy;
    template <class V> void Reflect(V& v) {
        v("lineLocator", lineLocator);
        v("playClientAgentParticlesAngry", playClientAgentParticlesAngry);
        v("playClientAgentParticlesHappy", playClientAgentParticlesHappy);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Eats at a free seat of one of the tables; without a free seat the client skips eating. The
// seat stays reserved for the client until the step ends, however it ends.
class UseRestaurantTableAction : public BehaviourAction {
public:
    std::vector<eng::Ref<RestaurantTable>> restaurantTables;
    std::string animatorStateName;
    template <class V> void Reflect(V& v) {
        v("restaurantTables", restaurantTables);
        v("animatorStateName", animatorStateName);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Onto the massage bed, off the navigation mesh.
class UseMassageBedAction : public BehaviourAction {
public:
    eng::Ref<eng::SceneObject> useLocator;
    template <class V> void Reflect(V& v) { v("useLocator", useLocator); }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Off the massage bed, back onto the navigation mesh.
class StopUseMassageBedAction : public BehaviourAction {
public:
    eng::Ref<eng::SceneObject> stopUseLocator;
    template <class V> void Reflect(V& v) { v("stopUseLocator", stopUseLocator); }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Into the water for as long as the client holds its service point, then out at the entry.
class UseJacuzziAction : public BehaviourAction {
public:
    eng::Ref<eng::SceneObject> useLocator;
    eng::Ref<eng::SceneObject> enterLocator;
    template <class V> void Reflect(V& v) {
        v("useLocator", useLocator);
        v("enterLocator", enterLocator);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Moves the client's target point onto the jacuzzi place of the same stand.
class MoveJacuzziToNewPosition : public BehaviourAction {
public:
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// A client with skis gives them back at the return counter first; the others pass at once.
class UseSkiRentalReturnObjectiveAction : public BehaviourAction {
public:
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

}  // namespace slopeside
