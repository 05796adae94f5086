#include "engine/anim/ParticleSystem.h"

#include <algorithm>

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
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>()) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) { p.PlayOne(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& p) { p.StopOne(behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        if (!p.playing_) p.aliveFor_ = 0.0;
    });
}

void ParticleSystem::PlayOne() {
    if (playing_) return;
    playing_ = true;
    time_ = 0.0;
    aliveFor_ = 0.0;
    ++playCount_;
}

void ParticleSystem::StopOne(ParticleSystemStopBehavior behavior) {
    if (playing_) {
        // Particles emitted so far live on for at most their lifetime.
        const bool emitted = time_ >= startDelay;
        aliveFor_ = emitted ? startLifetime : 0.0;
        if (!loop) aliveFor_ = std::min(aliveFor_, std::max(0.0, static_cast<double>(startDelay) + duration + startLifetime - time_));
    }
    playing_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) aliveFor_ = 0.0;
}

bool ParticleSystem::isEmitting() const {
    return playing_ && time_ >= startDelay && (loop || time_ < static_cast<double>(startDelay) + duration);
}

void ParticleSystem::Advance() { Advance(Time::deltaTime()); }

void ParticleSystem::Advance(float deltaTime) {
    const double dt = static_cast<double>(deltaTime) * simulationSpeed;
    if (playing_) {
        time_ += dt;
        if (!loop && time_ >= static_cast<double>(startDelay) + duration + startLifetime - 1e-5) {
            playing_ = false;
            aliveFor_ = 0.0;
        }
    } else if (aliveFor_ > 0.0) {
        aliveFor_ = std::max(0.0, aliveFor_ - dt);
    }
}

}  // namespace eng
