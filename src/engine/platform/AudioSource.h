#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/platform/AudioClip.h"

namespace engine {

// Plays a clip once or in a loop. Any number of sources can be added at run time; each playing
// source holds one mixer channel.
class AudioSource : public Component {
public:
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume() const { return volume_; }
    void SetVolume(float volume);

    void Play();
    void Stop();
    // Plays `clip` once on its own, leaving this source's own clip alone.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Voice {
        int channel = -1;
        uint64_t serial = 0;
        double silentEnd = 0;  // silent backend: when it stops
        bool looping = false;
    };
    int StartVoice(const std::shared_ptr<AudioClip>& c, bool looping, float volume, Voice& voice);
    bool VoicePlaying(const Voice& voice) const;
    void StopVoice(Voice& voice);

    float volume_ = 1.0f;
    Voice main_;
    Voice oneShot_;
};

}  // namespace engine
