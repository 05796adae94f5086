/*
 * Routes game sound and haptics. Loops and mutes go through three child sources looked up on
 * waking, and effect requests narrow a list of names to one clip, which then plays on a pooled
 * voice under the effects source. The mute flag on that source doubles as the switch for starting
 * new effects. The player's settings arrive both by a direct read at the start and by events, so
 * neither controller has to start first. Haptic requests arrive as events and check the vibration
 * switch at the moment they play.
 */
#include "game/services/AudioController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/RandomUtil.h"
#include "game/services/SettingsController.h"

namespace slopeside {

namespace {

// Looks at direct children only, and the first with the name wins. A child without an AudioSource
// gets one added. Without such a child the result is null, so every user of the three references
// tests Get() before touching the source.
eng::AudioSource* SourceChild(eng::SceneObject& o, const char* name) {
    for (const auto& c : o.children())
        if (c->name() == name) {
            if (auto* s = c->GetComponent<eng::AudioSource>()) return s;
            return &c->AddComponent<eng::AudioSource>();
        }
    eng::Log::Dev("AudioController: no child '{}'", name);
    return nullptr;
}

}  // namespace

void AudioController::Awake() {
    music_ = SourceChild(gameObject(), "MusicAudioSource");
    ambient_ = SourceChild(gameObject(), "AmbientAudioSource");
    effects_ = SourceChild(gameObject(), "SoundEffectAudioSource");
}

// Both events share one handler that reads the current setting itself and ignores the payload, so
// it does not matter which of them arrives or what it carries.
void AudioController::OnEnable() {
    EventsController::RegisterListener(SettingsControllerEventType::SettingsLoaded, this, &AudioController::OnSoundsSetting);
    EventsController::RegisterListener(SettingsControllerEventType::SoundsStateChanged, this, &AudioController::OnSoundsSetting);
}

// Must mirror OnEnable pair for pair; a listener added there and not removed here would stay
// registered for a disabled component.
void AudioController::OnDisable() {
    EventsController::UnregisterListener(SettingsControllerEventType::SettingsLoaded, this, &AudioController::OnSoundsSetting);
    EventsController::UnregisterListener(SettingsControllerEventType::SoundsStateChanged, this, &AudioController::OnSoundsSetting);
}

// The mutes are set before the music begins, so a player with sounds off does not hear its first
// moments. If the settings are restored only later, the SettingsLoaded event corrects the mutes.
// An empty music name starts nothing.
void AudioController::Start() {
    if (const SettingsController* s = SettingsController::Instance()) {
        SetMusicMuted(!s->SoundsEnabled());
        SetAmbientMuted(!s->SoundsEnabled());
        SetSoundsMuted(!s->SoundsEnabled());
    }
    if (!music.empty()) PlayLoopMusic(music);
}

// Without a settings controller nothing is muted.
void AudioController::OnSoundsSetting(const Payload&) {
    const SettingsController* s = SettingsController::Instance();
    const bool muted = s && !s->SoundsEnabled();
    SetMusicMuted(muted);
    SetAmbientMuted(muted);
    SetSoundsMuted(muted);
}

// The loop flag and clip are set before Play, which starts the source with them. A missing music
// source makes the call do nothing.
void AudioController::PlayLoopMusic(const std::string& clip) {
    if (eng::AudioSource* s = music_.Get()) {
        s->loop = true;
        s->clip = clip;
        s->Play();
    }
}
void AudioController::PlayLoopAmbient(const std::string& clip) {
    if (eng::AudioSource* s = ambient_.Get()) {
        s->loop = true;
        s->clip = clip;
        s->Play();
    }
}
void AudioController::SetLoopMusicVolume(float v) {
    if (auto* s = music_.Get()) s->SetVolume(v);
}
void AudioController::SetLoopMusicPitch(float p) {
    if (auto* s = music_.Get()) s->pitch = p;
}
void AudioController::SetLoopAmbientVolume(float v) {
    if (auto* s = ambient_.Get()) s->SetVolume(v);
}
void AudioController::SetLoopAmbientPitch(float p) {
    if (auto* s = ambient_.Get()) s->pitch = p;
}
void AudioController::SetMusicMuted(bool m) {
    if (auto* s = music_.Get()) s->SetMute(m);
}
void AudioController::SetAmbientMuted(bool m) {
    if (auto* s = ambient_.Get()) s->SetMute(m);
}
void AudioController::SetSoundsMuted(bool m) {
    if (auto* s = effects_.Get()) s->SetMute(m);
}

// The result points into clips, so it holds only until that list is changed. An unknown name is
// logged and gives null.
const std::string* AudioController::GetAudioClipByName(const std::string& name) const {
    const auto it = std::find(clips.begin(), clips.end(), name);
    if (it != clips.end()) return &*it;
    eng::Log::Warn("Audio clip not found: {}", name);
    return nullptr;
}

void AudioController::PlaySound(const std::string& audioClipName, float volume, float pitch) {
    eng::AudioSource* fx = effects_.Get();
    // A muted effects source ends the call before the name is checked, so nothing is logged and no
    // voice is created while sounds are off.
    if (!fx || fx->mute) return;
    if (std::find(clips.begin(), clips.end(), audioClipName) == clips.end()) {
        eng::Log::Warn("[AUDIO MANAGER] sound not found: {}", audioClipName);
        return;
    }
    eng::AudioSource* voice = nullptr;
    // Voices are children of the effects source; the source itself is not used to play, it only
    // carries the mute flag and parents the pool.
    for (const auto& c : fx->gameObject().children())
        if (auto* s = c->GetComponent<eng::AudioSource>(); s && !s->isPlaying()) {
            voice = s;
            break;
        }
    // The new voice is parented to the effects source so that the search above finds it again once
    // it falls idle.
    if (!voice) voice = &world().CreateObject("audiosource", &fx->gameObject()).AddComponent<eng::AudioSource>();
    // A reused voice still has the values of its previous sound, so each one is set again before
    // Play.
    voice->loop = false;
    voice->clip = audioClipName;
    voice->volume = volume;
    voice->pitch = pitch;
    voice->Play();
}

void AudioController::PlaySound(const std::string& audioClipNames, float minVol, float maxVol, float minPitch,
                                float maxPitch, char separator) {
    try {
        std::vector<std::string> names;
        size_t start = 0;
        // For "a|b" the passes take "a" from 0, then "b" from 2, and stop when no separator is
        // left. The <= lets a trailing separator yield one last empty name, and an empty input
        // yields a single empty name.
        while (start <= audioClipNames.size()) {
            const size_t end = audioClipNames.find(separator, start);
            names.push_back(audioClipNames.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // A single name is kept even if it was the last one, otherwise it could play only once.
        // With "a|b" and "a" played last, only "b" remains, so two names alternate. Every copy of
        // the last name goes, so "a|a" can leave the list empty, and then nothing plays.
        if (names.size() > 1) std::erase(names, lastSound);
        if (names.empty()) return;
        const std::string chosen = names[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(names.size())))];
        // Remembered before playing, so the choice counts even when the effects are muted or the
        // clip is unknown.
        lastSound = chosen;
        PlaySound(chosen, eng::Random::Range(minVol, maxVol), eng::Random::Range(minPitch, maxPitch));
    } catch (const std::exception& e) {
        // An error is logged here and does not reach the game code that asked for the sound.
        eng::Log::Error("PlaySound: {}", e.what());
    }
}

// Needs a Button on the same object; without one the component does nothing. Equal range ends fix
// the volume at 0.7 and the pitch at 1. The haptic event is raised even when there is no
// AudioController.
void ClickButtonAudio::Start() {
    auto* b = gameObject().GetComponent<eng::Button>();
    if (!b) return;
    b->AddListener([] {
        if (AudioController* a = AudioController::Instance()) a->PlaySound("click_1", 0.7f, 0.7f, 1.0f, 1.0f, '|');
        EventsController::TriggerEvent(VibrationsEvent::ButtonClick);
    });
}

void VibrationsController::OnEnable() {
    EventsController::RegisterListener(VibrationsEvent::ButtonClick, this, &VibrationsController::OnButtonClick);
    EventsController::RegisterListener(VibrationsEvent::WelcomeToNewResort, this, &VibrationsController::OnWelcome);
    EventsController::RegisterListener(VibrationsEvent::CurrencyExplosion, this, &VibrationsController::OnExplosion);
    EventsController::RegisterListener(VibrationsEvent::CompleteFlyVisualCurrency, this, &VibrationsController::OnFlyComplete);
    EventsController::RegisterListener(SnowCannonsControllerEvent::SnowCannonRepaired, this, &VibrationsController::OnCannonRepaired);
}

// Removes the same five pairs that OnEnable adds; an event added to one list belongs in the other
// too.
void VibrationsController::OnDisable() {
    EventsController::UnregisterListener(VibrationsEvent::ButtonClick, this, &VibrationsController::OnButtonClick);
    EventsController::UnregisterListener(VibrationsEvent::WelcomeToNewResort, this, &VibrationsController::OnWelcome);
    EventsController::UnregisterListener(VibrationsEvent::CurrencyExplosion, this, &VibrationsController::OnExplosion);
    EventsController::UnregisterListener(VibrationsEvent::CompleteFlyVisualCurrency, this, &VibrationsController::OnFlyComplete);
    EventsController::UnregisterListener(SnowCannonsControllerEvent::SnowCannonRepaired, this, &VibrationsController::OnCannonRepaired);
}

// Vibrates unless a settings controller exists and has the switch off. Where haptic patterns are
// not supported, each one is replaced by the plain Vibrate pattern.
void VibrationsController::StartVibrations(eng::HapticPattern pattern) {
    const SettingsController* s = SettingsController::Instance();
    if (s && !s->VibrationsEnabled()) return;
    eng::Haptics::Play(eng::Haptics::IsSupported() ? pattern : eng::HapticPattern::Vibrate);
}

}  // namespace slopeside
