/*
 * Works out an effect's state from the scaled clock instead of stepping it each frame: playing
 * stores a start time, stopping stores how long the remaining particles last, and the queries
 * compute their answers from these. Play, Stop and Clear go through ForEach to each system they
 * reach. A system that starts also enters a static list shared by all systems, which is pruned
 * once it reaches a threshold.
 */
#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/time/Time.h"

namespace eng {

void ParticleSystem::OnEnable() {
    if (playOnAwake) PlayOne();
}

void ParticleSystem::OnDisable() { StopOne(ParticleSystemStopBehavior::StopEmittingAndClear); }

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // This system and those on the active objects below its own; other systems on the same
    // object are effects of their own (an object may carry several), so they are left alone.
    const SceneObject& self = gameObject();
    // With children, an inactive object skips even this system; without children, f runs whatever
    // the object's state.
    if (!self.activeInHierarchy()) return;
    f(*this);
    // A buffer kept between calls: playing a client's effect allocates nothing.
    static thread_local std::vector<ParticleSystem*> systems;
    systems.clear();
    for (const auto& child : self.children()) child->GetComponentsInChildren<ParticleSystem>(systems);
    for (ParticleSystem* p : systems) f(*p);
    systems.clear();
}

void ParticleSystem::PruneStarted() {
    std::erase_if(started_, [](const Ref<ParticleSystem>& r) {
        ParticleSystem* p = r.Get();
        if (p && p->IsAlive()) return false;
        // Clearing the flag lets a later Play list the system again.
        if (p) p->listed_ = false;
        return true;
    });
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) { p.PlayOne(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& p) { p.StopOne(behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        // Only a stopped system's leftover particles are dropped; a playing one carries on
        // unchanged.
        if (!p.playing_) p.aliveAfter_ = 0.0f;
    });
}

double ParticleSystem::Elapsed() const {
    return std::max(0.0, Time::time() - playedAt_) * static_cast<double>(simulationSpeed);
}

double ParticleSystem::End() const {
    // With a delay of 0, a duration of 5 and a lifetime of 5, a system ends just short of 10
    // seconds.
    return static_cast<double>(startDelay) + duration + startLifetime - 1e-5;
}

bool ParticleSystem::isPlaying() const { return playing_ && (loop || Elapsed() < End()); }

bool ParticleSystem::IsAlive() const {
    if (playing_) return isPlaying();
    return aliveAfter_ > 0.0f && std::max(0.0, Time::time() - stoppedAt_) * static_cast<double>(simulationSpeed) < aliveAfter_;
}

float ParticleSystem::time() const {
    if (!playing_) return heldTime_;
    const double t = Elapsed();
    return static_cast<float>(loop ? t : std::min(t, End()));
}

void ParticleSystem::PlayOne() {
    if (isPlaying()) return;
    if (!listed_) {
        if (started_.size() >= pruneAt_) {
            PruneStarted();
            // The threshold follows the survivors: 40 left give 80, while 10 left give the minimum
            // of 64.
            pruneAt_ = std::max<size_t>(64, started_.size() * 2);
        }
        listed_ = true;
        started_.emplace_back(this);
    }
    playing_ = true;
    playedAt_ = Time::time();
    aliveAfter_ = 0.0f;
    ++playCount_;
}

void ParticleSystem::StopOne(ParticleSystemStopBehavior behavior) {
    if (isPlaying()) {
        // Particles emitted so far live on for at most their lifetime.
        const double t = Elapsed();
        heldTime_ = static_cast<float>(t);
        double alive = t >= startDelay ? startLifetime : 0.0;
        // Without looping, no particle outlives the natural end: with delay 0, duration 5 and
        // lifetime 5, a stop at 7 leaves min(5, 3) = 3 seconds.
        if (!loop) alive = std::min(alive, std::max(0.0, static_cast<double>(startDelay) + duration + startLifetime - t));
        aliveAfter_ = static_cast<float>(alive);
    } else if (playing_) {
        // Must run before playing_ is cleared, because time() then returns heldTime_ itself.
        heldTime_ = time();  // ended on its own: nothing lives on
        aliveAfter_ = 0.0f;
    }
    playing_ = false;
    stoppedAt_ = Time::time();
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) aliveAfter_ = 0.0f;
}

bool ParticleSystem::isEmitting() const {
    if (!isPlaying()) return false;
    const double t = Elapsed();
    return t >= startDelay && (loop || t < static_cast<double>(startDelay) + duration);
}

}  // namespace eng
