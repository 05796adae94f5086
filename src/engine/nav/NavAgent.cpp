/*
 * Walks an agent along the corners of a nav mesh path and keeps its scene object in step.
 * SetDestination and SetPath hand a path to FollowNewPath; Advance then takes in outside moves
 * with Sync, redoes a path marked by repath_, and runs Walk and Turn on position_ and yaw_, which
 * Commit writes to the transform afterwards. written_ holds the last position known to be in the
 * transform, so a difference shows an outside move or a step still to be written. A change to
 * position_, next_ or the path needs a Recount to keep remaining_ right.
 */
#include "engine/nav/NavAgent.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgentSystem.h"
#include "engine/nav/NavMesh.h"

namespace eng {
namespace {

// A walk closer than this to its stopping point has arrived.
constexpr float kArrival = 1e-4f;

// Yaw is 0 along +Z and 90 along +X, hence x as the first argument.
float YawOf(const Vec3& forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }

// The signed difference b - a in (-180, 180].
float DeltaAngle(float a, float b) {
    // fmod leaves a value within one turn either way, so one correction is enough: from 350 to 10
    // gives -340, then 20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

}  // namespace

NavAgent::~NavAgent() {
    if (listener_) listener_->OnAgentGone();
    if (system_) {
        transform().Unwatch();
        system_->Remove(*this);
    }
}

void NavAgent::OnEnable() {
    transform_ = &transform();
    Transform::SetMoveHandler(&NavAgent::OnTransformMoved);
    NavAgentSystem::For(world()).Add(*this);
    meshVersion_ = 0;
    // Makes WriteTransform take the world position route, where TrackTransform decides whether the
    // object can be watched.
    readTransform_ = true;
    const NavMesh* mesh = NavMesh::Active();
    Place(mesh, transform_->position());
    WriteTransform();
}

void NavAgent::OnDisable() {
    // Done before the agent leaves its system, so Touched still reaches it and the listener hears
    // of the stop.
    ClearPath();
    onMesh_ = false;
    transform().Unwatch();
    readTransform_ = true;
    if (system_) system_->Remove(*this);
}

void NavAgent::OnTransformMoved(Transform& t) {
    for (const auto& c : t.gameObject().components())
        if (auto* a = dynamic_cast<NavAgent*>(c.get()); a && a->system_) {
            // Only marks and wakes the agent; the new position is read by the next Sync.
            a->readTransform_ = true;
            a->Wake();
        }
}

// A child's world position also changes with its parent, so only a root is watched. An unwatched
// transform keeps readTransform_ set and is read at every Sync.
void NavAgent::TrackTransform(Transform& t) {
    if (!t.parent()) t.Watch();
    else t.Unwatch();
    readTransform_ = !t.watched();
}

void NavAgent::Wake() {
    if (system_) system_->Wake(*this);
}

bool NavAgent::Standing() const {
    // Work still pending, or a transform that has to be read to notice a move, keeps the agent
    // from standing.
    if (repath_ || readTransform_ || rotationDirty_ || position_ != written_) return false;
    if (velocity_ != Vec3(0.0f) || currentSpeed_ != 0.0f) return false;
    // A walk left to go (a stopped agent keeps its path and counts as walking).
    if (onMesh_ && next_ < corners_ && !arrived_) return false;
    // Walking agents report every frame while their listener asks.
    return !(listener_ && onMesh_ && Walking());
}

Vec3 NavAgent::PlacementExtents() const {
    // Radius 0.5 and height 2 give (1.5, 2, 1.5); sizes of zero or less still leave 0.5 on each
    // axis.
    const float h = 2.0f * std::max(radius, 0.0f) + 0.5f;
    return {h, std::max(height, 0.5f), h};
}

void NavAgent::Touched() {
    changes_.Raise();
    if (system_) system_->Touch(*this);
}

// Takes the nearest mesh point around p, or p itself, off the mesh, when there is none. The
// transform is left to the caller.
bool NavAgent::Place(const NavMesh* mesh, const Vec3& p) {
    Touched();
    meshVersion_ = mesh ? mesh->version() : 0;
    position_ = p;
    onMesh_ = false;
    if (!mesh) {
        Recount();
        return false;
    }
    if (std::optional<Vec3> q = mesh->NearestPointInBox(p, PlacementExtents())) {
        position_ = *q;
        onMesh_ = true;
    }
    Recount();
    return onMesh_;
}

void NavAgent::WriteTransform() {
    Transform& t = OwnTransform();
    t.Unwatch();  // its own write is no outside move
    if (!readTransform_) {
        // Watched and told of no move: a root (a new parent would have told), whose world
        // position is its local one. The same writes as below without reading the object.
        t.SetLocalPosition(position_);
        written_ = t.localPosition() + Vec3(0.0f);
        t.Watch();
        readTransform_ = !t.watched();
        return;
    }
    t.SetPosition(position_);
    // Read back rather than copied from position_, because converting through a parent can round
    // and Sync compares with what position() returns.
    written_ = t.position();
    TrackTransform(t);
}

void NavAgent::Sync(const NavMesh* mesh) {
    const uint64_t version = mesh ? mesh->version() : 0;
    // A watched transform that told of no move still holds what was written.
    if (version == meshVersion_ && !readTransform_) return;
    Transform& t = OwnTransform();
    const Vec3 p = t.position();
    TrackTransform(t);
    if (version == meshVersion_ && p == written_) return;
    // The mesh changed, or something else moved the transform: stand on the mesh from there.
    Touched();
    const bool hadPath = hasPath();
    Place(mesh, p);
    if (position_ != p) WriteTransform();
    else written_ = p;
    arrived_ = false;
    if (!hadPath) return;
    // The new path is left to Advance, so several moves before it cost one search.
    if (onMesh_) repath_ = true;
    else ClearPath();
}

bool NavAgent::SetDestination(const Vec3& target) {
    const NavMesh* mesh = NavMesh::Active();
    Sync(mesh);
    if (!isOnNavMesh()) return false;
    // Kept as asked for, so that a later repath heads for the same target.
    requested_ = target;
    repath_ = false;
    mesh->ComputePath(position_, target, path_);
    return FollowNewPath();
}

// Leaves the agent's own path alone and does not Sync, so it starts from the last known position_.
bool NavAgent::CalculatePath(const Vec3& target, NavPath& out) const {
    const NavMesh* mesh = NavMesh::Active();
    if (!mesh || !isOnNavMesh()) {
        out.Clear();
        return false;
    }
    return mesh->ComputePath(position_, target, out) != NavPathStatus::Invalid;
}

bool NavAgent::SetPath(const NavPath& path) {
    Sync(NavMesh::Active());
    if (!isOnNavMesh() || path.status == NavPathStatus::Invalid || path.corners.empty()) {
        // A path that cannot be followed also drops the one being walked.
        ClearPath();
        return false;
    }
    path_.status = path.status;
    path_.end = path.end;
    path_.corners.assign(path.corners.begin(), path.corners.end());
    requested_ = path.end;
    repath_ = false;
    return FollowNewPath();
}

bool NavAgent::FollowNewPath() {
    const size_t n = path_.corners.size();
    if (path_.status == NavPathStatus::Invalid || n == 0) {
        ClearPath();
        return false;
    }
    Touched();
    tail_.resize(n);
    tail_[n - 1] = 0.0f;
    // Summed from the end, so the distance left needs only one measurement: segments of 3 and 4
    // give tails 7, 4, 0.
    for (size_t i = n - 1; i > 0; --i) tail_[i - 1] = tail_[i] + glm::distance(path_.corners[i - 1], path_.corners[i]);
    // Must be set, like tail_, before SetNext, which checks against it and copies from the tail.
    corners_ = static_cast<uint32_t>(n);
    arrived_ = false;
    // The first corner is where the path starts; skip it when the agent stands there.
    SetNext(n > 1 && glm::distance(path_.corners[0], position_) <= 1e-3f ? 1 : 0);
    Recount();
    AimAtNextCorner();
    return true;
}

void NavAgent::ClearPath() {
    Touched();
    path_.Clear();
    tail_.clear();
    corners_ = 0;
    next_ = 0;
    remaining_ = 0.0f;
    repath_ = false;
    arrived_ = false;
    Stop();
}

void NavAgent::Stop() {
    currentSpeed_ = 0.0f;
    SetVelocity(Vec3(0.0f));
}

void NavAgent::SetVelocity(const Vec3& v) {
    // Compared bit by bit: the listener hears of a change from 0 to -0, but not of an identical
    // value.
    if (std::memcmp(&v, &velocity_, sizeof(Vec3)) == 0) return;
    velocity_ = v;
    if (listener_) listener_->OnVelocityChanged(v);
}

Vec3 NavAgent::destination() const { return hasPath() ? path_.end : position_; }

Vec3 NavAgent::steeringTarget() const { return next_ < corners_ ? corner_ : position_; }

void NavAgent::SetNext(size_t i) {
    next_ = static_cast<uint32_t>(i);
    // Past the end corner_ and tailNext_ keep their old values, so readers check next_ against
    // corners_ first.
    if (i >= corners_) return;
    corner_ = path_.corners[i];
    tailNext_ = tail_[i];
}

float NavAgent::CountRemaining() const {
    if (next_ >= corners_) return 0.0f;
    return glm::distance(position_, corner_) + tailNext_;
}

void NavAgent::Recount() { remaining_ = CountRemaining(); }

float NavAgent::remainingDistance() const {
    if (repath_) return kUnknownDistance;
#ifndef NDEBUG
    // Every change recounted, from copies that match the path.
    assert(corners_ == path_.corners.size() && corners_ == tail_.size());
    // Same operations in the same order as CountRemaining, since the bits are compared.
    const float fresh = next_ < corners_ ? glm::distance(position_, path_.corners[next_]) + tail_[next_] : 0.0f;
    assert(std::memcmp(&remaining_, &fresh, sizeof(float)) == 0);
#endif
    // Rounding must not leave an arrived agent a hair beyond its stopping distance.
    return arrived_ ? std::min(remaining_, std::max(stoppingDistance, 0.0f)) : remaining_;
}

bool NavAgent::Warp(const Vec3& p) {
    ClearPath();
    const bool placed = Place(NavMesh::Active(), p);
    // Written even when no mesh point was found: the object still goes to p, and the result is
    // false.
    WriteTransform();
    return placed;
}

void NavAgent::Move(const Vec3& offset) {
    const NavMesh* mesh = NavMesh::Active();
    Sync(mesh);
    if (!isOnNavMesh()) return;
    std::optional<Vec3> reached = mesh->MoveAlongSurface(position_, position_ + offset);
    if (!reached) return;
    Touched();
    position_ = *reached;
    Recount();
    WriteTransform();
    arrived_ = false;
    // The corners were laid out from the old position, so Advance paths again to requested_.
    if (hasPath()) repath_ = true;
}

void NavAgent::AimAtNextCorner() {
    if (next_ >= corners_) return;
    const Vec3 d = corner_ - position_;
    const float len = glm::length(d);
    // On top of the corner there is no direction to take, so the earlier one stays.
    if (len > 1e-6f) direction_ = d / len;
    if (!updateRotation || d.x * d.x + d.z * d.z <= 1e-10f) return;
    targetYaw_ = YawOf(d);
    // Read from the object, so a turn made by other code is picked up at each new corner.
    yaw_ = YawOf(OwnTransform().rotation() * kVec3Forward);
    turning_ = yaw_ != targetYaw_;
}

void NavAgent::Advance(const NavMesh* mesh, float dt) {
    // Comes first because it can take the agent off the mesh or ask for the repath handled below.
    Sync(mesh);
    if (!onMesh_) {
        Stop();
        return;
    }
    if (repath_) {
        repath_ = false;
        mesh->ComputePath(position_, requested_, path_);
        if (!FollowNewPath()) return;
    }
    Walk(dt);
    Turn(dt);
    if (velocity_ == Vec3(0.0f) || corners_ == 0) changes_.Raise();
}

void NavAgent::Walk(float dt) {
    const size_t n = corners_;
    if (next_ >= n) {
        Stop();
        return;
    }
    const float toStop = glm::distance(position_, corner_) + tailNext_ - stoppingDistance;
    // arrived_ holds until a new path, a move or a mesh change clears it; lowering
    // stoppingDistance alone does not restart the walk.
    if (arrived_ || toStop <= kArrival) {  // within the stopping distance of the end
        arrived_ = true;
        Stop();
        return;
    }
    const float target = stopped_ ? 0.0f : std::max(speed, 0.0f);
    // With acceleration 8 and dt 0.1 the speed changes by up to 0.8 a step, and with 1 unit left
    // braking caps it at sqrt(2 * 8 * 1) = 4.
    if (acceleration > 0.0f) {
        if (currentSpeed_ < target) currentSpeed_ = std::min(target, currentSpeed_ + acceleration * dt);
        else currentSpeed_ = std::max(target, currentSpeed_ - acceleration * dt);
        // The speed from which braking at `acceleration` stops exactly at the end.
        if (autoBraking) currentSpeed_ = std::min(currentSpeed_, std::sqrt(2.0f * acceleration * toStop));
    } else {
        currentSpeed_ = target;
    }
    float step = currentSpeed_ * dt;
    const bool arrives = step >= toStop;
    if (arrives) step = toStop;
    // What is left of a step carries on past a corner: a step of 5 with the corner 3 away goes 2
    // into the next segment.
    while (step > 0.0f && next_ < n) {
        const Vec3 d = corner_ - position_;
        const float len = glm::length(d);
        if (len <= step) {
            position_ = corner_;
            step -= len;
            SetNext(next_ + 1);
            AimAtNextCorner();
        } else {
            // len is greater than step here, and so above zero.
            position_ += d * (step / len);
            step = 0.0f;
        }
    }
    if (arrives && stoppingDistance <= 0.0f) {
        // Lands exactly on the last corner whatever the rounding; the next Walk then stops at its
        // first check.
        position_ = path_.corners.back();
        SetNext(n);
    }
    Recount();
    arrived_ = arrives;
    if (arrives || currentSpeed_ <= 0.0f) Stop();
    else SetVelocity(direction_ * currentSpeed_);
}

void NavAgent::Turn(float dt) {
    // Turns only while moving; turning_ stays set, so an interrupted turn resumes with the walk.
    if (!turning_ || !updateRotation || currentSpeed_ <= 0.0f) return;
    const float diff = DeltaAngle(yaw_, targetYaw_);
    // At 120 degrees a second and dt 0.1 a turn of 30 takes steps of 12, 12 and 6.
    const float maxTurn = std::max(angularSpeed, 0.0f) * dt;
    if (std::abs(diff) <= maxTurn) {
        yaw_ = targetYaw_;
        turning_ = false;
    } else {
        yaw_ += diff > 0.0f ? maxTurn : -maxTurn;
    }
    rotationDirty_ = true;
}

void NavAgent::Commit() {
    // Goes before the rotation, as it can update readTransform_, which chooses between the local
    // and world write below.
    if (position_ != written_) WriteTransform();
    if (rotationDirty_) {
        // Built from yaw alone, so pitch and roll on the object are replaced.
        const Quat r = glm::angleAxis(glm::radians(yaw_), kVec3Up);
        Transform& t = OwnTransform();
        if (t.turnWatched() && listener_ && listener_->OnOwnTurn()) t.UnwatchTurn();
        // A watched root's world rotation is its local one (see WriteTransform).
        if (!readTransform_) t.SetLocalRotation(r);
        else t.SetRotation(r);
        rotationDirty_ = false;
    }
}

}  // namespace eng
