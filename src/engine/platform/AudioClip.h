#pragma once

#include <memory>
#include <string>

namespace engine {

// A decoded sound. On the silent backend only its length is kept.
class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // A WAV file; null when it cannot be read.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path);

    std::string name;
    // Seconds.
    float length() const { return length_; }
    void* chunk() const { return chunk_; }

private:
    AudioClip() = default;
    float length_ = 0;
    void* chunk_ = nullptr;  // Mix_Chunk*, when the mixer is open
};

}  // namespace engine
