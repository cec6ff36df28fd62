/*
 * Plays the looping music and the short clips, and gives the scene's buttons their click sound.
 * Awake claims the shared instance and prepares the music source with the stored volume; Start,
 * which relies on both, hooks up the buttons and begins the music. The volume slider reads its
 * first value from that same source.
 */
#include "audio/AudioManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/platform/Audio.h"
#include "engine/ui/Button.h"

namespace tessera {

void AudioManager::Awake() {
    // A second manager stops here without touching the source, and its Start does nothing either,
    // so music and clicks are not doubled.
    if (instance != nullptr && instance != this) return;
    instance = this;
    if (!musicSource) musicSource = gameObject()->AddComponent<engine::AudioSource>();
    musicSource->loop = true;
    musicSource->playOnAwake = false;
    musicSource->SetVolume(engine::Prefs::HasKey(VolumePrefKey)
                               ? engine::Prefs::GetFloat(VolumePrefKey, kDefaultVolume)
                               : kDefaultVolume);
    if (const std::string why = engine::Audio::silentReason(); !why.empty())
        engine::Log::Info("The game runs silent: " + why);
}

void AudioManager::Start() {
    if (instance != this) return;
    // Buttons made after this (dialog buttons, cards) stay silent: they are
    // not part of the scene yet.
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>(true)) {
        const std::string name(button->gameObject()->name);
        if (std::find(excludedButtonNames.begin(), excludedButtonNames.end(), name) !=
            excludedButtonNames.end())
            continue;
        // The manager is looked up at click time instead of being captured, so a button that
        // outlives it holds no dangling pointer.
        button->onClick.AddListener([] {
            if (AudioManager* manager = AudioManager::instance) manager->PlayAudio("clk");
        });
    }
    PlayBackgroundMusic();
}

void AudioManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void AudioManager::PlayAudio(const std::string& name) {
    auto clip = std::find_if(audios.begin(), audios.end(), [&](const Audio& a) { return a.name == name; });
    if (clip == audios.end() || !clip->audio) return;
    // Drops references whose source is already destroyed; without this the list would grow by one
    // with each clip played.
    std::erase_if(oneShots_, [](const engine::Ref<engine::AudioSource>& s) { return !s; });
    auto* source = gameObject()->AddComponent<engine::AudioSource>();
    source->clip = clip->audio;
    source->Play();
    engine::Destroy(source, clip->audio->length());
    oneShots_.push_back(source);
    played.Emit(name);
}

void AudioManager::PlayBackgroundMusic() {
    auto clip = std::find_if(audios.begin(), audios.end(),
                             [&](const Audio& a) { return a.name == backgroundMusicName; });
    engine::AudioSource* source = musicSource.Get();
    if (clip == audios.end() || !clip->audio || source == nullptr) return;
    source->clip = clip->audio;
    source->Play();
    engine::Log::Infof("[Audio] Music \"{}\" started ({:.1f} s, looping)", clip->name, clip->audio->length());
    played.Emit(clip->name);
}

void AudioManager::SetMusicVolume(float volume) {
    if (engine::AudioSource* source = musicSource.Get()) source->SetVolume(volume);
    // The stored value is held to 0 to 1, so 1.4 is saved as 1. It is stored even when there is no
    // music source.
    engine::Prefs::SetFloat(VolumePrefKey, std::clamp(volume, 0.0f, 1.0f));
    engine::Prefs::Save();
}

// Finished sources stay listed until the next PlayAudio, so the count skips empty references and
// sources about to be destroyed.
int AudioManager::oneShotCount() const {
    return static_cast<int>(
        std::count_if(oneShots_.begin(), oneShots_.end(),
                      [](const engine::Ref<engine::AudioSource>& s) { return s && !s->IsPendingDestroy(); }));
}

void MusicVolumeSliderInit::OnEnable() {
    if (initialised_) return;
    engine::Slider* target = slider ? slider.Get() : GetComponent<engine::Slider>();
    AudioManager* manager = AudioManager::instance;
    // Leaves initialised_ unset when something is not ready yet, so the next enable tries again.
    if (target == nullptr || manager == nullptr || !manager->musicSource) return;
    initialised_ = true;
    target->SetValueWithoutNotify(manager->musicSource->volume());
}

}  // namespace tessera
