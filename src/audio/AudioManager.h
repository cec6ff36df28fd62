#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/platform/AudioClip.h"
#include "engine/platform/AudioSource.h"
#include "engine/ui/Slider.h"

namespace tessera {

// One named clip.
struct Audio {
    std::string name;
    std::shared_ptr<engine::AudioClip> audio;
};

// The game's sound: named clips played once each on a source of their own,
// and one looping music source whose volume is a stored setting. The first
// manager takes `instance`; callers check it for null. Main thread only.
class AudioManager : public engine::Component {
public:
    static inline AudioManager* instance = nullptr;

    static constexpr const char* VolumePrefKey = "MusicVolume";
    static constexpr float kDefaultVolume = 0.5f;

    // Looked up by name, first match wins (scene data).
    std::vector<Audio> audios;
    std::string backgroundMusicName = "Music";
    // Created in Awake when the scene assigned none.
    engine::Ref<engine::AudioSource> musicSource;
    // The on-screen movement and punch buttons: held all the time while
    // playing, a click on each press would drown every other sound.
    std::vector<std::string> excludedButtonNames = {"Left Button", "Right Button", "Jump Button",
                                                    "Punch Button"};

    // Every clip that started, by name (after its source began to play).
    engine::Signal<const std::string&> played;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Plays the first clip named `name` once on a new source that is
    // destroyed when the clip has had its length; an unknown name plays nothing.
    void PlayAudio(const std::string& name);
    void PlayBackgroundMusic();
    // Sets the music's volume and stores it at once.
    void SetMusicVolume(float volume);

    // The sources playing one-shot clips right now.
    int oneShotCount() const;

private:
    std::vector<engine::Ref<engine::AudioSource>> oneShots_;
};

// Sets its slider to the music's volume the first time it becomes active, so
// the settings page shows the stored value without storing it again.
class MusicVolumeSliderInit : public engine::Component {
public:
    engine::Ref<engine::Slider> slider;  // this object's slider when unset

    void OnEnable() override;

private:
    bool initialised_ = false;
};

}  // namespace tessera
