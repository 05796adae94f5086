#pragma once
#include <cstdint>

#include "engine/math/Math.h"

namespace eng {

class SceneObject;

// Local pose of a scene object relative to its parent, and the world pose derived from it.
class Transform {
public:
    // A transform is a member of its scene object and finds it from its own address.
    explicit Transform(SceneObject& /*owner*/) { stamp_ = ++clock_; }
    // A copy takes a new stamp and no watch (see Watch): it is another transform.
    Transform(const Transform& other) = delete;
    Transform& operator=(const Transform& other) = delete;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Moved();
    }
    void SetLocalRotation(const Quat& r) {
        localRotation_ = r;
        Turned();
    }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        TouchInPlace();
    }
    Vec3 localEulerAngles() const { return EulerDegreesFromQuat(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(QuatFromEulerDegrees(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return EulerDegreesFromQuat(rotation()); }
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    void SetEulerAngles(const Vec3& e) { SetRotation(QuatFromEulerDegrees(e)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& r) {
        SetPosition(p);
        SetRotation(r);
    }

    Vec3 forward() const { return rotation() * kVec3Forward; }
    Vec3 right() const { return rotation() * kVec3Right; }
    Vec3 up() const { return rotation() * kVec3Up; }

    // Local-to-world matrix (translation, rotation, scale through every parent).
    Mat4 localToWorldMatrix() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

    SceneObject& gameObject() const;
    Transform* parent() const;

    // Change stamps: every change of a local pose (and every change of parent) takes a new
    // value of one process-wide counter. The world stamp is the newest stamp up the parent
    // chain, so a holder of something derived from the world pose can tell whether it is stale
    // by comparing one number. Touch() stands for a change that may move and turn the transform
    // (a new parent): it also ends every watch (below).
    void Touch() { Changed(true, true); }
    uint64_t stamp() const { return stamp_; }
    uint64_t worldStamp() const;

    // Move notices. A watched transform calls the process's move handler once, at the first
    // change after Watch() that may move its own world position: a new local or world position,
    // or a new parent (Touch). The watch then ends; the handler (or whoever armed the watch)
    // arms it again. Rotation and scale changes tell nothing, and neither do moves of its
    // parents: a watcher of a transform that has a parent must look for itself. A holder of a
    // copy of the world position of a root transform can so keep its copy without reading the
    // transform again, as long as no notice came.
    using MoveHandler = void (*)(Transform&);
    // The handler is set once, by the one subsystem that watches transforms (navigation).
    static void SetMoveHandler(MoveHandler handler) { handler_ = handler; }
    static MoveHandler moveHandler() { return handler_; }
    void Watch() { watched_ = handler_ != nullptr; }
    void Unwatch() { watched_ = false; }
    bool watched() const { return watched_; }

    // Turn notices, the same for the world rotation: a turn-watched transform calls the
    // process's turn handler once, at the first change after WatchTurn() that may turn it: a new
    // local or world rotation, or a new parent (Touch). Positions and scale tell nothing, and
    // neither do turns of its parents (a watcher of a transform with a parent looks for itself).
    // A holder whose per-frame turn has come to rest can so stop reading the transform.
    using TurnHandler = void (*)(Transform&);
    // Set once, by the one kind of component that watches turns.
    static void SetTurnHandler(TurnHandler handler) { turnHandler_ = handler; }
    static TurnHandler turnHandler() { return turnHandler_; }
    void WatchTurn() { turnWatched_ = turnHandler_ != nullptr; }
    void UnwatchTurn() { turnWatched_ = false; }
    bool turnWatched() const { return turnWatched_; }

    // Change notices, a second watch beside the move watch and independent of it: a transform
    // watched for changes calls the process's change handler once, at the first change of its
    // local pose (position, rotation or scale) or of its parent after WatchChanges(). The watch
    // then ends. Moves of its parents tell nothing here either: a watcher that depends on the
    // world pose watches every transform up the chain. The watch holds two bits that the
    // watcher gives their meaning; the handler is told which were set. Physics uses it to
    // recompute only the boxes of colliders that moved.
    using ChangeHandler = void (*)(Transform&, unsigned watches);
    static void SetChangeHandler(ChangeHandler handler) { changeHandler_ = handler; }
    static ChangeHandler changeHandler() { return changeHandler_; }
    void WatchChanges(unsigned watches) {
        if (changeHandler_) changeWatches_ |= watches & 3u;
    }
    unsigned changeWatches() const { return static_cast<unsigned>(changeWatches_); }

private:
    SceneObject& Owner() const;
    // A change of the local pose or of the parent takes a new stamp and tells each watch it
    // concerns once: the move watch if it may move the transform, the turn watch if it may turn
    // it, the change watch always. Both flags are cleared before either handler runs.
    void Changed(bool moves, bool turns) {
        const bool watched = moves && watched_;
        const bool turnWatched = turns && turnWatched_;
        const unsigned changeWatches = changeWatches_;
        stamp_ = ++clock_;
        if (watched) watched_ = false;
        if (turnWatched) turnWatched_ = false;
        if (watched) handler_(*this);
        if (turnWatched) turnHandler_(*this);
        if (changeWatches) {
            changeWatches_ = 0;
            changeHandler_(*this, changeWatches);
        }
    }
    // A new position: may move, does not turn.
    void Moved() { Changed(true, false); }
    // A new rotation: may turn, leaves the transform's own world position where it was.
    void Turned() { Changed(false, true); }
    // A change that neither moves nor turns it (scale).
    void TouchInPlace() { Changed(false, false); }

    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    // Stamps take 60 bits of the counter; the top four bits hold the watches, so that a
    // transform stays 48 bytes (there is one in every scene object).
    uint64_t stamp_ : 60 = 0;
    bool watched_ : 1 = false;
    bool turnWatched_ : 1 = false;
    uint64_t changeWatches_ : 2 = 0;
    static inline uint64_t clock_ = 0;
    static inline MoveHandler handler_ = nullptr;
    static inline TurnHandler turnHandler_ = nullptr;
    static inline ChangeHandler changeHandler_ = nullptr;
};

}  // namespace eng
