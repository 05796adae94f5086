/*
 * Plays one named clip at a time as a running clock: Play picks a clip by name and starts it at 0,
 * Advance moves the time on, and a clip that does not loop stops itself at its length.
 */
#include "engine/anim/LegacyAnimation.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/time/Time.h"

namespace eng {
namespace {
const std::string kEmpty;
}  // namespace

void LegacyAnimation::OnEnable() {
    if (playAutomatically && !clip.empty()) Play(clip);
}

int LegacyAnimation::Find(const std::string& clipName) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clipName) return static_cast<int>(i);
    return -1;
}

bool LegacyAnimation::Play() { return Play(clip); }

bool LegacyAnimation::Play(const std::string& clipName) {
    const int i = Find(clipName);
    if (i < 0) {
        Log::Dev("legacy animation on '{}' has no clip '{}'", name(), clipName);
        return false;
    }
    // Holds an index, not the clip, so clips must not shrink or change order while one plays.
    // Playing the same clip again restarts it.
    playing_ = i;
    time_ = 0.0;
    return true;
}

void LegacyAnimation::Stop() {
    playing_ = -1;
    time_ = 0.0;
}

void LegacyAnimation::Stop(const std::string& clipName) {
    if (IsPlaying(clipName)) Stop();
}

bool LegacyAnimation::IsPlaying(const std::string& clipName) const {
    return playing_ >= 0 && clips[static_cast<size_t>(playing_)].name == clipName;
}

const std::string& LegacyAnimation::playingClip() const {
    return playing_ >= 0 ? clips[static_cast<size_t>(playing_)].name : kEmpty;
}

void LegacyAnimation::Advance() { Advance(Time::deltaTime()); }

void LegacyAnimation::Advance(float deltaTime) {
    if (playing_ < 0) return;
    const LegacyClipData& c = clips[static_cast<size_t>(playing_)];
    // Clip speed scales the seconds added: 0.5 s at speed 2 adds 1. A looping clip's time grows on
    // without wrapping.
    time_ += static_cast<double>(deltaTime) * c.speed;
    // Within a hair of the end counts as the end, so summed frame times do not run a frame over.
    if (!c.loop && time_ >= static_cast<double>(c.length) - 1e-5) Stop();
}

}  // namespace eng
