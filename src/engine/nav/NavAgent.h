#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/nav/NavPath.h"

namespace eng {

class NavMesh;
class NavAgentSystem;

// Told, once a frame after the late updates, whether an agent walks (its remaining distance is
// beyond its stopping distance): when that differs from what it was last told, and every frame
// while it walks and has asked for reports. Agents standing as they stood cost their listener
// nothing. The listener returns false when it did not take the report (it is disabled), so that
// the report comes again.
class NavWalkListener {
public:
    virtual bool OnWalkingReport(bool walking, bool changed) = 0;
    // The agent's velocity changed: told wherever it changes (during the walk, where the
    // listener must not change any agent; on a stop or a cleared path at any time), and once
    // when the listener is set. A listener may so keep what it derives from the velocity
    // without reading the agent. Any change of the bits counts (a zero's sign too). The walk
    // reads the listener's first 64 bytes ahead: what this reads and writes is best kept there.
    virtual void OnVelocityChanged(const Vec3& velocity) = 0;
    // The agent is being destroyed (a listener may hold it by pointer until then).
    virtual void OnAgentGone() = 0;
    // The agent is about to turn its transform, which is turn-watched (Transform::WatchTurn).
    // A listener that armed that watch takes the notice here and returns true: the agent then
    // ends the watch itself, and the transform calls no handler (which would have to find the
    // watcher from the transform). Otherwise false: the transform's handler is told as usual.
    virtual bool OnOwnTurn() { return false; }

protected:
    ~NavWalkListener() = default;
};

// A character walking on the active navigation mesh. A new destination computes a path at once
// (Detour: nearest polygons, corridor, corners); each frame the agent then walks along the
// corners with its own light kinematics (accelerate to `speed`, brake before the end) and writes
// its transform. Agents of a world move together once per frame, after the routines and before
// LateUpdate.
//
// The agent stands on the mesh point nearest its transform (within 2 x radius + 0.5 m across and
// `height` up or down) when it is enabled, when the active mesh changes (a rebuild, another
// level) and when something else moves its transform; a path it follows is then recomputed.
// Disabling the agent drops its path.
//
// Remaining distance is measured along the corners: 0 without a path, kUnknownDistance while a
// path waits to be recomputed, never infinite or NaN. Once the agent has stopped at the end it
// reads at most the stopping distance, and the velocity is exactly zero.
//
// A standing agent (no walk left, nothing pending, its listener told) costs the frame nothing:
// the system visits it again once something changes it, through its methods, the mesh or a
// move of its transform (a root transform tells of moves; an agent whose object has a parent
// looks at its transform every frame). Its settings may change while it stands: none of them
// matters to a standing agent, except that its walking flag is worked out with the stopping
// distance it had when it came to stand (a negative stopping distance makes it walk). An object
// carries at most one agent: a second would not take the first one's writes for outside moves.
class NavAgent : public Component {
public:
    static constexpr float kUnknownDistance = 1.0e9f;

    // (The settings lie at the start of the walk's state, below.)
    float speed = 3.5f;             // metres per second
    float angularSpeed = 360.0f;    // degrees per second the transform turns towards the walk
    float acceleration = 8.0f;      // metres per second squared; 0 or less: full speed at once
    float radius = 0.5f;            // with height: how far off the mesh the agent may be placed
    float height = 2.0f;            // (the mesh's own clearance comes from its build settings)
    float stoppingDistance = 0.0f;  // the walk ends this far (along the path) before its end
    bool autoBraking = true;        // slow down so as to stop at the end instead of halting there
    bool updateRotation = true;     // turn the transform (yaw only) towards the walk

    template <class V>
    void Reflect(V& v) {
        v("speed", speed);
        v("angularSpeed", angularSpeed);
        v("acceleration", acceleration);
        v("radius", radius);
        v("height", height);
        v("stoppingDistance", stoppingDistance);
        v("autoBraking", autoBraking);
        v("updateRotation", updateRotation);
    }

    NavAgent() = default;
    ~NavAgent() override;

    // Computes a path from the agent to `target` and follows it. False (and no path) when the
    // agent is not on the mesh or no path exists; a partial path is followed and returns true.
    bool SetDestination(const Vec3& target);
    // The end of the current path's request, placed on the mesh; the agent's own position
    // when it has no path.
    Vec3 destination() const;
    // A path from the agent's position to `target`, without following it.
    bool CalculatePath(const Vec3& target, NavPath& out) const;
    // Follows a computed path from the agent's current position. False for an invalid path.
    bool SetPath(const NavPath& path);
    const NavPath& path() const { return path_; }
    // Drops the path; the agent stops where it stands.
    void ClearPath();

    bool pathPending() const { return repath_; }
    NavPathStatus pathStatus() const { return path_.status; }
    bool hasPath() const { return corners_ != 0; }
    float remainingDistance() const;
    Vec3 velocity() const { return velocity_; }
    // The corner the agent walks towards (its position when it has none).
    Vec3 steeringTarget() const;
    bool isOnNavMesh() const { return onMesh_ && system_ != nullptr; }
    bool isStopped() const { return stopped_; }
    // A stopped agent brakes and stays, keeping its path.
    void SetStopped(bool stopped) {
        stopped_ = stopped;
        Wake();
    }

