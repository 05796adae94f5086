#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/ObjectBlocks.h"
#include "engine/math/Math.h"

namespace eng {

// A smooth curve through anchor points, open or closed, measured by distance along it.
//
// The curve is a centripetal Catmull-Rom spline: each piece between two anchors is a cubic
// whose end tangents come from the neighbouring anchors, weighted by the square roots of the
// chord lengths, so it passes through every anchor, turns smoothly there and never loops or
// overshoots between anchors that lie close together. An open path's end tangents point along
// its first and last chords. Consecutive equal anchors count once.
//
// A table filled when the anchors are set holds the distance and the speed of the curve at
// 32 samples per piece. A query finds its sample interval by binary search and inverts the
// distance there with a cubic that matches the speeds at both ends, so equal steps in
// distance are equal steps along the curve; it allocates nothing.
class SmoothPath {
public:
    // What a distance outside [0, Length()] means: Auto wraps around on a closed path and stops
    // at the ends of an open one; Wrap and Clamp force either.
    enum class Ends { Auto, Wrap, Clamp };

    SmoothPath() = default;
    SmoothPath(std::vector<Vec3> anchors, bool closed) { SetAnchors(std::move(anchors), closed); }

    void SetAnchors(std::vector<Vec3> anchors, bool closed) { CopyAnchors(anchors, closed); }
    // The same from a list the caller keeps; a path given new anchors reuses its buffers.
    void CopyAnchors(const std::vector<Vec3>& anchors, bool closed);
    // Room for up to `anchorCount` anchors of an open or closed path, so that paths of at most
    // that many anchors set later allocate nothing.
    void Reserve(size_t anchorCount);
    const PooledVector<Vec3>& anchors() const { return anchors_; }
    bool closed() const { return closed_; }

    float Length() const { return length_; }
    // With fewer than two distinct anchors the path is that anchor (or the origin).
    Vec3 PointAtDistance(float distance, Ends ends = Ends::Auto) const;
    // Unit tangent in the direction of travel; the zero vector when the path has no length.
    Vec3 DirectionAtDistance(float distance, Ends ends = Ends::Auto) const;
    // Both at once, locating the distance on the path once (things moved along it every frame).
    // `hint` is where the caller's previous query fell: a thing moving along the path keeps
    // one, and a query at or just past the previous place finds its sample without a search.
    // Any value is valid (a start value of 0 included); results never depend on it.
    void PoseAtDistance(float distance, Ends ends, Vec3& point, Vec3& direction) const {
        uint32_t hint = 0;
        PoseAtDistance(distance, ends, point, direction, hint);
    }
    void PoseAtDistance(float distance, Ends ends, Vec3& point, Vec3& direction, uint32_t& hint) const;
    Vec3 DirectionAtDistance(float distance, Ends ends, uint32_t& hint) const;

private:
    // p(t) = ((a t + b) t + c) t + d for t in [0, 1].
    struct Piece {
        Vec3 a, b, c, d;
    };
    static constexpr uint32_t kSamplesPerPiece = 32;

    static Vec3 Point(const Piece& p, float t) { return ((p.a * t + p.b) * t + p.c) * t + p.d; }
    static Vec3 Velocity(const Piece& p, float t) { return (3.0f * p.a * t + 2.0f * p.b) * t + p.c; }
    // Unit tangent of a piece at t (its chord where the piece is at rest there).
    static Vec3 Direction(const Piece& p, float t);

    void Locate(float distance, Ends ends, uint32_t& piece, float& t) const {
        uint32_t hint = 0;
        Locate(distance, ends, piece, t, hint);
    }
    void Locate(float distance, Ends ends, uint32_t& piece, float& t, uint32_t& hint) const;
    // The last sample whose distance is at most d (d within [0, Length()]).
    size_t SampleAt(float d, uint32_t& hint) const;

    // The buffers come from the pooled blocks: crowds draw and drop paths all the time (a
    // skier's line), and a path's tables then never call the general heap in steady state.
    PooledVector<Vec3> anchors_;
    bool closed_ = false;
    PooledVector<Piece> pieces_;
    PooledVector<float> table_;  // distance at sample k, kSamplesPerPiece samples per piece
    // Of the interval after sample k: the slopes dt/ds at its start and end (as a share of the
    // interval), from |dp/dt| there; −1 when it is inverted linearly.
    PooledVector<Vec2> slope_;
    float length_ = 0.0f;
};

}  // namespace eng
