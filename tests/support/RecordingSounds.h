#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/TempDir.h"

namespace tessera::test {

// A real AudioManager whose named clips are short silent files; every clip it
// starts is appended to `sounds`. Lives in the current scene until the scene ends.
class RecordingSounds {
public:
    explicit RecordingSounds(std::vector<std::string>& sounds, std::initializer_list<const char*> names = {
                                                                   "clk", "Punch", "Break", "DropTake"}) {
        dir_.Write("clip.wav", WavBytes(8000, 0.2));
        engine::GameObject* go = engine::GameObject::Create("AudioManager");
        go->SetActive(false);
        manager = go->AddComponent<AudioManager>();
        for (const char* name : names)
            manager->audios.push_back({name, engine::AudioClip::LoadWav(dir_ / "clip.wav")});
        go->SetActive(true);
        played_ = manager->played.Connect([&sounds](const std::string& name) { sounds.push_back(name); });
    }

    AudioManager* manager = nullptr;

private:
    TempDir dir_;
    engine::Connection played_;
};

}  // namespace tessera::test
