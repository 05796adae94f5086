#pragma once
#include "engine/core/Component.h"

namespace eng {

// A particle effect. Headless it keeps the state the game reads back: playing or not; the
// window draws the particles of playing effects.
class ParticleSystem : public Component {
public:
    bool playOnAwake = false;
    template <class V> void Reflect(V& v) { v("playOnAwake", playOnAwake); }

    void Awake() override {
        if (playOnAwake) playing_ = true;
    }
    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }

private:
    bool playing_ = false;
};

}  // namespace eng
