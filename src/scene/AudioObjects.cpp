/*
 * Creates the object that holds the game's sounds, loads its clips and ties the music slider to
 * it.
 */
#include <string>

#include "audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "scene/Screens.h"

namespace tessera::scene {

void BuildAudio(UIController& ui) {
    if (AudioManager::instance != nullptr) return;
    engine::GameObject* go = engine::GameObject::Create("AudioManager");
    // Inactive while it is filled, so the component wakes with its clips in place.
    go->SetActive(false);
    auto* audio = go->AddComponent<AudioManager>();
    for (const char* name : {"clk", "Punch", "Break", "DropTake", "Music"}) {
        // A name whose clip does not load is left out of the list.
        if (auto clip = engine::Resources::Load<engine::AudioClip>(std::string("Sounds/") + name))
            audio->audios.push_back({name, clip});
    }
    go->SetActive(true);

    if (engine::Slider* slider = ui.musicVolumeSlider.Get()) {
        // The manager is looked up on each change, so moving the slider without one does nothing.
        slider->onValueChanged.AddListener([](float v) {
            if (AudioManager* manager = AudioManager::instance) manager->SetMusicVolume(v);
        });
        slider->gameObject()->AddComponent<MusicVolumeSliderInit>()->slider = slider;
    }
}

}  // namespace tessera::scene