    // Moves the agent to the mesh point nearest to `position` (within its placement box) and
    // drops its path. Off the mesh the transform still moves there; the agent is then off the
    // mesh and returns false.
    bool Warp(const Vec3& position);
    // Moves by `offset`, sliding along the mesh surface and stopping at its edges. A path being
    // followed is recomputed from the new position.
    void Move(const Vec3& offset);

    // The position this frame's walk has reached, before it is written to the transform (the
    // place where a separation pass between neighbours would adjust agents).
    const Vec3& nextPosition() const { return position_; }
    void SetNextPosition(const Vec3& p) {
        Touched();
        position_ = p;
        Recount();
    }

    // The listener told after each frame whether the agent walks; nullptr for none. It must
    // clear itself before it goes.
    void SetWalkListener(NavWalkListener* listener) {
        listener_ = listener;
        if (listener) listener->OnVelocityChanged(velocity_);
        Wake();
    }
    // Reports come every frame while the agent walks (until the listener stops asking by
    // returning from a walking report with reports no longer wanted).
    void RequestWalkingReports(bool wanted) {
        wantsReports_ = wanted;
        Wake();
    }
    // The listener's view of the walking flag was changed from outside: the next report counts
    // as a change.
    void ForgetWalkingReport() {
        reportKnown_ = false;
        Wake();
    }

    // Raised whenever the agent's path, place on the mesh or motion changed other than by a walk
    // that keeps it moving along its path: after any change from outside the walk, after each
    // walk on the mesh that leaves it standing or without a path, and when it goes. A routine
    // waiting for the agent to arrive, stand or reach the mesh sleeps on it instead of looking
    // every frame.
    RoutineSignal& changes() { return changes_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavAgentSystem;

    // Per-frame work, driven by the system: follow mesh changes and outside moves, walk, turn;
    // then write the transform.
    void Advance(const NavMesh* mesh, float dt);
    void Commit();
    // Takes a new mesh, or a transform moved from outside, into account.
    void Sync(const NavMesh* mesh);
    bool Place(const NavMesh* mesh, const Vec3& p);
    void WriteTransform();
    // After the transform was read or written: whether it must be read again to notice outside
    // moves (it has a parent), else it is watched for them.
    void TrackTransform(Transform& t);
    // The transform's move notice (see Transform::Watch).
    static void OnTransformMoved(Transform& t);
    // The system visits the agent again from its next step.
    void Wake();
    // The next step would leave the agent and its listener as they are: it may be skipped.
    bool Standing() const;
    bool FollowNewPath();
    void AimAtNextCorner();
    void Walk(float dt);
    void Turn(float dt);
    void Stop();
    // Every change of the velocity goes through here, so that the listener hears of it.
    void SetVelocity(const Vec3& v);
    Vec3 PlacementExtents() const;
    // Something that decides the walking flag changed after this frame's walk: the report is
    // worked out again before it is given.
    void Touched();
    bool Walking() const { return onMesh_ && remainingDistance() > stoppingDistance; }

    // Walks towards corner i next (copies it and the path's length from it).
    void SetNext(size_t i);
    // Sets remaining_ from the position, the path and the corner walked towards; called
    // wherever one of them changes.
    void Recount();
    float CountRemaining() const;
    Transform& OwnTransform() { return transform_ ? *transform_ : transform(); }

    // The walk's state: what every walk and every report reads and writes, and what the game's
    // waits ask (on the mesh, pending, has a path, velocity, remaining distance), in the lines
    // right after the settings above. The corner walked towards and the path's length from
    // there are copied here, so that the path's own memory is read only when the walk turns a
    // corner; the transform is reached without the component's header. A walking agent so
    // costs the frame three lines of its own, its transform's and its listener's.
    bool onMesh_ = false;
    bool repath_ = false;
    bool arrived_ = false;  // reached the stopping point of the current path
    bool stopped_ = false;
    bool turning_ = false;
    bool rotationDirty_ = false;
    // The transform may differ from written_: it has a parent, or it told of a move.
    bool readTransform_ = true;
    bool reported_ = false;      // the walking flag the listener was last told
    bool reportKnown_ = true;    // false: the listener's flag may differ from reported_
    bool wantsReports_ = false;  // report every frame while walking
    Vec3 velocity_{0.0f};
    float remaining_ = 0.0f;  // the remaining distance without a pending path, before the arrival's clamp
    float currentSpeed_ = 0.0f;
    float tailNext_ = 0.0f;  // tail_[next_]: the path's length from the corner walked towards
    Vec3 position_{0.0f};
    Vec3 written_{0.0f};  // what was last written to the transform
    Vec3 corner_{0.0f};   // path_.corners[next_]
    Vec3 direction_{0.0f};
    float yaw_ = 0.0f;
    float targetYaw_ = 0.0f;
    uint32_t next_ = 0;     // index of the corner walked towards
    uint32_t corners_ = 0;  // path_.corners.size()
    Transform* transform_ = nullptr;  // the object's transform, from the first enable
    NavWalkListener* listener_ = nullptr;
    NavAgentSystem* system_ = nullptr;
    uint64_t meshVersion_ = 0;
    uint32_t systemIndex_ = 0;
    int32_t reportSlot_ = -1;  // its entry in the system's reports of this frame

    NavPath path_;
    PooledVector<float> tail_;  // tail_[i]: length of the path from corner i to its end (pooled, as the corners)
    Vec3 requested_{0.0f};      // the target asked for, to recompute the path
    RoutineSignal changes_;
};

}  // namespace eng
