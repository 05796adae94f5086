/*
 * Builds tweens and hands back light handles to them. A call takes the engine of the current
 * world, claims a slot there, fills in the end values and options of its kind, and returns the
 * handle. No motion happens here: start values are read later, when the engine starts the tween,
 * so the target may still change in between. The object kinds store only the target's id, while
 * value tweens carry a getter and a setter instead. Vectors and scalars share the slot's Vec4 end
 * value, whose meaning depends on the kind.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace eng {
namespace {

// Gives the handle through `out` and the slot itself as the result, so callers can fill fields the
// handle does not carry. The reference stays valid if the pool grows, because slots live in fixed
// chunks, but it should not be kept: a slot is reused for other tweens once freed.
TweenEngine::Slot& Make(Tween& out, TweenKind kind, ObjectId target, float duration) {
    TweenEngine& e = Tweens::Engine();
    out = e.Create(kind, target, duration);
    return e.SlotOf(out);
}

Tween Vector(TweenKind kind, SceneObject& target, const Vec3& to, float duration) {
    Tween t;
    Make(t, kind, target.Id(), duration).to = Vec4(to, 0.0f);
    return t;
}

Tween Rotation(TweenKind kind, SceneObject& target, const Quat& to, float duration) {
    Tween t;
    // Interpolation between rotations expects unit quaternions, so a scaled input such as (2, 0,
    // 0, 0) is stored as (1, 0, 0, 0).
    Make(t, kind, target.Id(), duration).qTo = glm::normalize(to);
    return t;
}

Tween JumpOf(TweenKind kind, SceneObject& target, const Vec3& to, float height, int jumps, float duration) {
    Tween t;
    TweenEngine::Slot& s = Make(t, kind, target.Id(), duration);
    s.to = Vec4(to, 0.0f);
    s.height = height;
    // At least one jump: 0 or -3 becomes 1, so the count can divide the duration.
    s.count = std::max(1, jumps);
    return t;
}

Tween Punch(TweenKind kind, SceneObject& target, const Vec3& punch, float duration, int vibrato, float elasticity) {
    Tween t;
    TweenEngine::Slot& s = Make(t, kind, target.Id(), duration);
    // For a punch the end value is an offset from the start, not a destination.
    s.to = Vec4(punch, 0.0f);
    s.count = std::max(1, vibrato);
    s.elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return t;
}

// The target id stays empty, so the engine has no object to watch through it. Whatever the two
// functions capture must stay valid for as long as the tween can run.
Tween ValueOf(std::function<Vec4()> get, std::function<void(const Vec4&)> set, const Vec4& to, float duration) {
    Tween t;
    TweenEngine::Slot& s = Make(t, TweenKind::Value, {}, duration);
    s.get = std::move(get);
    s.set = std::move(set);
    s.to = to;
    return t;
}

}  // namespace

// Looking up the engine can have an effect: if the current world differs from the attached one,
// attaching kills the previous world's tweens.
TweenEngine& Tweens::Engine() { return TweenEngine::For(World::Current()); }

Tween Tweens::Move(SceneObject& target, const Vec3& to, float duration) {
    return Vector(TweenKind::Position, target, to, duration);
}
Tween Tweens::LocalMove(SceneObject& target, const Vec3& to, float duration) {
    return Vector(TweenKind::LocalPosition, target, to, duration);
}
Tween Tweens::Rotate(SceneObject& target, const Vec3& eulerDegrees, float duration) {
    return Rotation(TweenKind::Rotation, target, QuatFromEulerDegrees(eulerDegrees), duration);
}
Tween Tweens::Rotate(SceneObject& target, const Quat& to, float duration) {
    return Rotation(TweenKind::Rotation, target, to, duration);
}
Tween Tweens::LocalRotate(SceneObject& target, const Vec3& eulerDegrees, float duration) {
    return Rotation(TweenKind::LocalRotation, target, QuatFromEulerDegrees(eulerDegrees), duration);
}
Tween Tweens::LocalRotate(SceneObject& target, const Quat& to, float duration) {
    return Rotation(TweenKind::LocalRotation, target, to, duration);
}

Tween Tweens::LookAt(SceneObject& target, const Vec3& point, float duration, bool yawOnly) {
    Tween t;
    TweenEngine::Slot& s = Make(t, TweenKind::LookAt, target.Id(), duration);
    // Holds the point itself; the rotation towards it is worked out when the tween starts.
    s.to = Vec4(point, 0.0f);
    s.yawOnly = yawOnly;
    return t;
}

Tween Tweens::Jump(SceneObject& target, const Vec3& to, float height, int jumps, float duration) {
    return JumpOf(TweenKind::Jump, target, to, height, jumps, duration);
}
Tween Tweens::LocalJump(SceneObject& target, const Vec3& to, float height, int jumps, float duration) {
    return JumpOf(TweenKind::LocalJump, target, to, height, jumps, duration);
}

Tween Tweens::Scale(SceneObject& target, const Vec3& to, float duration) {
    return Vector(TweenKind::LocalScale, target, to, duration);
}
Tween Tweens::Scale(SceneObject& target, float to, float duration) {
    // One factor for all three axes: 2 becomes (2, 2, 2).
    return Vector(TweenKind::LocalScale, target, Vec3(to), duration);
}

Tween Tweens::PunchScale(SceneObject& target, const Vec3& punch, float duration, int vibrato, float elasticity) {
    return Punch(TweenKind::PunchScale, target, punch, duration, vibrato, elasticity);
}
Tween Tweens::PunchPosition(SceneObject& target, const Vec3& punch, float duration, int vibrato, float elasticity) {
    return Punch(TweenKind::PunchPosition, target, punch, duration, vibrato, elasticity);
}

Tween Tweens::ShakeRotation(SceneObject& target, float duration, const Vec3& strength, int vibrato, float randomness,
                            bool fadeOut) {
    Tween t;
    TweenEngine::Slot& s = Make(t, TweenKind::ShakeRotation, target.Id(), duration);
    // Strength per axis of the random offsets, not a final rotation.
    s.to = Vec4(strength, 0.0f);
    s.count = std::max(1, vibrato);
    s.randomness = std::clamp(randomness, 0.0f, 180.0f);
    s.fadeOut = fadeOut;
    return t;
}

Tween Tweens::Path(SceneObject& target, std::span<const Vec3> points, float duration, PathType type) {
    Tween t;
    TweenEngine::Slot& s = Make(t, TweenKind::Path, target.Id(), duration);
    // Copies the points, so the caller's span need only live for this call.
    s.points.assign(points.begin(), points.end());
    s.pathType = type;
    return t;
}

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
    // Packs the float into x, so 5 travels as (5, 0, 0, 0) and the setter unpacks x again. An
    // empty getter reads as 0 and an empty setter is skipped.
    return ValueOf([g = std::move(get)] { return Vec4(g ? g() : 0.0f, 0.0f, 0.0f, 0.0f); },
                   [s = std::move(set)](const Vec4& v) { if (s) s(v.x); }, Vec4(to, 0.0f, 0.0f, 0.0f), duration);
}
Tween Tweens::To(std::function<Vec2()> get, std::function<void(const Vec2&)> set, const Vec2& to, float duration) {
    return ValueOf([g = std::move(get)] { return Vec4(g ? g() : Vec2(0.0f), 0.0f, 0.0f); },
                   [s = std::move(set)](const Vec4& v) { if (s) s(Vec2(v.x, v.y)); }, Vec4(to, 0.0f, 0.0f), duration);
}
Tween Tweens::To(std::function<Vec3()> get, std::function<void(const Vec3&)> set, const Vec3& to, float duration) {
    return ValueOf([g = std::move(get)] { return Vec4(g ? g() : Vec3(0.0f), 0.0f); },
                   [s = std::move(set)](const Vec4& v) { if (s) s(Vec3(v.x, v.y, v.z)); }, Vec4(to, 0.0f), duration);
}
Tween Tweens::To(std::function<Vec4()> get, std::function<void(const Vec4&)> set, const Vec4& to, float duration) {
    return ValueOf(std::move(get), std::move(set), to, duration);
}

// Starts with no target and zero duration; children and callbacks are added through the returned
// object.
Sequence Tweens::NewSequence() { return Sequence(Engine().Create(TweenKind::Sequence, {}, 0.0f)); }

// Returns the engine's count; with `complete`, the tweens jump to their end before they die.
int Tweens::Kill(const Object& target, bool complete) { return Engine().KillTweensOf(target, complete); }
void Tweens::KillAll() { Engine().KillAll(); }

}  // namespace eng
