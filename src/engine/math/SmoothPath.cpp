#include "engine/math/SmoothPath.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Catmull-Rom tangent at `p` per unit of knot, with knot intervals d0 (from prev) and d1 (to next).
Vec3 Tangent(const Vec3& prev, const Vec3& p, const Vec3& next, float d0, float d1) {
    return (p - prev) / d0 - (next - prev) / (d0 + d1) + (next - p) / d1;
}

float Knot(const Vec3& a, const Vec3& b) { return std::sqrt(glm::length(b - a)); }

}  // namespace

void SmoothPath::Reserve(size_t anchorCount) {
    // A closed path has a piece per anchor, an open one one fewer.
    anchors_.reserve(anchorCount);
    pieces_.reserve(anchorCount);
    table_.reserve(anchorCount * kSamplesPerPiece + 1);
    slope_.reserve(anchorCount * kSamplesPerPiece);
}

void SmoothPath::CopyAnchors(const std::vector<Vec3>& anchors, bool closed) {
    constexpr float kSame = 1e-6f;
    anchors_.clear();
    for (const Vec3& p : anchors)
        if (anchors_.empty() || glm::length(p - anchors_.back()) > kSame) anchors_.push_back(p);
    if (closed)
        while (anchors_.size() > 1 && glm::length(anchors_.back() - anchors_.front()) <= kSame) anchors_.pop_back();
    closed_ = closed;
    pieces_.clear();
    table_.clear();
    slope_.clear();
    length_ = 0.0f;

    const size_t n = anchors_.size();
    if (n < 2) return;
    const size_t count = closed ? n : n - 1;
    // Anchor i with its neighbours; an open path mirrors its second and last-but-one anchors
    // beyond the ends.
    auto at = [&](std::ptrdiff_t i) -> Vec3 {
        const auto sn = static_cast<std::ptrdiff_t>(n);
        if (closed) return anchors_[static_cast<size_t>(((i % sn) + sn) % sn)];
        if (i < 0) return 2.0f * anchors_[0] - anchors_[1];
        if (i >= sn) return 2.0f * anchors_[n - 1] - anchors_[n - 2];
        return anchors_[static_cast<size_t>(i)];
    };
    pieces_.reserve(count);
    for (size_t s = 0; s < count; ++s) {
        const auto i = static_cast<std::ptrdiff_t>(s);
        const Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        const float k0 = Knot(p0, p1), k1 = Knot(p1, p2), k2 = Knot(p2, p3);
        // Tangents scaled to this piece's knot interval, then the Hermite cubic in power form.
        const Vec3 m1 = Tangent(p0, p1, p2, k0, k1) * k1;
        const Vec3 m2 = Tangent(p1, p2, p3, k1, k2) * k1;
        Piece pc;
        pc.a = 2.0f * p1 - 2.0f * p2 + m1 + m2;
        pc.b = -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2;
        pc.c = m1;
        pc.d = p1;
        pieces_.push_back(pc);
    }

    // Distances by three-point Gauss-Legendre quadrature of the speed over each sample interval.
    const float g = std::sqrt(0.6f);
    const float h = 1.0f / kSamplesPerPiece;
    table_.resize(count * kSamplesPerPiece + 1);
    slope_.resize(count * kSamplesPerPiece);
    double total = 0.0;
    for (size_t s = 0; s < count; ++s) {
        const Piece& pc = pieces_[s];
        for (uint32_t k = 0; k < kSamplesPerPiece; ++k) {
            const size_t i = s * kSamplesPerPiece + k;
            const float t0 = static_cast<float>(k) * h, mid = t0 + 0.5f * h;
            table_[i] = static_cast<float>(total);
            slope_[i] = {glm::length(Velocity(pc, t0)), glm::length(Velocity(pc, t0 + h))};
            const float len = (5.0f * glm::length(Velocity(pc, mid - g * 0.5f * h)) +
                               8.0f * glm::length(Velocity(pc, mid)) +
                               5.0f * glm::length(Velocity(pc, mid + g * 0.5f * h))) *
                              (h / 18.0f);
            total += len;
        }
    }
    table_.back() = static_cast<float>(total);
    length_ = static_cast<float>(total);
    // The speeds become the slopes of each interval's inverse, dt per whole interval at both
    // ends, worked out here once instead of at every query; −1 where the curve nearly stops
    // and the interval is inverted linearly.
    for (size_t k = 0; k < slope_.size(); ++k) {
        const float span = table_[k + 1] - table_[k];
        const float v0 = slope_[k].x, v1 = slope_[k].y;
        slope_[k] = span > 0.0f && v0 > 1e-3f * span / h && v1 > 1e-3f * span / h ? Vec2(span / v0, span / v1) : Vec2(-1.0f);
    }
}

