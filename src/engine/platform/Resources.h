#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/AudioClip.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

class GameObject;
class Transform;

// Loads packaged resources by path without extension ("Images/Backgrounds/forest_far"), relative to
// the assets root. The pack's manifest (resources.json: sheets of packed sprites, sounds, data
// files, sprite sets) is consulted first, then loose files <root>/<path>.png|.wav|.json.
// A missing resource is null: many are missing by design, so misses are counted, not logged.
// Loaded resources are cached while someone holds them. Main thread only.
class Resources {
public:
    // Sets the assets root and forgets the cache and the manifest (read again on first use).
    static void SetRoot(std::string root);
    static const std::string& root();

    template <typename T>
    static std::shared_ptr<T> Load(const std::string& path);

    static std::shared_ptr<Sprite> LoadSprite(const std::string& path);
    static std::shared_ptr<Texture> LoadTexture(const std::string& path);
    static std::shared_ptr<AudioClip> LoadAudioClip(const std::string& path);
    // The text of a data file (JSON); empty when missing.
    static std::optional<std::string> LoadText(const std::string& path);
    // A named, ordered list of sprites (the rich-text sprite set is "default"); missing entries are null.
    static std::vector<std::shared_ptr<Sprite>> LoadSpriteSet(const std::string& name);

    // Object templates loaded by path ("Particles/WingsParticles") are built by registered builders;
    // each call makes a fresh object tree under `parent`, or returns null for an unknown path. A
    // "Particles/..." path with no builder but a data file builds a ParticleSystem configured from it.
    using Builder = std::function<GameObject*(Transform* parent)>;
    static void RegisterTemplate(const std::string& path, Builder builder);
    static bool HasTemplate(const std::string& path);
    static GameObject* Instantiate(const std::string& path, Transform* parent = nullptr);

    // Lookups that found nothing, and the distinct paths they asked for.
    static size_t missCount();
    static std::vector<std::string> missedPaths();
    // One log line summing up the misses (the app writes it at exit).
    static void LogMissSummary();
};

template <>
inline std::shared_ptr<Sprite> Resources::Load<Sprite>(const std::string& path) {
    return LoadSprite(path);
}
template <>
inline std::shared_ptr<Texture> Resources::Load<Texture>(const std::string& path) {
    return LoadTexture(path);
}
template <>
inline std::shared_ptr<AudioClip> Resources::Load<AudioClip>(const std::string& path) {
    return LoadAudioClip(path);
}

}  // namespace engine
