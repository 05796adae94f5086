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
//
// The state follows from the scaled clock and the moments the system was played and stopped,
// so a system costs nothing per frame (a client carries a dozen of them).
class ParticleSystem : public Component {
public:
    float duration = 5.0f;
    float startDelay = 0.0f;
    float startLifetime = 5.0f;
    float simulationSpeed = 1.0f;
    bool loop = true;
    bool playOnAwake = true;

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

    // With children: every particle system on active objects below this one's object, too
    // (not the other systems on its own object). Playing a system that plays already changes
    // nothing.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);

    bool isPlaying() const;
    bool isEmitting() const;
    bool isStopped() const { return !IsAlive(); }
    // Whether particles may still be on screen.
    bool IsAlive() const;
    // Seconds since the system last started playing (held once it stopped).
    float time() const;
    // How often Play has started the system.
    int playCount() const { return playCount_; }
    // The systems that started playing and may still be alive, each once, for a drawing pass;
    // dead and destroyed ones leave the list when it is pruned (on Play, amortised, or by the
    // pass that walks it).
    static const std::vector<Ref<ParticleSystem>>& Started() { return started_; }
    static void PruneStarted();

private:
    inline static std::vector<Ref<ParticleSystem>> started_;
    inline static size_t pruneAt_ = 64;
    template <class F> void ForEach(bool withChildren, F&& f);
    void PlayOne();
    void StopOne(ParticleSystemStopBehavior behavior);
    // System seconds since it last started playing.
    double Elapsed() const;
    // A system that does not loop ends this long after it started.
    double End() const;

    // (Ordered so that the component fits a smaller heap block: a client carries a dozen.)
    bool playing_ = false;     // played and not stopped (a system that does not loop may have ended)
    bool listed_ = false;      // in the started list
    int playCount_ = 0;
    double playedAt_ = 0.0;    // scaled time of the last Play
    double stoppedAt_ = 0.0;   // scaled time of the last Stop
    float heldTime_ = 0.0f;    // time() once stopped
    float aliveAfter_ = 0.0f;  // after stopping: how long particles remain
};

}  // namespace eng
