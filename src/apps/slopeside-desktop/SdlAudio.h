#pragma once
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>

#include "engine/platform/Audio.h"

namespace slopeside::desktop {

// The sound card through SDL: mixes up to 32 voices (clips resampled for their pitch) into one
// mono stream. Without a sound device the game keeps the silent recorder.
class SdlAudio : public eng::AudioOutput {
public:
    SdlAudio();
    ~SdlAudio() override;
    bool ok() const { return device_ != 0; }
    void Start(uint32_t voice, const eng::AudioClipData& clip, float volume, float pitch, bool loop) override;
    void Stop(uint32_t voice) override;
    void SetVolume(uint32_t voice, float volume) override;

private:
    struct Voice {
        uint32_t id = 0;
        const eng::AudioClipData* clip = nullptr;
        double position = 0.0, step = 1.0;
        float volume = 1.0f;
        bool loop = false;
    };
    static void Callback(void* self, Uint8* stream, int bytes);
    void Mix(int16_t* out, int frames);
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 44100;
    std::array<Voice, 32> voices_{};
};

}  // namespace slopeside::desktop
