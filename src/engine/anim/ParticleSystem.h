#pragma once
#include <utility>

#include "engine/content/JsonReader.h"
#include "engine/core/Component.h"

namespace eng {

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

template <>
struct EnumNames<ParticleSystemStopBehavior> {
    static constexpr bool defined = true;
    static constexpr std::pair<const char*, ParticleSystemStopBehavior> values[] = {
        {"StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear},
        {"StopEmitting", ParticleSystemStopBehavior::StopEmitting},
    };
};

// A particle effect as state, without drawing. Playing, it emits for `duration` seconds after
// `startDelay` (for ever when looping); particles live up to `startLifetime` seconds after the
// emission ends. A system plays until it is stopped or, not looping, until its last particle
// has died. Stopping while emitting leaves the particles to live out their lifetime (IsAlive)
// unless they are cleared. Time is scaled time × `simulationSpeed`.
class ParticleSystem : public Component {
public:
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    float startLifetime = 5.0f;
    float simulationSpeed = 1.0f;

    template <class V> void Reflect(V& v) {
        v("duration", duration);
        v("loop", loop);
        v("playOnAwake", playOnAwake);
        v("startDelay", startDelay);
        v("startLifetime", startLifetime);
        v("simulationSpeed", simulationSpeed);
    }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override { Advance(); }

    // With children: every particle system on active objects below this one, too. Playing a
    // system that plays already changes nothing.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const;
    bool isStopped() const { return !playing_ && !IsAlive(); }
    // Whether particles may still be on screen.
    bool IsAlive() const { return playing_ || aliveFor_ > 0.0; }
    // Seconds since the system last started playing.
    float time() const { return static_cast<float>(time_); }
    // How often Play has started the system.
    int playCount() const { return playCount_; }

    void Advance(float deltaTime);
    void Advance();

private:
    template <class F> void ForEach(bool withChildren, F&& f);
    void PlayOne();
    void StopOne(ParticleSystemStopBehavior behavior);

    bool playing_ = false;
    double time_ = 0.0;
    double aliveFor_ = 0.0;  // after stopping: how long particles remain
    int playCount_ = 0;
};

}  // namespace eng
