#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

// A sound as samples: mono, 16 bit.
struct AudioClipData {
    std::string name;
    int sampleRate = 22050;
    std::vector<int16_t> samples;
    float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

// Where sounds go: the window's sound card, or, headless, a recorder. Voices are numbered by
// the sources that play them.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Start(uint32_t voice, const AudioClipData& clip, float volume, float pitch, bool loop) = 0;
    virtual void Stop(uint32_t voice) = 0;
    virtual void SetVolume(uint32_t voice, float volume) = 0;
};

// Plays nothing and remembers the last sounds started (for tests and the headless runs).
class RecordingAudioOutput : public AudioOutput {
public:
    struct Played {
        std::string clip;
        float volume, pitch;
        bool loop;
    };
    static constexpr size_t kKept = 256;
    void Start(uint32_t, const AudioClipData& clip, float volume, float pitch, bool loop) override {
        if (played.size() == kKept) played.pop_front();
        played.push_back({clip.name, volume, pitch, loop});
    }
    void Stop(uint32_t) override {}
    void SetVolume(uint32_t, float) override {}
    std::deque<Played> played;
};

// The clips of the game (content/audio/NAME.wav, read once when first asked for) and the
// current output (the recorder unless a front end installs its own).
class Audio {
public:
    static void SetClipFolder(const std::filesystem::path& folder);
    // nullptr (logged once) when there is no such clip or its file cannot be read.
    static const AudioClipData* Clip(const std::string& name);
    static void SetOutput(AudioOutput* output) { output_ = output ? output : &recorder_; }
    static AudioOutput& Output() { return *output_; }
    static RecordingAudioOutput& Recorder() { return recorder_; }
    // Reads a mono or stereo 16-bit PCM WAV file (stereo is mixed down).
    static std::unique_ptr<AudioClipData> ReadWav(const std::filesystem::path& file, std::string& error);

private:
    inline static std::filesystem::path folder_;
    inline static std::map<std::string, std::unique_ptr<AudioClipData>> clips_;
    inline static RecordingAudioOutput recorder_;
    inline static AudioOutput* output_ = &recorder_;
};

// A player of one clip at a time: clip, loop, volume, pitch, mute, play, is-playing.
class AudioSource : public Component {
public:
    std::string clip;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool mute = false;

    template <class V> void Reflect(V& v) {
        v("clip", clip);
        v("loop", loop);
        v("volume", volume);
        v("pitch", pitch);
    }
    void Play();
    void Stop();
    void SetMute(bool muted);
    void SetVolume(float v);
    bool isPlaying() const;
    void OnDisable() override { Stop(); }

private:
    uint32_t Voice() const { return Id().index; }
    double startedAt_ = 0.0;
    float playLength_ = 0.0f;
    bool playing_ = false;
    bool sent_ = false;  // the output has the voice (a muted start is sent when unmuted)
};

}  // namespace eng
