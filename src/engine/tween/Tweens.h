#pragma once
#include <functional>
#include <span>

#include "engine/math/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenEngine.h"

namespace eng {

class SceneObject;

// Makes tweens in the current world. Transform tweens read their start values when they start
// (after any delay) and end without touching their target if it has been destroyed.
struct Tweens {
    static Tween Move(SceneObject& target, const Vec3& to, float duration);
    static Tween LocalMove(SceneObject& target, const Vec3& to, float duration);
    // To a world rotation given as Euler angles in degrees or as a quaternion, the shorter way.
    static Tween Rotate(SceneObject& target, const Vec3& eulerDegrees, float duration);
    static Tween Rotate(SceneObject& target, const Quat& to, float duration);
    static Tween LocalRotate(SceneObject& target, const Vec3& eulerDegrees, float duration);
    static Tween LocalRotate(SceneObject& target, const Quat& to, float duration);
    // Turns the target's forward axis towards a world point. With `yawOnly` only the turn about
    // the vertical axis changes (pitch and roll stay). A point at the target's own place (or,
    // yaw only, straight above or below it) leaves the rotation as it is.
    static Tween LookAt(SceneObject& target, const Vec3& point, float duration, bool yawOnly = false);
    // To a world point in `jumps` arcs, each rising `height` above the straight line; ends
    // exactly at the point.
    static Tween Jump(SceneObject& target, const Vec3& to, float height, int jumps, float duration);
    static Tween LocalJump(SceneObject& target, const Vec3& to, float height, int jumps, float duration);
    static Tween Scale(SceneObject& target, const Vec3& to, float duration);
    static Tween Scale(SceneObject& target, float to, float duration);
    // Punches: out by `punch`, swinging back past the start (by `elasticity`, 0..1, of each
    // swing), `vibrato` full swings over the duration, fading to rest at the start value.
    static Tween PunchScale(SceneObject& target, const Vec3& punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
    static Tween PunchPosition(SceneObject& target, const Vec3& punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
    // Shakes the local rotation by up to `strength` degrees per axis, `vibrato` shakes over the
    // duration, each to the other side of the last. `randomness` (0..180 degrees) makes the
    // swings up to randomness/180 smaller and sends each axis to the same side again with half
    // that chance. With `fadeOut` the swings shrink to nothing; the rotation always ends where
    // it started.
    static Tween ShakeRotation(SceneObject& target, float duration, const Vec3& strength, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true);
    // Along a path from the current world position. Linear: through every point. CubicBezier:
    // groups of three points (first control, second control, end of the segment). Progress is
    // spread evenly over the path's length.
    static Tween Path(SceneObject& target, std::span<const Vec3> points, float duration,
                      PathType type = PathType::Linear);

    // Generic values through a getter and a setter; the start value is read when the tween starts.
    static Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
    static Tween To(std::function<Vec2()> get, std::function<void(const Vec2&)> set, const Vec2& to, float duration);
    static Tween To(std::function<Vec3()> get, std::function<void(const Vec3&)> set, const Vec3& to, float duration);
    static Tween To(std::function<Vec4()> get, std::function<void(const Vec4&)> set, const Vec4& to, float duration);
    static Tween Float(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
        return To(std::move(get), std::move(set), to, duration);
    }

    static Sequence NewSequence();

    static int Kill(const Object& target, bool complete = false);
    static void KillAll();
    static TweenEngine& Engine();
};

}  // namespace eng
