/*
 * Runs the tweens of one world from a pool of slots. Create takes a slot and hands out a weak
 * handle; in the world's AfterRoutines phase Update steps the slots in running_, each going
 * through delay, Start (which reads the start value), Render and FinishIfDone. A sequence's
 * children leave that list and are driven through RenderSequence and ApplyChild instead. User
 * callbacks may kill, rewind or create tweens in the middle of a step, so alive and generation are
 * checked again after them, and killed slots wait in pendingFree_ until Compact makes them
 * reusable.
 */
#include "engine/tween/TweenEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/time/Time.h"

namespace eng {

// Lives in the world's system list: the world's end detaches the engine.
struct AttachGuard {
    explicit AttachGuard(uint64_t s) : serial(s) {}
    AttachGuard(const AttachGuard&) = delete;
    AttachGuard& operator=(const AttachGuard&) = delete;
    ~AttachGuard() { TweenEngine::Instance().Detach(serial); }
    const uint64_t serial;
};

namespace {

// A tween whose elapsed time is this close to its end counts as finished, so that summed frame
// deltas that fall a hair short of the duration do not cost an extra frame.
constexpr double kEndTolerance = 1e-5;
constexpr int kBezierSamples = 16;  // per segment, for spreading progress over the length

// Private generator for shakes (splitmix64), so presentation does not draw from the game's.
struct ShakeRandom {
    uint64_t state;
    float Next01() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next01(); }
};

// Punch wave: 2 * vibrato half swings, the first out by the full punch, each next one smaller
// (linearly down to nothing at the end), swings back past the start scaled by elasticity.
float PunchWave(float t, int vibrato, float elasticity) {
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    const int lobes = 2 * std::max(1, vibrato);
    const float x = t * static_cast<float>(lobes);
    // With vibrato 2 there are 4 half swings: t = 0.375 gives x = 1.5, so k = 1, amplitude 0.75
    // and the peak of a backward swing, -0.75 times elasticity. The min keeps a product rounded up
    // to 4 in the last swing.
    const int k = std::min(lobes - 1, static_cast<int>(x));
    const float amplitude = 1.0f - static_cast<float>(k) / static_cast<float>(lobes);
    const float sign = (k % 2 == 0) ? 1.0f : -elasticity;
    return sign * amplitude * std::sin(std::numbers::pi_v<float> * (x - static_cast<float>(k)));
}

Vec3 Bezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float u) {
    const float v = 1.0f - u;
    return v * v * v * p0 + 3.0f * v * v * u * p1 + 3.0f * v * u * u * p2 + u * u * u * p3;
}

Vec3 Xyz(const Vec4& v) { return Vec3(v.x, v.y, v.z); }

}  // namespace

TweenEngine& TweenEngine::Instance() {
    // Never destroyed: worlds may end after static destruction has begun.
    static TweenEngine* engine = new TweenEngine();
    return *engine;
}

TweenEngine& TweenEngine::For(World& world) {
    TweenEngine& e = Instance();
    if (e.world_ != &world) e.Attach(world);
    return e;
}

TweenEngine::TweenEngine() = default;
TweenEngine::~TweenEngine() = default;

void TweenEngine::Attach(World& world) {
    KillAll();
    Compact();
    world_ = &world;
    // A new serial makes the systems and guards of earlier attachments void, even when the same
    // world is attached again: its old system sees a different serial and does nothing.
    const uint64_t serial = ++attachSerial_;
    Reserve(static_cast<size_t>(std::max(0, Application::tweenCapacity) + std::max(0, Application::sequenceCapacity)));
    // Copies of the system share this guard, so Detach runs when the last of them is destroyed
    // with the world's list.
    auto guard = std::make_shared<AttachGuard>(serial);
    world.AddSystem(FramePhase::AfterRoutines, [guard] {
        TweenEngine& e = Instance();
        if (e.attachSerial_ == guard->serial) e.Update();
    });
}

void TweenEngine::Detach(uint64_t serial) {
    if (serial != attachSerial_ || !world_) return;
    KillAll();
    Compact();
    // Without this, a new world created at the same address would pass For's pointer test and not
    // be attached.
    world_ = nullptr;
}

