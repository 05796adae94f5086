#pragma once
#include "game/simulation/LineLocator.h"
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ObjectBlocks.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/math/SmoothPath.h"
#include "engine/nav/NavAgent.h"

namespace slopeside {


// One corridor of a slope: the line locators below it (inactive ones too). An optional
// corridor is skipped by some descents.
class SkiTrailLineLocator : public eng::Component {
public:
    bool isOptional = false;
    std::vector<eng::Ref<LineLocator>> LineLocators;
    template <class V> void Reflect(V& v) { v("isOptional", isOptional); }
    bool IsOptional() const { return isOptional; }
    void Awake() override;
};

// The curve of one descent, on the child object "path" of its trail.
class SkiTrailPath : public eng::Component {
public:
    eng::SmoothPath curve;
    // The listed descents following this line: it goes when the last of them ends.
    int descents = 0;
    // Gives the curve's buffers to its trail for the next line drawn.
    void OnDestroy() override;
};

// A slope: its corridors in descent order and the speed of its skiers. Each descent draws its
// own line through the corridors; the trail moves every skier along its line once per frame,
// banking into the turns.
class SkiTrail : public eng::Component {
public:
    static constexpr float kMaxBankDegrees = 25.0f;

    // One running descent. The caller may pause it, turn the skier round or move it along its
    // line (`Distance`) at any time.
    class PathProcessHandler {
    public:
        eng::Ref<SkiTrailPath> path;
        eng::Ref<eng::NavAgent> agent;
        float Distance = 0.0f;
        bool ReverseDirection = false;
        bool IsPaused = false;

        float Length() const;
        // The skier has passed the end of its line (also once the line is gone).
        bool IsCompleted() const;
        // Completed, or its line is gone (the descent was cancelled or the trail removed).
        bool IsOver() const;

    private:
        friend class SkiTrail;
        bool completed_ = false;
        // Where on the line the skier's place and the place ahead it banks towards fell last.
        uint32_t hint_ = 0, aheadHint_ = 0;
    };
    using Handle = std::shared_ptr<PathProcessHandler>;

    float speed = 1.0f;
    std::vector<eng::Ref<SkiTrailLineLocator>> skiTrailLineLocators;
    // The running descents (their list from the pooled blocks, as the lists below: a trail's
    // crowd grows and shrinks all the time).
    eng::PooledVector<Handle> pathProcesses;

    template <class V> void Reflect(V& v) { v("speed", speed); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Starts a descent from the world point `from` for `agent` on a freshly drawn line.
    Handle CreatePathProcess(const eng::Vec3& from, eng::NavAgent* agent, bool reverseDirection = false);
    // Puts `handler` on the line of `other`, so both follow the same curve; the line drawn for
    // `handler` is dropped. A line lasts until the last descent on it is over.
    void ShareLine(const Handle& handler, const Handle& other);
    // Ends a descent where it stands (its line goes when no other descent uses it).
    void RemovePathProcess(const Handle& handler);

    // The lean of a skier heading along `d1` whose line turns towards `d2`: the signed angle
    // between them in degrees (positive for a turn to the right, seen from above), at most 25
    // either way.
    static float BankAngle(const eng::Vec3& d1, const eng::Vec3& d2);
    // Facing along `direction`, leaning by minus `bankDegrees` about the forward axis.
    static eng::Quat SkierRotation(const eng::Vec3& direction, float bankDegrees);

private:
    void Advance(PathProcessHandler& h, float dt) const;
    void Release(const Handle& handler);

    friend class SkiTrailPath;
    eng::PooledVector<Handle> running_;  // the frame's copy of pathProcesses, reused
    std::vector<eng::Vec3> anchors_;  // the line being drawn, reused
    // Curves of lines that are gone, whose buffers the next lines reuse. Spares and live lines
    // together never outnumber the most lines drawn at once; the bound (about 2 KB a curve)
    // only lets memory go after a crowd of that size has gone for good.
    static constexpr size_t kMaxSpareCurves = 4096;
    eng::PooledVector<eng::SmoothPath> spareCurves_;
};

}  // namespace slopeside
