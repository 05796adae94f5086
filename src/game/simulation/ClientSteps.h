#pragma once
// The general behaviour steps: items and clothes, animation, particles, turns and moves,
// destinations. Each has only its authored settings; one run's state lives in its routine.
// A step that has no wait of its own waits one frame, so a sequence advances at most one step
// per frame. A step whose object, locator or particle system is missing ends that run.
#include <string>
#include <vector>

#include "engine/anim/LegacyAnimation.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "game/simulation/AgentItems.h"
#include "game/simulation/BehaviourAction.h"
#include "game/simulation/ClientAgent.h"

namespace slopeside {

class ProgressableObjective;

// Shows an item, optionally around an animation.
class ActivateClientAgentItemAction : public BehaviourAction {
public:
    AgentItem::ItemType itemType = AgentItem::ItemType::None;
    std::string animatorStateName;
    bool waitForFinishAnimation = true;
    bool hideAfterAnimation = true;
    bool activateItemAfterAnimation = false;
    template <class V> void Reflect(V& v) {
        v("itemType", itemType);
        v("animatorStateName", animatorStateName);
        v("waitForFinishAnimation", waitForFinishAnimation);
        v("hideAfterAnimation", hideAfterAnimation);
        v("activateItemAfterAnimation", activateItemAfterAnimation);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Shows one group of parts of an item, or with `None` hides them all.
class ActivateClientAgentPartialItemAction : public BehaviourAction {
public:
    AgentItem::ItemType itemType = AgentItem::ItemType::None;
    PartialItemGroup partialItemGroup = PartialItemGroup::None;
    template <class V> void Reflect(V& v) {
        v("itemType", itemType);
        v("partialItemGroup", partialItemGroup);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Puts the client's skis or snowboard at a place (hands, legs, none).
class ActivateClientAgentSkisItemAction : public BehaviourAction {
public:
    AgentSkisItem::ItemPlaceType itemType = AgentSkisItem::ItemPlaceType::None;
    bool checkHasSkisCondition = false;  // only for clients with own or rented equipment
    template <class V> void Reflect(V& v) {
        v("itemType", itemType);
        v("checkHasSkisCondition", checkHasSkisCondition);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Changes clothes during an animation, with a puff of particles after `changeDelay`.
class ClientAgentDressUpAction : public BehaviourAction {
public:
    std::string animatorStateName;
    float changeDelay = 0.5f;
    template <class V> void Reflect(V& v) {
        v("animatorStateName", animatorStateName);
        v("changeDelay", changeDelay);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;

protected:
    eng::Routine ChangeClothes(ClientAgent& agent, int clothesType);
};

// Into bathing wear; remembers this step's place as where the client comes back to dress.
class ClientAgentUndressAction : public ClientAgentDressUpAction {
public:
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

class ClientAgentSetAnimatorCarryingLayerWeightAction : public BehaviourAction {
public:
    bool isCarrying = false;
    template <class V> void Reflect(V& v) { v("isCarrying", isCarrying); }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

class ClientAgentSetAnimatorWalkStateAction : public BehaviourAction {
public:
    ClientAgent::WalkAnimationStateType type = ClientAgent::WalkAnimationStateType::None;
    template <class V> void Reflect(V& v) { v("walkStateType", type); }  // "type" names the component
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
    // The walking style changes at once; the next walk plays it.
    void Apply(ClientAgent& agent) const;
};

// Turns the client about the vertical axis towards a target, or to its direction.
class ClientLookAtTweenAction : public BehaviourAction {
public:
    eng::Ref<eng::SceneObject> target;
    bool lookToTargetDirection = false;
    bool waitForFinish = false;
    float duration = 0.3f;
    template <class V> void Reflect(V& v) {
        v("target", target);
        v("lookToTargetDirection", lookToTargetDirection);
        v("waitForFinish", waitForFinish);
        v("duration", duration);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Slides the client onto a target, off the navigation mesh if asked.
class ClientMoveTweenAction : public BehaviourAction {
public:
    eng::Ref<eng::SceneObject> target;
    bool disableNavMeshAgentOnStart = false;
    bool enableNavMeshAgentOnEnd = false;
    template <class V> void Reflect(V& v) {
        v("target", target);
        v("disableNavMeshAgentOnStart", disableNavMeshAgentOnStart);
        v("enableNavMeshAgentOnEnd", enableNavMeshAgentOnEnd);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

class EnableAgentRenderersAction : public BehaviourAction {
public:
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Visits one to `maxRandomPlacesCount` locators drawn at random (repeats allowed) and runs
// each one's own step there: the shop's racks, for instance.
class GoToAndUseRandomItemFromLocatorAction : public BehaviourAction {
public:
    int maxRandomPlacesCount = 1;
    bool lookAtLocatorDirection = true;
    std::vector<eng::Ref<BehaviourAction>> locatorsWithBehaviours;
    eng::Ref<ClientAgentSetAnimatorWalkStateAction> animatorWalkStateAction;
    template <class V> void Reflect(V& v) {
        v("maxRandomPlacesCount", maxRandomPlacesCount);
        v("lookAtLocatorDirection", lookAtLocatorDirection);
        v("locatorsWithBehaviours", locatorsWithBehaviours);
        v("animatorWalkStateAction", animatorWalkStateAction);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Plays a state on the client's animator, by default to its end.
class PlayClientAgentAnimatorStateAction : public BehaviourAction {
public:
    std::string animatorStateName;
    bool waitForFinish = true;
    template <class V> void Reflect(V& v) {
        v("animatorStateName", animatorStateName);
        v("waitForFinish", waitForFinish);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Plays one of the client's particle effects, after a delay and with a chance.
class PlayClientAgentParticlesAction : public BehaviourAction {
public:
    int type = 0;  // ClientAgentParticles::ParticleType
    bool withChildren = false;
    float timeDelay = 0.0f;
    float chance = 1.0f;
    template <class V> void Reflect(V& v) {
        v("particleType", type);  // "type" names the component
        v("withChildren", withChildren);
        v("timeDelay", timeDelay);
        v("chance", chance);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

class PlayClientAgentRandomParticlesAction : public BehaviourAction {
public:
    std::vector<int> types;
    float chance = 1.0f;
    template <class V> void Reflect(V& v) {
        v("types", types);
        v("chance", chance);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Plays a clip on a clip player of the scene and waits until it stops.
class PlayLegacyAnimationAction : public BehaviourAction {
public:
    eng::Ref<eng::LegacyAnimation> animationComponent;
    std::string clip;
    template <class V> void Reflect(V& v) {
        v("animationComponent", animationComponent);
        v("clip", clip);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Plays a state on another animator (a machine of the section); with a service point the
// states are sped up or slowed down to last exactly one service.
class PlayOtherAnimatorStateAction : public BehaviourAction {
public:
    static constexpr const char* MultiplierParameter = "multiplier";
    eng::Ref<eng::Animator> animator;
    std::string stateName;
    eng::Ref<ProgressableObjective> progressable;
    float statesTotalTime = 0.0f;
    template <class V> void Reflect(V& v) {
        v("animator", animator);
        v("stateName", stateName);
        v("progressable", progressable);
        v("statesTotalTime", statesTotalTime);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
    // The speed factor for one service of the point.
    float Multiplier() const;
};

class PlayParticlesAction : public BehaviourAction {
public:
    eng::Ref<eng::ParticleSystem> particles;
    bool withChildren = false;
    float timeDelay = 0.0f;
    template <class V> void Reflect(V& v) {
        v("particles", particles);
        v("withChildren", withChildren);
        v("timeDelay", timeDelay);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

class StopParticlesAction : public BehaviourAction {
public:
    eng::Ref<eng::ParticleSystem> particles;
    bool withChildren = false;
    float timeDelay = 0.0f;
    eng::ParticleSystemStopBehavior particleSystemStopBehavior = eng::ParticleSystemStopBehavior::StopEmitting;
    template <class V> void Reflect(V& v) {
        v("particles", particles);
        v("withChildren", withChildren);
        v("timeDelay", timeDelay);
        v("particleSystemStopBehavior", particleSystemStopBehavior);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

class SetDestinationAction : public BehaviourAction {
public:
    eng::Ref<eng::SceneObject> locator;
    template <class V> void Reflect(V& v) { v("locator", locator); }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Back to where the client undressed, facing that place's direction.
class SetDestinationToTemporaryLocatorAction : public BehaviourAction {
public:
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

class SetSceneObjectActiveAction : public BehaviourAction {
public:
    eng::Ref<eng::SceneObject> targetObject;
    bool isActive = false;
    template <class V> void Reflect(V& v) {
        v("targetObject", targetObject);
        v("isActive", isActive);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Walks to a random point of a box, when the box's object is in use.
class SetRandomDestinationInsideColliderAction : public BehaviourAction {
public:
    eng::Ref<eng::BoxCollider> locator;
    template <class V> void Reflect(V& v) { v("locator", locator); }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

class SetRandomLocatorDestinationAction : public BehaviourAction {
public:
    bool lookAtLocatorDirection = true;
    std::vector<eng::Ref<eng::SceneObject>> locatorsCollection;
    template <class V> void Reflect(V& v) {
        v("lookAtLocatorDirection", lookAtLocatorDirection);
        v("locatorsCollection", locatorsCollection);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

// Shows equipment of the client's own look on a scene object (a rack, a chair): the skis
// object for a skier, the snowboard object for a snowboarder.
class SetSnowboardOrSkisSceneObjectActiveAction : public BehaviourAction {
public:
    eng::Ref<eng::SceneObject> skisObject;
    eng::Ref<eng::SceneObject> snowboardObject;
    bool isActive = false;
    template <class V> void Reflect(V& v) {
        v("skisObject", skisObject);
        v("snowboardObject", snowboardObject);
        v("isActive", isActive);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

class TweenPositionAction : public BehaviourAction {
public:
    eng::Ref<eng::SceneObject> target;
    float duration = 0.5f;
    template <class V> void Reflect(V& v) {
        v("target", target);
        v("duration", duration);
    }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

class WaitForSecondsAction : public BehaviourAction {
public:
    float time = 0.0f;
    template <class V> void Reflect(V& v) { v("time", time); }
    eng::Routine GetActionEnumerator(ClientAgent& agent) override;
};

}  // namespace slopeside