void TweenEngine::Reserve(size_t count) {
    while (slots_.size() < count) free_.push_back(slots_.Add().self);
    running_.reserve(count);
    pendingFree_.reserve(count);
    free_.reserve(count);
    // Lowest indices first.
    std::sort(free_.begin(), free_.end(), std::greater<>());
}

TweenEngine::Slot* TweenEngine::Find(const Tween& t) {
    if (t.generation_ == 0 || t.index_ >= slots_.size()) return nullptr;
    Slot& s = slots_[t.index_];
    return (s.alive && s.generation == t.generation_) ? &s : nullptr;
}

const TweenEngine::Slot* TweenEngine::Find(const Tween& t) const { return const_cast<TweenEngine*>(this)->Find(t); }

Tween TweenEngine::Create(TweenKind kind, ObjectId target, float duration) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        // Callers hold Slot references across callbacks that may come here, so adding a slot must
        // not move existing ones.
        index = slots_.Add().self;
    }
    Slot& s = slots_[index];
    s.alive = true;
    s.started = false;
    s.complete = false;
    s.paused = false;
    s.autoKill = true;
    s.unscaled = false;
    s.inSequence = false;
    s.kind = kind;
    s.ease = Ease::Default;
    s.loopType = LoopType::Restart;
    s.pathType = PathType::Linear;
    s.yawOnly = false;
    s.fadeOut = true;
    s.loops = 1;
    s.count = 1;
    s.duration = std::max(0.0f, duration);
    s.delay = 0.0f;
    s.height = 0.0f;
    s.elasticity = 1.0f;
    s.randomness = 90.0f;
    s.serial = nextSerial_++;
    s.delayElapsed = 0.0;
    s.elapsed = 0.0;
    // -1 lies before the timeline, so a callback at 0 passes the previous < at test.
    s.sequencePosition = -1.0;
    s.sequenceLoop = 0;
    s.target = target;
    s.link = {};
    s.from = s.to = Vec4(0.0f);
    s.qFrom = s.qTo = kQuatIdentity;
    s.points.clear();
    s.lengths.clear();
    s.entries.clear();
    s.callbacks.clear();
    s.sequenceEnd = 0.0f;
    s.lastAppendAt = 0.0f;
    if (!s.inRunList) {
        running_.push_back(index);
        s.inRunList = true;
    }
    ++active_;
    return Tween(index, s.generation);
}

// ------------------------------------------------------------------------------ frame pass

void TweenEngine::Update() { Advance(Time::deltaTime(), Time::unscaledDeltaTime()); }

void TweenEngine::Advance(float scaledDelta, float unscaledDelta) {
    // A callback may advance the engine again; only the outermost pass compacts here, since
    // compacting would shift running_ under the loop.
    const bool wasUpdating = updating_;
    updating_ = true;
    // Tweens made during the pass (by callbacks) start with the next one.
    const size_t n = running_.size();
    for (size_t i = 0; i < n; ++i) {
        Slot& s = slots_[running_[i]];
        Step(s, s.unscaled ? unscaledDelta : scaledDelta);
    }
    updating_ = wasUpdating;
    if (!updating_) Compact();
}

void TweenEngine::Step(Slot& s, double dt) {
    if (!s.alive || s.paused || s.complete || s.inSequence) return;
    SceneObject* target = nullptr;
    if (s.target && !(target = static_cast<SceneObject*>(Object::Resolve(s.target)))) {
        Kill(s);
        return;
    }
    if (s.link && !Object::Resolve(s.link)) {
        Kill(s);
        return;
    }
    if (s.delayElapsed < s.delay) {
        s.delayElapsed += dt;
        if (s.delayElapsed < s.delay - kEndTolerance) return;
        // What a frame runs past the delay is played at once: delay 0.2 with frames of 0.15
        // returns at 0.15, then reaches 0.30 and starts with dt = 0.10.
        dt = std::max(0.0, s.delayElapsed - s.delay);
        s.delayElapsed = s.delay;
    }
    const uint32_t generation = s.generation;
    if (!s.started) {
        Start(s);
        if (!s.alive || s.generation != generation) return;
    }
    s.elapsed += dt;
    Render(s, target, s.elapsed);
    if (s.alive && s.generation == generation) FinishIfDone(s);
}

