#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Haptics.h"
#include "game/foundation/MonoSingleton.h"
#include "game/foundation/Payload.h"

namespace slopeside {

// Music, ambient sound and effects, each on its own source (the children named
// "MusicAudioSource", "AmbientAudioSource" and "SoundEffectAudioSource"), all muted while the
// player has sounds off. Effects play on the first idle child of the effects source, a new one
// when all are busy: the pool grows to the most effects heard at once.
class AudioController : public MonoSingleton<AudioController> {
public:
    std::vector<std::string> clips;
    std::string music;  // the loop played from the start
    std::string lastSound;

    template <class V> void Reflect(V& v) {
        v("clips", clips);
        v("music", music);
    }

    eng::AudioSource* musicAudioSource() const { return music_.Get(); }
    eng::AudioSource* ambientAudioSource() const { return ambient_.Get(); }
    eng::AudioSource* soundEffectAudioSource() const { return effects_.Get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void PlayLoopMusic(const std::string& clip);
    void PlayLoopAmbient(const std::string& clip);
    void SetLoopMusicVolume(float v);
    void SetLoopMusicPitch(float p);
    void SetLoopAmbientVolume(float v);
    void SetLoopAmbientPitch(float p);
    void SetMusicMuted(bool m);
    void SetAmbientMuted(bool m);
    void SetSoundsMuted(bool m);
    void PlaySound(const std::string& audioClipName, float volume, float pitch);
    // One of `audioClipNames` split at `separator`, never the last one chosen twice in a row
    // when there are several; volume and pitch drawn from their ranges.
    void PlaySound(const std::string& audioClipNames, float minVol, float maxVol, float minPitch, float maxPitch,
                   char separator);
    const std::string* GetAudioClipByName(const std::string& name) const;

private:
    void OnSoundsSetting(const Payload&);
    eng::Ref<eng::AudioSource> music_, ambient_, effects_;
};

// On a button: every click plays "click_1" and asks for a light haptic pulse.
class ClickButtonAudio : public eng::Component {
public:
    void Start() override;
};

// Turns game events into haptic feedback while vibrations are on.
class VibrationsController : public MonoSingleton<VibrationsController> {
public:
    void OnEnable() override;
    void OnDisable() override;
    void StartVibrations(eng::HapticPattern pattern);

private:
    void OnButtonClick(const Payload&) { StartVibrations(eng::HapticPattern::LightImpact); }
    void OnWelcome(const Payload&) { StartVibrations(eng::HapticPattern::Success); }
    void OnExplosion(const Payload&) { StartVibrations(eng::HapticPattern::HeavyImpact); }
    void OnFlyComplete(const Payload&) { StartVibrations(eng::HapticPattern::MediumImpact); }
    void OnCannonRepaired(const Payload&) { StartVibrations(eng::HapticPattern::MediumImpact); }
};

}  // namespace slopeside
