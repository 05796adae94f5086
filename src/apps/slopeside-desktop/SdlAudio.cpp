/*
 * Plays clips by mixing a fixed set of voices inside SDL's audio callback. The callback runs on
 * SDL's own thread and shares voices_ with Start, Stop and SetVolume, so these hold the device
 * lock while they touch it. With no device open they return at once.
 */
#include "SdlAudio.h"

#include <algorithm>
#include <cmath>

namespace slopeside::desktop {

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    // The device may choose another rate, so the real one is kept in rate_ and Start scales its
    // steps by it.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) return;
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudio*>(self)->Mix(reinterpret_cast<int16_t*>(stream), bytes / 2);
}

void SdlAudio::Mix(int16_t* out, int frames) {
    for (int i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (Voice& v : voices_) {
            if (!v.clip) continue;
            const auto& s = v.clip->samples;
            size_t at = static_cast<size_t>(v.position);
            // A clip that has run out frees its voice, while a loop wraps and keeps its fraction:
            // position 100.5 in 100 samples becomes 0.5.
            if (at >= s.size()) {
                if (!v.loop || s.empty()) {
                    v.clip = nullptr;
                    continue;
                }
                v.position = std::fmod(v.position, static_cast<double>(s.size()));
                at = static_cast<size_t>(v.position);
            }
            sum += v.volume * static_cast<float>(s[at]);
            v.position += v.step;
        }
        out[i] = static_cast<int16_t>(std::clamp(sum, -32767.0f, 32767.0f));
    }
}

void SdlAudio::Start(uint32_t voice, const eng::AudioClipData& clip, float volume, float pitch, bool loop) {
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    Voice* slot = nullptr;
    // A voice already playing under this id is restarted; otherwise a free slot is taken. With all
    // slots busy the sound is dropped.
    for (Voice& v : voices_)
        if (v.clip && v.id == voice) slot = &v;
    for (Voice& v : voices_)
        if (!slot && !v.clip) slot = &v;
    // A 22050 Hz clip at pitch 1 on a 44100 Hz device steps by 0.5, so each sample sounds twice.
    // Only the clip's address is kept, so it must outlive the voice.
    if (slot) *slot = Voice{voice, &clip, 0.0, static_cast<double>(clip.sampleRate) / rate_ * std::max(0.05f, pitch), volume, loop};
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Stop(uint32_t voice) {
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    for (Voice& v : voices_)
        if (v.clip && v.id == voice) v.clip = nullptr;
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::SetVolume(uint32_t voice, float volume) {
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    for (Voice& v : voices_)
        if (v.clip && v.id == voice) v.volume = volume;
    SDL_UnlockAudioDevice(device_);
}

}  // namespace slopeside::desktop