// Playing time without the delay, whereas SpanOf adds the delay and counts an endless tween as one
// loop, giving a sequence a finite length.
double TweenEngine::TotalTime(const Slot& s) const {
    if (s.loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(s.duration) * std::max(1, s.loops);
}

float TweenEngine::SpanOf(const Slot& s) const {
    return s.delay + s.duration * static_cast<float>(std::max(1, s.loops));
}

void TweenEngine::FinishIfDone(Slot& s) {
    if (s.complete || s.loops < 0) return;
    const double total = TotalTime(s);
    if (s.elapsed < total - kEndTolerance) return;
    s.elapsed = total;
    Render(s, total);  // exactly the end value
    if (!s.alive) return;
    s.complete = true;
    RunOnComplete(s);
    // The callback may have rewound or restarted the tween, which clears complete; auto-kill must
    // then leave it alive.
    if (s.alive && s.complete && s.autoKill) Kill(s);
}

void TweenEngine::RunOnComplete(Slot& s) {
    if (!s.onComplete) return;
    // Moved out while it runs: the callback may set a new one or kill this tween.
    std::function<void()> fn = std::move(s.onComplete);
    s.onComplete = nullptr;
    const uint32_t generation = s.generation;
    fn();
    // Put back so that a replayed tween calls it again, unless the callback installed another or
    // the tween was killed, in which case fn is dropped.
    if (s.generation == generation && !s.onComplete) s.onComplete = std::move(fn);
}

SceneObject* TweenEngine::TargetOf(Slot& s) {
    return s.target ? static_cast<SceneObject*>(Object::Resolve(s.target)) : nullptr;
}

bool TweenEngine::TargetGone(const Slot& s) const {
    return (s.target && !Object::Resolve(s.target)) || (s.link && !Object::Resolve(s.link));
}

// ---------------------------------------------------------------------------------- values

void TweenEngine::Start(Slot& s) {
    // Rewind leaves this set, so start values are read once per tween and a replay begins from the
    // same ones.
    s.started = true;
    SceneObject* o = TargetOf(s);
    Transform* tr = o ? &o->transform() : nullptr;
    switch (s.kind) {
        case TweenKind::Position:
        case TweenKind::Jump: s.from = Vec4(tr->position(), 0.0f); break;
        case TweenKind::Path:
            s.from = Vec4(tr->position(), 0.0f);
            BuildPath(s);
            break;
        case TweenKind::LocalPosition:
        case TweenKind::LocalJump:
        case TweenKind::PunchPosition: s.from = Vec4(tr->localPosition(), 0.0f); break;
        case TweenKind::LocalScale:
        case TweenKind::PunchScale: s.from = Vec4(tr->localScale(), 0.0f); break;
        case TweenKind::Rotation: s.qFrom = tr->rotation(); break;
        case TweenKind::LocalRotation: s.qFrom = tr->localRotation(); break;
        case TweenKind::ShakeRotation:
            s.qFrom = tr->localRotation();
            BuildShake(s);
            break;
        case TweenKind::LookAt: {
            s.qFrom = tr->rotation();
            s.qTo = s.qFrom;
            Vec3 dir = Xyz(s.to) - tr->position();
            if (s.yawOnly) dir.y = 0.0f;
            // A point at the object's own position, or straight above or below it with yawOnly,
            // gives no direction; qTo stays at qFrom and nothing turns.
            if (glm::dot(dir, dir) < 1e-10f) break;
            dir = glm::normalize(dir);
            if (s.yawOnly) {
                // Keep pitch and roll, replace the turn about the vertical axis.
                Vec3 e = EulerDegreesFromQuat(s.qFrom);
                e.y = glm::degrees(std::atan2(dir.x, dir.z));
                s.qTo = QuatFromEulerDegrees(e);
            } else {
                const Vec3 up = std::fabs(dir.y) > 0.9999f ? kVec3Forward : kVec3Up;
                s.qTo = glm::quatLookAtLH(dir, up);
            }
            break;
        }
        case TweenKind::Value:
            if (s.get) s.from = s.get();
            break;
        case TweenKind::Sequence: {
            // Measured again because a child's delay or loops may have changed since it was added;
            // sequenceEnd as the floor keeps a trailing interval. Killed children no longer match
            // their generation and are skipped.
            float end = s.sequenceEnd;
            for (const SequenceEntry& en : s.entries)
                if (en.generation != 0 && slots_[en.index].generation == en.generation)
                    end = std::max(end, en.at + SpanOf(slots_[en.index]));
            s.duration = end;
            break;
        }
    }
    if (s.kind == TweenKind::Rotation || s.kind == TweenKind::LocalRotation || s.kind == TweenKind::LookAt)
        if (glm::dot(s.qFrom, s.qTo) < 0.0f) s.qTo = -s.qTo;  // the shorter way round
}

// Maps playing time to a loop number and a place in [0, 1] within it. Duration 0.5, 3 loops and
// elapsed 0.7 give p = 1.4, so loop 1 at 0.4, which Yoyo turns into 0.6 because odd loops run
// backward.
double TweenEngine::LoopPosition(const Slot& s, double elapsed, int& loop) const {
    double t;
    if (s.duration <= 0.0f) {
        loop = s.loops > 0 ? s.loops - 1 : 0;
        t = 1.0;
    } else {
        const double p = std::max(0.0, elapsed) / s.duration;
        double whole = std::floor(p);
        if (s.loops >= 0 && whole >= s.loops) {
            // At or past the end the place is the last loop's end rather than the start of one
            // more. Yoyo with 2 loops thus ends at t = 0, back at the start value.
            loop = std::max(1, s.loops) - 1;
            t = 1.0;
        } else {
            loop = static_cast<int>(std::min(whole, 2.0e9));
            t = p - whole;
        }
    }
    if (s.loopType == LoopType::Yoyo && loop % 2 == 1) t = 1.0 - t;
    return t;
}

void TweenEngine::Render(Slot& s, double elapsed) { Render(s, TargetOf(s), elapsed); }

void TweenEngine::Render(Slot& s, SceneObject* target, double elapsed) {
    int loop = 0;
    const double t = LoopPosition(s, elapsed, loop);
    if (s.kind != TweenKind::Sequence) {
        RenderValue(s, target, EaseValue(s.ease, static_cast<float>(t)));
        return;
    }
    const bool yoyo = s.loopType == LoopType::Yoyo;
    if (loop != s.sequenceLoop) {
        // Finish the loop just left at its turning point, then start the new one.
        const bool wasBackward = yoyo && s.sequenceLoop % 2 == 1;
        // Jumping straight to the new loop would skip callbacks and child ends between the last
        // position and the turning point.
        RenderSequence(s, wasBackward ? 0.0 : s.duration, !wasBackward);
        if (!s.alive) return;
        s.sequenceLoop = loop;
        s.sequencePosition = -1.0;
    }
    // The place goes in unshaped: a sequence's own ease is not applied, while its children apply
    // theirs. Backward loops pass forward as false, which keeps callbacks silent.
    RenderSequence(s, t * s.duration, !(yoyo && loop % 2 == 1));
}

void TweenEngine::RenderValue(Slot& s, SceneObject* o, float e) {
    if (s.kind == TweenKind::Value) {
        if (s.set) s.set(glm::mix(s.from, s.to, e));
        return;
    }
    if (!o) return;
    Transform& tr = o->transform();
    // From e = 1 on the end orientation is used as it is, so an ease that overshoots holds there
    // instead of turning past it.
    auto rotation = [&] { return e >= 1.0f ? s.qTo : glm::normalize(glm::slerp(s.qFrom, s.qTo, e)); };
    switch (s.kind) {
        case TweenKind::Position: tr.SetPosition(glm::mix(Xyz(s.from), Xyz(s.to), e)); break;
        case TweenKind::LocalPosition: tr.SetLocalPosition(glm::mix(Xyz(s.from), Xyz(s.to), e)); break;
        case TweenKind::LocalScale: tr.SetLocalScale(glm::mix(Xyz(s.from), Xyz(s.to), e)); break;
        case TweenKind::Rotation:
        case TweenKind::LookAt: tr.SetRotation(rotation()); break;
        case TweenKind::LocalRotation: tr.SetLocalRotation(rotation()); break;
        case TweenKind::Jump:
        case TweenKind::LocalJump: {
            Vec3 p = glm::mix(Xyz(s.from), Xyz(s.to), e);
            if (e < 1.0f) {
                const float x = e * static_cast<float>(s.count);
                const float f = x - std::floor(x);
                // Each of the count arcs is a parabola, 0 at both ends and height at the middle:
                // count 2 and e = 0.25 give f = 0.5 and 4 * 0.5 * 0.5 = 1. From e = 1 the arc is
                // left out, so the jump lands exactly on the end.
                p.y += s.height * 4.0f * f * (1.0f - f);
            }
            if (s.kind == TweenKind::Jump) tr.SetPosition(p);
            else tr.SetLocalPosition(p);
            break;
        }
        case TweenKind::PunchPosition:
            // Here `to` holds the punch's offset, not an end value; the wave is 0 at both ends, so
            // the tween finishes where it began.
            tr.SetLocalPosition(Xyz(s.from) + Xyz(s.to) * PunchWave(e, s.count, s.elasticity));
            break;
        case TweenKind::PunchScale:
            tr.SetLocalScale(Xyz(s.from) + Xyz(s.to) * PunchWave(e, s.count, s.elasticity));
            break;
        case TweenKind::ShakeRotation: {
            const int n = static_cast<int>(s.points.size()) - 1;
            Vec3 offset(0.0f);
            if (n > 0 && e > 0.0f && e < 1.0f) {
                const float x = e * static_cast<float>(n);
                const int k = std::min(n - 1, static_cast<int>(x));
                offset = glm::mix(s.points[k], s.points[k + 1], x - static_cast<float>(k));
            }
            tr.SetLocalRotation(glm::normalize(s.qFrom * QuatFromEulerDegrees(offset)));
            break;
        }
        case TweenKind::Path: tr.SetPosition(PathPoint(s, e)); break;
        case TweenKind::Value:
        case TweenKind::Sequence: break;
    }
}

void TweenEngine::BuildShake(Slot& s) {
    const int n = std::max(1, s.count);
    s.points.assign(static_cast<size_t>(n) + 1, Vec3(0.0f));
    ShakeRandom rng{0x5EEDull * s.serial + 1};
    const float r = s.randomness / 180.0f;
    for (int k = 1; k < n; ++k) {
        const float amplitude = s.fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(n) : 1.0f;
        const float side = (k % 2 == 1) ? 1.0f : -1.0f;
        for (int i = 0; i < 3; ++i) {
            // Randomness 90 gives r = 0.5: sizes between 0.5 and 1, and a chance of 0.25 to swing
            // against the alternating side. With 0 the size is 1 and the sides strictly alternate.
            const float size = 1.0f - rng.Range(0.0f, r);
            const float sign = rng.Next01() < r * 0.5f ? -side : side;
            s.points[k][i] = s.to[i] * amplitude * size * sign;
        }
    }
    // points[n] stays zero: the shake ends at the start rotation.
}

void TweenEngine::BuildPath(Slot& s) {
    // The start becomes point 0. Running this twice would insert it twice, which the started flag
    // prevents.
    s.points.insert(s.points.begin(), Xyz(s.from));
    const size_t given = s.points.size() - 1;
    if (s.pathType == PathType::CubicBezier && (given == 0 || given % 3 != 0)) {
        Log::Warn("cubic path tween needs points in groups of three (got {}); moving in straight lines", given);
        s.pathType = PathType::Linear;
    }
    s.lengths.clear();
    s.lengths.push_back(0.0f);
    if (s.pathType == PathType::Linear) {
        for (size_t i = 1; i < s.points.size(); ++i)
            s.lengths.push_back(s.lengths.back() + glm::length(s.points[i] - s.points[i - 1]));
        return;
    }
    // Each segment shares its end with the next one's start, hence the step of 3: six given points
    // make 7 in all, 2 segments and 33 lengths (the leading 0 plus 16 each).
    for (size_t seg = 0; seg + 3 < s.points.size(); seg += 3) {
        Vec3 prev = s.points[seg];
        for (int k = 1; k <= kBezierSamples; ++k) {
            const Vec3 p = Bezier(s.points[seg], s.points[seg + 1], s.points[seg + 2], s.points[seg + 3],
                                  static_cast<float>(k) / kBezierSamples);
            s.lengths.push_back(s.lengths.back() + glm::length(p - prev));
            prev = p;
        }
    }
}

// Finds the point at a share of the path's length, so equal steps of e cover equal distances
// (nearly so on curves). Lengths 0, 3, 10 with e = 0.5: d = 5 falls in sample 1, and f = 2 / 7.
// Eases that leave [0, 1] are held at the path's ends.
Vec3 TweenEngine::PathPoint(const Slot& s, float e) const {
    if (s.points.size() < 2) return s.points.empty() ? Xyz(s.from) : s.points.front();
    if (e >= 1.0f) return s.points.back();
    const float total = s.lengths.back();
    if (total <= 0.0f || e <= 0.0f) return s.points.front();
    const float d = e * total;
    // Sample j spans lengths[j] .. lengths[j + 1].
    const size_t j = static_cast<size_t>(std::upper_bound(s.lengths.begin(), s.lengths.end(), d) - s.lengths.begin()) - 1;
    const size_t last = s.lengths.size() - 2;
    // Rounding can bring d up to the total, which would put j one past the last sample.
    const size_t sample = std::min(j, last);
    const float span = s.lengths[sample + 1] - s.lengths[sample];
    const float f = span > 0.0f ? std::clamp((d - s.lengths[sample]) / span, 0.0f, 1.0f) : 0.0f;
    if (s.pathType == PathType::Linear) return glm::mix(s.points[sample], s.points[sample + 1], f);
    const size_t seg = sample / kBezierSamples;
    const float u = (static_cast<float>(sample % kBezierSamples) + f) / kBezierSamples;
    const size_t i = seg * 3;
    return Bezier(s.points[i], s.points[i + 1], s.points[i + 2], s.points[i + 3], u);
}

// ------------------------------------------------------------------------------- sequences

void TweenEngine::AddToSequence(Slot& seq, Slot& child, float at) {
    // Step now ignores the child, and dirty_ has the next Compact take it out of running_.
    child.inSequence = true;
    if (child.loops < 0) child.loops = 1;
    dirty_ = true;
    seq.entries.push_back(SequenceEntry{at, child.self, child.generation, -1});
    seq.duration = std::max(seq.duration, at + SpanOf(child));
}

void TweenEngine::AddCallbackToSequence(Slot& seq, std::function<void()> callback, float at) {
    seq.callbacks.push_back(std::move(callback));
    seq.entries.push_back(SequenceEntry{at, 0, 0, static_cast<int>(seq.callbacks.size()) - 1});
    seq.duration = std::max(seq.duration, at);
}

// Applies the parts in the order they were added, so when two started parts set the same value the
// later added one decides it.
void TweenEngine::RenderSequence(Slot& s, double position, bool forward) {
    const double previous = s.sequencePosition;
    const uint32_t generation = s.generation;
    for (size_t i = 0; i < s.entries.size(); ++i) {
        // Copied, because a callback may add entries and move the vector's storage.
        const SequenceEntry en = s.entries[i];
        if (en.generation == 0) {
            // The window excludes the last position and includes the new one: moving from 0.4 to
            // 0.6 runs a callback at 0.5 but not one at 0.4.
            if (!forward || !(previous < en.at && en.at <= position + kEndTolerance)) continue;
            const auto k = static_cast<size_t>(en.callback);
            // Moved out for the call, since the callback itself may add callbacks and move the one
            // running.
            std::function<void()> fn = std::move(s.callbacks[k]);
            if (fn) fn();
            if (!s.alive || s.generation != generation) return;
            if (k < s.callbacks.size() && !s.callbacks[k]) s.callbacks[k] = std::move(fn);
            continue;
        }
        Slot& c = slots_[en.index];
        if (!c.alive || c.generation != en.generation) continue;
        const double local = position - en.at;
        // A part not yet reached keeps its start values unread; a started one goes on, to be held
        // at its start when the sequence runs backward.
        if (local < 0.0 && !c.started) continue;
        ApplyChild(c, local);
        if (!s.alive || s.generation != generation) return;
    }
    s.sequencePosition = position;
}

void TweenEngine::ApplyChild(Slot& c, double local) {
    if (TargetGone(c)) {
        Kill(c);
        return;
    }
    const double span = SpanOf(c);
    // local counts from the child's place, delay included: delay 0.2, duration 0.5 and 2 loops
    // span 1.2, and local 0.45 gives elapsed 0.25. Past its span the child is held at its end
    // value.
    local = std::clamp(local, 0.0, span);
    if (local < c.delay) {
        if (c.started) Render(c, 0.0);
        c.elapsed = 0.0;
        c.complete = false;
        return;
    }
    const uint32_t generation = c.generation;
    if (!c.started) {
        Start(c);
        if (!c.alive || c.generation != generation) return;
    }
    c.elapsed = local - c.delay;
    Render(c, c.elapsed);
    if (!c.alive || c.generation != generation) return;
    if (local >= span - kEndTolerance) {
        // The child is applied again on later frames, so the flag keeps OnComplete to one call per
        // arrival at the end. Auto-kill is not applied here: the child must live for further loops
        // of the sequence.
        if (!c.complete) {
            c.complete = true;
            RunOnComplete(c);
        }
    } else {
        c.complete = false;
    }
}

// ----------------------------------------------------------------------------- operations

void TweenEngine::Complete(Slot& s) {
    if (!s.alive || s.complete || s.inSequence) return;
    const uint32_t generation = s.generation;
    if (!s.started) {
        if (TargetGone(s)) {
            Kill(s);
            return;
        }
        s.delayElapsed = s.delay;
        Start(s);
        if (!s.alive || s.generation != generation) return;
    }
    // With duration 0.5 and elapsed 1.3 this gives 3 loops, so the end is at 1.5.
    if (s.loops < 0) {
        // An endless tween completes at the end of the loop it is in.
        s.loops = s.duration > 0.0f ? static_cast<int>(std::floor(s.elapsed / s.duration)) + 1 : 1;
    }
    s.elapsed = TotalTime(s);
    Render(s, s.elapsed);
    if (!s.alive || s.generation != generation) return;
    s.complete = true;
    RunOnComplete(s);
    if (s.alive && s.complete && s.autoKill) Kill(s);
}

void TweenEngine::Kill(Slot& s) {
    if (!s.alive) return;
    s.alive = false;
    // Raising the generation makes existing handles stale at once; 0 is skipped when the counter
    // wraps, as it names no tween.
    if (++s.generation == 0) s.generation = 1;
    --active_;
    dirty_ = true;
    // The slot's functions stay until Free, because one of them may be running while it kills its
    // own tween.
    pendingFree_.push_back(s.self);
    if (s.kind == TweenKind::Sequence)
        for (const SequenceEntry& en : s.entries)
            if (en.generation != 0 && slots_[en.index].alive && slots_[en.index].generation == en.generation)
                Kill(slots_[en.index]);
}

void TweenEngine::Rewind(Slot& s) {
    if (!s.alive || s.inSequence) return;
    if (s.started) {
        if (s.kind == TweenKind::Sequence) {
            RenderSequence(s, 0.0, false);
            if (!s.alive) return;
        } else {
            Render(s, 0.0);
        }
    }
    s.elapsed = 0.0;
    s.delayElapsed = 0.0;
    s.complete = false;
    s.paused = true;
    s.sequencePosition = -1.0;
    s.sequenceLoop = 0;
}

void TweenEngine::KillAll() {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].alive) Kill(slots_[i]);
}

