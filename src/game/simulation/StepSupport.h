#pragma once
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tweens.h"

namespace slopeside {

class ClientAgent;

// The moves and waits the behaviour steps share.
namespace steps {

// Walks to `point` and waits until the client has arrived and stopped (at once without an agent).
eng::Routine WalkTo(ClientAgent& agent, eng::Vec3 point);
// `point` with its height replaced by the client's.
eng::Vec3 AtHeightOf(const ClientAgent& agent, eng::Vec3 point);

// Turns the client to face direction `dir` (about the vertical axis only with `yawOnly`).
eng::Tween FaceDirection(ClientAgent& agent, eng::Vec3 dir, float seconds, bool yawOnly);
// Turns the client towards a world point.
eng::Tween FacePoint(ClientAgent& agent, eng::Vec3 point, float seconds, bool yawOnly);
// One jump of `height` to `to`.
eng::Tween JumpTo(ClientAgent& agent, eng::Vec3 to, float height, float seconds);

// Stops the agent where it stands and takes it off the mesh, or puts it back.
void DisableAgent(ClientAgent& agent, bool clearPath);
void EnableAgent(ClientAgent& agent);

// Cross-fades the client's animator into `state` over the global fade time; false without an
// animator or such a state.
bool CrossFade(ClientAgent& agent, const std::string& state);

// Waits until `state` plays on the first layer, then until it no longer does (with
// `orPlayedOnce` also once it has played through). It ends early when the animator is gone,
// when the request was replaced before the state started, and once a state that neither
// loops nor leads anywhere has played through (it would otherwise hold its last pose for
// ever).
eng::Routine WaitStatePlayed(eng::Ref<eng::Animator> animator, std::string state, bool orPlayedOnce);

// Sets a carry layer's weight by layer name; nothing when there is no such layer.
void SetLayerWeight(ClientAgent& agent, const std::string& layer, float weight);

}  // namespace steps
}  // namespace slopeside
