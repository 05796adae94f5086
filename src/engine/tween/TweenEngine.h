#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace eng {

class World;
class SceneObject;

// What a tween drives.
enum class TweenKind : uint8_t {
    Position,       // world position
    LocalPosition,
    Rotation,       // world rotation, spherical interpolation (the shorter way round)
    LocalRotation,
    LookAt,         // world rotation towards a point, read when the tween starts
    LocalScale,
    Jump,           // world position with jump arcs
    LocalJump,
    PunchPosition,  // local position, oscillating around its start and back to it
    PunchScale,
    ShakeRotation,  // local rotation, random offsets around its start and back to it
    Path,           // world position through points
    Value,          // a value through a getter and a setter
    Sequence,
};

enum class PathType : uint8_t { Linear, CubicBezier };

// Runs every tween: a pool of slots reused by generation, advanced once per frame after the
// routines (World frame phase AfterRoutines) with the scaled frame delta. Like the clocks, one
// engine serves the one current world: it attaches itself to a world when the first tween is
// made there, and kills every tween when that world goes away.
//
// Killed slots return to the free list only after the frame's pass, so a handle never names a
// reused slot within a frame. Nothing is allocated per frame once the pool and each slot's
// buffers have reached their working sizes.
class TweenEngine {
public:
    static TweenEngine& Instance();
    // The engine, attached to `world` (attaching kills the tweens of any previous world).
    static TweenEngine& For(World& world);

    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // Advances every running tween by the frame's delta; the world calls it each frame.
    void Update();
    // Advances by explicit deltas (scaled and unscaled); Update() calls this.
    void Advance(float scaledDelta, float unscaledDelta);
    // Kills every tween (no callbacks).
    void KillAll();
    // Kills the tweens whose target is `object`; with `complete` they jump to their end first.
    int KillTweensOf(const Object& object, bool complete = false);
    size_t ActiveCount() const { return active_; }
    size_t SlotCount() const { return slots_.size(); }
    // Makes sure `count` slots exist, so that this many tweens start without allocating.
    void Reserve(size_t count);

    // --- used by Tween, Sequence and Tweens ---------------------------------------------------
    struct Slot;
    Slot* Find(const Tween& t);
    const Slot* Find(const Tween& t) const;
    // A fresh slot for a tween of `kind` over `duration` seconds, running from the next pass.
    Tween Create(TweenKind kind, ObjectId target, float duration);
    Slot& SlotOf(const Tween& t) { return slots_[t.index_]; }

    void Complete(Slot& s);
    void Kill(Slot& s);
    void Rewind(Slot& s);
    void AddToSequence(Slot& seq, Slot& child, float at);
    void AddCallbackToSequence(Slot& seq, std::function<void()> callback, float at);
    float SpanOf(const Slot& s) const;

    struct SequenceEntry {
        float at = 0.0f;
        uint32_t index = 0;       // child tween slot
        uint32_t generation = 0;  // 0: a callback entry
        int callback = -1;
    };

    struct Slot {
        // Read every frame; kept together at the front.
        bool alive = false;
        bool started = false;  // start values read
        bool complete = false;
        bool paused = false;
        bool inSequence = false;
        bool unscaled = false;
        bool autoKill = true;
        bool inRunList = false;
        TweenKind kind = TweenKind::Value;
        PathType pathType = PathType::Linear;
        bool yawOnly = false;
        bool fadeOut = true;
        Ease ease = Ease::Default;
        LoopType loopType = LoopType::Restart;
        int loops = 1;
        float duration = 0.0f;
        float delay = 0.0f;
        uint32_t generation = 1;
        double delayElapsed = 0.0;
        double elapsed = 0.0;
        ObjectId target;
        ObjectId link;
        Vec4 from{0.0f}, to{0.0f};
        Quat qFrom{1.0f, 0.0f, 0.0f, 0.0f}, qTo{1.0f, 0.0f, 0.0f, 0.0f};
        int count = 1;  // jumps, or vibrations of a punch or shake
        float height = 0.0f;  // jump height
        float elasticity = 1.0f;
        float randomness = 90.0f;
        // Set up once, or used by some kinds only.
        uint32_t self = 0;    // index in the pool
        uint32_t serial = 0;  // seeds the shake
        double sequencePosition = -1.0;  // sequences: last local time rendered
        int sequenceLoop = 0;
        float sequenceEnd = 0.0f;  // sequences: where the next Append goes
        float lastAppendAt = 0.0f;
        std::vector<Vec3> points;  // path points (start first) or shake offsets
        std::vector<float> lengths;  // path: cumulative lengths of the sampled curve
        std::function<Vec4()> get;
        std::function<void(const Vec4&)> set;
        std::function<void()> onComplete;
        std::vector<SequenceEntry> entries;
        std::vector<std::function<void()>> callbacks;
    };

private:
    TweenEngine();
    ~TweenEngine();

    friend struct AttachGuard;
    void Attach(World& world);
    void Detach(uint64_t serial);
    double LoopPosition(const Slot& s, double elapsed, int& loop) const;
    void Step(Slot& s, double dt);
    void Start(Slot& s);
    void Render(Slot& s, double elapsed);
    void Render(Slot& s, SceneObject* target, double elapsed);
    void RenderValue(Slot& s, SceneObject* target, float e);
    void RenderSequence(Slot& s, double position, bool fireCallbacks);
    void ApplyChild(Slot& child, double local);
    void FinishIfDone(Slot& s);
    void RunOnComplete(Slot& s);
    SceneObject* TargetOf(Slot& s);
    bool TargetGone(const Slot& s) const;
    double TotalTime(const Slot& s) const;
    void BuildPath(Slot& s);
    Vec3 PathPoint(const Slot& s, float e) const;
    void BuildShake(Slot& s);
    void Free(uint32_t index);
    void Compact();

    // Slots in chunks: stable addresses, so callbacks may start tweens while a slot runs.
    class Pool {
    public:
        size_t size() const { return size_; }
        Slot& operator[](size_t i) { return chunks_[i >> kShift][i & kMask]; }
        const Slot& operator[](size_t i) const { return chunks_[i >> kShift][i & kMask]; }
        Slot& Add() {
            if (size_ == chunks_.size() << kShift) chunks_.push_back(std::make_unique<Slot[]>(size_t{1} << kShift));
            Slot& s = (*this)[size_];
            s.self = static_cast<uint32_t>(size_++);
            return s;
        }

    private:
        static constexpr size_t kShift = 6;
        static constexpr size_t kMask = (size_t{1} << kShift) - 1;
        std::vector<std::unique_ptr<Slot[]>> chunks_;
        size_t size_ = 0;
    };

    Pool slots_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> running_;
    std::vector<uint32_t> pendingFree_;
    size_t active_ = 0;
    uint32_t nextSerial_ = 1;
    bool updating_ = false;
    bool dirty_ = false;  // the run list holds dead slots or sequence children
    World* world_ = nullptr;
    uint64_t attachSerial_ = 0;
};

}  // namespace eng