int TweenEngine::KillTweensOf(const Object& object, bool complete) {
    const ObjectId id = object.Id();
    int killed = 0;
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        // Children are left to their sequence, which is killed here only when it names the object
        // itself.
        if (!s.alive || s.inSequence || !(s.target == id || s.link == id)) continue;
        if (complete) Complete(s);
        if (s.alive) Kill(s);
        ++killed;
    }
    return killed;
}

void TweenEngine::Free(uint32_t index) {
    Slot& s = slots_[index];
    s.get = nullptr;
    s.set = nullptr;
    s.onComplete = nullptr;
    s.callbacks.clear();
    free_.push_back(index);
}

void TweenEngine::Compact() {
    if (!dirty_) return;
    dirty_ = false;
    size_t w = 0;
    for (size_t r = 0; r < running_.size(); ++r) {
        // Kept indices are written over dropped ones in order: 3, 5, 7 with 5 dead becomes 3, 7.
        // Sequence children are dropped too, though alive.
        Slot& s = slots_[running_[r]];
        if (s.alive && !s.inSequence) {
            running_[w++] = running_[r];
        } else {
            s.inRunList = false;
        }
    }
    running_.resize(w);
    // Slots killed this pass are reused only now, so a stale handle never names a new tween
    // within the frame it went stale in.
    for (uint32_t index : pendingFree_) Free(index);
    pendingFree_.clear();
}

}  // namespace eng
