#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

struct LegacyClipData {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    float speed = 1.0f;
    template <class V> void Reflect(V& v) {
        v("name", name);
        v("length", length);
        v("loop", loop);
        v("speed", speed);
    }
};

// Clip playback as state, without drawing: one clip plays at a time; a clip that does not
// loop stops by itself once its length has played (scaled time × the clip's speed).
// Disabling the component stops it; with `playAutomatically` enabling it plays `clip`.
class LegacyAnimation : public Component {
public:
    std::vector<LegacyClipData> clips;
    std::string clip;  // the default clip
    bool playAutomatically = true;

    template <class V> void Reflect(V& v) {
        v("clips", clips);
        v("clip", clip);
        v("playAutomatically", playAutomatically);
    }

    void OnEnable() override;
    void OnDisable() override { Stop(); }
    void Update() override { Advance(); }

    // Plays the default clip / the named clip from its start; false when there is no such clip.
    bool Play();
    bool Play(const std::string& clipName);
    void Stop();
    void Stop(const std::string& clipName);
    bool IsPlaying() const { return playing_ >= 0; }
    bool IsPlaying(const std::string& clipName) const;
    // Seconds played of the playing clip (0 when none plays).
    float time() const { return playing_ >= 0 ? static_cast<float>(time_) : 0.0f; }
    const std::string& playingClip() const;
    bool HasClip(const std::string& clipName) const { return Find(clipName) >= 0; }

    void Advance(float deltaTime);
    void Advance();

private:
    int Find(const std::string& clipName) const;

    int playing_ = -1;
    double time_ = 0.0;
};

}  // namespace eng
