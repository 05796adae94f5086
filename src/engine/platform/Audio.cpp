/*
 * Loads WAV clips on first request, keeps them in a map by name, and turns each source's play,
 * stop, mute and volume calls into voice calls on the current output. A source tracks two things
 * apart: whether it is playing, and whether the output was given its voice, so a muted start runs
 * its time without being sent. The end of a one-shot is worked out from the unscaled clock, not
 * reported by the output.
 */
#include "engine/platform/Audio.h"

#include <cstring>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace eng {

void Audio::SetClipFolder(const std::filesystem::path& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    // Destroys the loaded clips, so pointers handed out by Clip end here. Remembered failures go
    // too, and those names are tried again in the new folder.
    clips_.clear();
}

const AudioClipData* Audio::Clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.get();
    std::string error;
    std::unique_ptr<AudioClipData> clip;
    // Names are authored; they still must not reach outside the folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
        error = "not a clip name";
    else clip = ReadWav(folder_ / (name + ".wav"), error);
    if (clip) clip->name = name;
    else Log::Error("audio clip '{}': {}", name, error);
    // A failed load is stored as a null entry, so later requests neither read the file nor log
    // again.
    return clips_.emplace(name, std::move(clip)).first->second.get();
}

std::unique_ptr<AudioClipData> Audio::ReadWav(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return nullptr;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return nullptr;
    }
    int channels = 0, rate = 0, bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = u32(at + 4);
        const size_t body = at + 8;
        if (size > bytes.size() - body) break;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (u16(body) != 1) break;  // PCM only
            channels = u16(body + 2);
            rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // The format chunk has to come before the samples: until it is read, bits is 0 and the
            // data chunk is refused.
            if (bits != 16 || (channels != 1 && channels != 2) || rate <= 0 || rate > 192000) break;
            auto clip = std::make_unique<AudioClipData>();
            clip->sampleRate = rate;
            // 10 bytes of stereo give 10 / 4 = 2 frames; the leftover bytes are dropped.
            const size_t frames = size / (2u * static_cast<size_t>(channels));
            clip->samples.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                int sum = 0;
                for (int c = 0; c < channels; ++c) sum += static_cast<int16_t>(u16(body + (f * channels + c) * 2));
                clip->samples[f] = static_cast<int16_t>(sum / channels);
            }
            return clip;
        }
        // Chunks are padded to an even length: a 5-byte body moves on by 6.
        at = body + size + (size & 1);
    }
    error = "not a 16-bit PCM WAV file (mono or stereo)";
    return nullptr;
}

void AudioSource::Play() {
    const AudioClipData* data = Audio::Clip(clip);
    if (!data) return;
    startedAt_ = Time::unscaledTime();
    // A 3 s clip at pitch 2 lasts 1.5 s. A pitch of zero or less gives 0, so a one-shot reads as
    // finished at once.
    playLength_ = pitch > 0.0f ? data->length() / pitch : 0.0f;
    playing_ = true;
    sent_ = !mute;
    if (sent_) Audio::Output().Start(Voice(), *data, volume, pitch, loop);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (sent_) Audio::Output().Stop(Voice());
    sent_ = false;
}

void AudioSource::SetMute(bool muted) {
    if (mute == muted) return;
    mute = muted;
    if (!playing_) return;
    if (sent_) {
        // Muting leaves the voice started and only silences it, so unmuting just restores the
        // volume.
        Audio::Output().SetVolume(Voice(), muted ? 0.0f : volume);
    } else if (const AudioClipData* data = Audio::Clip(clip); data && loop) {
        // A loop that started muted begins now; a one-shot that was muted stays unheard.
        sent_ = true;
        Audio::Output().Start(Voice(), *data, volume, pitch, loop);
    }
}

void AudioSource::SetVolume(float v) {
    volume = v;
    // While muted only the field changes; SetMute passes it on when unmuting.
    if (playing_ && !mute) Audio::Output().SetVolume(Voice(), v);
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    return loop || Time::unscaledTime() - startedAt_ < playLength_;
}

}  // namespace eng
