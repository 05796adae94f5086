/*
 * Checks a curve drawn through a list of anchors and read by distance along it, as a point or as a
 * unit direction. Most tests walk the curve in small steps and compare neighbouring samples, so
 * they hold for the curve between the anchors as well as at them. Two irregular anchor lists, one
 * open and one closed, serve the general rules, while circles and straight lines give results that
 * can be worked out by hand. The closed flag changes what happens past the ends: an open path
 * stops there, a closed one wraps unless told to clamp.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/SmoothPath.h"

using eng::SmoothPath;
using eng::Vec3;

namespace {

constexpr float kPi = 3.14159265f;

// Goes round in the xz plane from +x towards +z and does not repeat the first point, as a closed
// path joins last to first itself. With 8 points and radius 10 they lie 45 degrees apart, and
// point 2 is at about (0, height, 10).
std::vector<Vec3> Circle(int count, float radius, float height = 0.0f) {
    std::vector<Vec3> points;
    for (int i = 0; i < count; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
        points.push_back({radius * std::cos(a), height, radius * std::sin(a)});
    }
    return points;
}

// Irregular anchors: uneven spacing, a sharp bend, a descent.
const std::vector<Vec3> kTrail{{0, 10, 0}, {1, 9.5f, 4}, {1.5f, 9, 4.5f}, {6, 7, 6}, {6, 5, 14}, {-3, 2, 18}};
// A lift's loop: up one side, round the top wheel, down the other, stations of uneven size.
const std::vector<Vec3> kLoop{{0, 0, 0}, {2, 0, -2}, {30, 12, -2.5f}, {33, 12.5f, 0}, {30, 12, 2}, {2, 0.5f, 2}};

const std::vector<Vec3>& Anchors(bool closed) { return closed ? kLoop : kTrail; }

float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

TEST(SmoothPathTest, ClosedCircleOfAnchorsIsNearlyACircle) {
    for (int count : {8, 16, 64}) {
        SCOPED_TRACE(count);
        const SmoothPath path(Circle(count, 10.0f, 3.0f), true);
        // The tolerance is relative: at radius 10 it allows 0.1 for 8 anchors and 0.02 for the
        // denser rings, where the curve has less to bridge between anchors.
        const float tolerance = count == 8 ? 0.01f : 0.002f;
        EXPECT_NEAR(path.Length() / (2.0f * kPi * 10.0f), 1.0f, tolerance);
        for (float d = 0; d < path.Length(); d += 0.37f) {
            const Vec3 p = path.PointAtDistance(d);
            EXPECT_NEAR(glm::length(Vec3(p.x, 0, p.z)), 10.0f, 10.0f * tolerance);
            EXPECT_FLOAT_EQ(p.y, 3.0f);
            // Tangent to the circle.
            EXPECT_NEAR(glm::dot(path.DirectionAtDistance(d), glm::normalize(Vec3(p.x, 0, p.z))), 0.0f, 0.05f);
        }
    }
}

TEST(SmoothPathTest, DistanceIsArcLength) {
    // Equal steps in distance are equal steps along the curve, whatever the anchor spacing.
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        const SmoothPath path(Anchors(closed), closed);
        const float step = 0.05f;
        float walked = 0.0f;
        Vec3 last = path.PointAtDistance(0);
        const int steps = static_cast<int>(path.Length() / step);
        for (int i = 1; i <= steps; ++i) {
            const Vec3 p = path.PointAtDistance(static_cast<float>(i) * step);
            // This measures the straight chord, which is a little shorter than the arc on a bend.
            // The allowance is half a percent of the step, 0.00025.
            EXPECT_NEAR(Distance(p, last), step, step * 0.005f) << "at " << static_cast<float>(i) * step;
            walked += Distance(p, last);
            last = p;
        }
        // The step count is cut to a whole number, so a stretch shorter than one step is left
        // over. A length of 20.03 would give 400 steps, 20.00 walked and 0.03 to add here.
        walked += Distance(path.PointAtDistance(path.Length()), last);
        EXPECT_NEAR(walked, path.Length(), 0.01f);
    }
}

TEST(SmoothPathTest, PassesThroughItsAnchorsInOrder) {
    const SmoothPath path(kTrail, false);
    EXPECT_LT(Distance(path.PointAtDistance(0), kTrail.front()), 1e-5f);
    EXPECT_LT(Distance(path.PointAtDistance(path.Length()), kTrail.back()), 1e-4f);
    // Walking the curve, each anchor is met (to sampling accuracy) after the one before it.
    size_t next = 1;
    // Samples are 0.01 apart, so one falls within about 0.005 of an anchor on the curve and the
    // 0.01 radius cannot step over it. As next only moves forward, anchors met out of order would
    // leave it short of the end.
    for (float d = 0; d <= path.Length() && next < kTrail.size(); d += 0.01f)
        if (Distance(path.PointAtDistance(d), kTrail[next]) < 0.01f) ++next;
    EXPECT_EQ(next, kTrail.size());
}

TEST(SmoothPathTest, CollinearAnchorsGiveTheStraightLine) {
    // Uneven spacing must not make the curve run past an anchor and back.
    const SmoothPath path({{0, 0, 0}, {0.2f, 0, 0}, {5, 0, 0}, {5.5f, 0, 0}, {12, 0, 0}}, false);
    EXPECT_NEAR(path.Length(), 12.0f, 1e-3f);
    for (float d = 0; d <= 12.0f; d += 0.25f) {
        // The line starts at the origin and runs along +x, so x must equal the distance. Running
        // past an anchor and back would break this and flip the direction below.
        EXPECT_NEAR(path.PointAtDistance(d).x, d, 2e-3f);
        EXPECT_EQ(path.DirectionAtDistance(d), Vec3(1, 0, 0));
    }
}

TEST(SmoothPathTest, ClosedPathsWrapAndOpenPathsStopAtTheirEnds) {
    const SmoothPath loop(kLoop, true);
    const float L = loop.Length();
    for (float d : {0.0f, 3.3f, 17.0f}) {
        EXPECT_LT(Distance(loop.PointAtDistance(d + L), loop.PointAtDistance(d)), 1e-3f);
        // The tolerance is wider after three laps because a larger float distance is rounded more
        // coarsely.
        EXPECT_LT(Distance(loop.PointAtDistance(d + 3 * L), loop.PointAtDistance(d)), 5e-3f);
        // Going backwards from the start equals coming back from the end: -3.3 is the same place
        // as L - 3.3.
        EXPECT_LT(Distance(loop.PointAtDistance(-d), loop.PointAtDistance(L - d)), 1e-3f);
        EXPECT_LT(Distance(loop.DirectionAtDistance(d + L), loop.DirectionAtDistance(d)), 1e-3f);
    }
    // A closed path asked to stop (the first placement of lift chairs) does not wrap.
    EXPECT_LT(Distance(loop.PointAtDistance(L + 5, SmoothPath::Ends::Clamp), kLoop.front()), 1e-3f);
    EXPECT_LT(Distance(loop.PointAtDistance(L - 0.001f, SmoothPath::Ends::Clamp), kLoop.front()), 1e-2f);

    const SmoothPath line(kTrail, false);
    // Exact equality is right here, since a distance outside the path is clamped to the very end
    // it is compared with.
    EXPECT_EQ(line.PointAtDistance(-4), line.PointAtDistance(0));
    EXPECT_EQ(line.PointAtDistance(line.Length() + 4), line.PointAtDistance(line.Length()));
    // The ends leave and arrive along the first and last chords.
    EXPECT_LT(Distance(line.DirectionAtDistance(-1), glm::normalize(kTrail[1] - kTrail[0])), 1e-4f);
    EXPECT_LT(Distance(line.DirectionAtDistance(line.Length() + 1), glm::normalize(kTrail[5] - kTrail[4])), 1e-4f);
}

TEST(SmoothPathTest, DirectionTurnsSmoothlyAlsoAcrossAnchorsAndTheSeam) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        const SmoothPath path(Anchors(closed), closed);
        const float step = 0.02f;
        // A closed path starts one step before the seam, so the first comparison crosses it. An
        // open path has nothing before 0 and first compares its start with itself.
        Vec3 last = path.DirectionAtDistance(closed ? -step : 0.0f);
        // The two extra steps make up for the cut fraction and carry a closed path past its full
        // length, over the seam a second time.
        const int steps = static_cast<int>(path.Length() / step) + (closed ? 2 : 0);
        for (int i = 0; i <= steps; ++i) {
            const Vec3 dir = path.DirectionAtDistance(static_cast<float>(i) * step);
            // Unit length is what lets the dot product below be read as the cosine of the turn.
            EXPECT_NEAR(glm::length(dir), 1.0f, 1e-4f);
            // The sharpest bends turn well under 3 degrees per 2 cm.
            EXPECT_GT(glm::dot(dir, last), std::cos(3.0f * kPi / 180.0f)) << "at " << static_cast<float>(i) * step;
            last = dir;
        }
    }
}

TEST(SmoothPathTest, DegenerateAnchorLists) {
    struct Case {
        const char* what;
        std::vector<Vec3> anchors;
        bool closed;
        // A negative length means that no length is expected, and the case then checks only that
        // the results are finite.
        float length;
        Vec3 point;  // at distance 1
    };
    const std::vector<Case> cases{
        {"none", {}, false, 0, {0, 0, 0}},
        {"one", {{1, 2, 3}}, true, 0, {1, 2, 3}},
        {"one repeated", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, false, 0, {1, 2, 3}},
        {"two, with a repeat", {{0, 0, 0}, {0, 0, 0}, {4, 0, 0}}, false, 4, {1, 0, 0}},
        {"closed, last equals first", {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 0}}, true, -1, {}},
        {"closed through two anchors: there and back", {{0, 0, 0}, {4, 0, 0}}, true, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SmoothPath path(c.anchors, c.closed);
        if (c.length >= 0) {
            EXPECT_NEAR(path.Length(), c.length, 1e-3f);
        }
        const Vec3 p = path.PointAtDistance(1);
        const Vec3 dir = path.DirectionAtDistance(path.Length());
        // One sum is enough, because a NaN or an infinity in any term makes the whole sum
        // non-finite.
        EXPECT_TRUE(std::isfinite(p.x + p.y + p.z + dir.x + dir.y + dir.z));
        if (c.length == 0) {
            // A path of no length has no direction, and it must give zero rather than the NaN of
            // normalizing a zero vector.
            EXPECT_EQ(dir, Vec3(0, 0, 0));
        }
        // A zero point means that none is expected. The case with a repeat does expect one: its
        // doubled start adds no length, so distance 1 of 4 is (1, 0, 0).
        if (c.length > 0 && c.point != Vec3(0, 0, 0)) {
            EXPECT_LT(Distance(p, c.point), 1e-3f);
        }
    }
    // The repeated closing anchor counts once: three pieces, not a fourth of no length.
    const SmoothPath repeated({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 0}}, true);
    const SmoothPath plain({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}, true);
    EXPECT_FLOAT_EQ(repeated.Length(), plain.Length());
    EXPECT_EQ(repeated.anchors().size(), 3u);
}

}  // namespace