size_t SmoothPath::SampleAt(float d, uint32_t& hint) const {
    // The hinted sample or the next one (a step along the path rarely crosses two samples),
    // else a binary search. Each is taken only when it is the last sample at most d, so the
    // answer is the one the search gives.
    const size_t n = table_.size();
    const auto isLastAtMost = [&](size_t k) { return k < n && table_[k] <= d && (k + 1 == n || table_[k + 1] > d); };
    size_t k;
    if (isLastAtMost(hint)) {
        k = hint;
    } else if (isLastAtMost(static_cast<size_t>(hint) + 1)) {
        k = static_cast<size_t>(hint) + 1;
    } else {
        auto it = std::upper_bound(table_.begin(), table_.end(), d);
        k = it == table_.begin() ? 0 : static_cast<size_t>(it - table_.begin()) - 1;
    }
    hint = static_cast<uint32_t>(k);
    return k;
}

void SmoothPath::Locate(float distance, Ends ends, uint32_t& piece, float& t, uint32_t& hint) const {
    if (ends == Ends::Auto) ends = closed_ ? Ends::Wrap : Ends::Clamp;
    float d = distance;
    if (!std::isfinite(d)) d = 0.0f;
    // fmod leaves a distance already on the path as it is: skip it there.
    if (ends == Ends::Wrap && length_ > 0.0f && !(d >= 0.0f && d < length_)) {
        d = std::fmod(d, length_);
        if (d < 0.0f) d += length_;
    }
    d = std::clamp(d, 0.0f, length_);
    size_t k = SampleAt(d, hint);
    const size_t lastSample = table_.size() - 1;
    k = std::min(k, lastSample - 1);
    const float span = table_[k + 1] - table_[k];
    const float h = 1.0f / kSamplesPerPiece;
    float dt = 0.0f;
    if (span > 0.0f) {
        // t as a cubic of the distance, with slopes dt/ds = 1 / speed at both samples; where
        // the curve nearly stops, linear.
        const float u = std::clamp((d - table_[k]) / span, 0.0f, 1.0f);
        const float m0 = slope_[k].x, m1 = slope_[k].y;  // dt per whole interval at each end
        if (m0 >= 0.0f) {
            const float u2 = u * u, u3 = u2 * u;
            dt = (-2.0f * u3 + 3.0f * u2) * h + (u3 - 2.0f * u2 + u) * m0 + (u3 - u2) * m1;
            dt = std::clamp(dt, 0.0f, h);
        } else {
            dt = u * h;
        }
    }
    piece = static_cast<uint32_t>(k / kSamplesPerPiece);
    t = static_cast<float>(k % kSamplesPerPiece) * h + dt;
}

Vec3 SmoothPath::PointAtDistance(float distance, Ends ends) const {
    if (pieces_.empty()) return anchors_.empty() ? kVec3Zero : anchors_.front();
    uint32_t s;
    float t;
    Locate(distance, ends, s, t);
    return Point(pieces_[s], t);
}

Vec3 SmoothPath::DirectionAtDistance(float distance, Ends ends) const {
    if (pieces_.empty()) return kVec3Zero;
    uint32_t s;
    float t;
    Locate(distance, ends, s, t);
    return Direction(pieces_[s], t);
}

Vec3 SmoothPath::DirectionAtDistance(float distance, Ends ends, uint32_t& hint) const {
    if (pieces_.empty()) return kVec3Zero;
    uint32_t s;
    float t;
    Locate(distance, ends, s, t, hint);
    return Direction(pieces_[s], t);
}

void SmoothPath::PoseAtDistance(float distance, Ends ends, Vec3& point, Vec3& direction, uint32_t& hint) const {
    if (pieces_.empty()) {
        point = anchors_.empty() ? kVec3Zero : anchors_.front();
        direction = kVec3Zero;
        return;
    }
    uint32_t s;
    float t;
    Locate(distance, ends, s, t, hint);
    point = Point(pieces_[s], t);
    direction = Direction(pieces_[s], t);
}

Vec3 SmoothPath::Direction(const Piece& pc, float t) {
    const Vec3 v = Velocity(pc, t);
    const float len = glm::length(v);
    if (len > 1e-6f) return v / len;
    // A piece that starts or ends at rest (two anchors of a closed path): along its chord.
    const Vec3 chord = pc.a + pc.b + pc.c;
    const float cl = glm::length(chord);
    return cl > 0.0f ? chord / cl : kVec3Zero;
}

}  // namespace eng
