#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/Sprite.h"

namespace engine {

// Named sheets of icons that rich texts refer to by index (<sprite=N>). The
// set "default" holds the game's icons; its sprite 0 is the premium coin.
class SpriteSet {
public:
    static void Register(const std::string& name, std::vector<std::shared_ptr<Sprite>> sprites);
    // Null when no such set exists; entries may be null for sprites that did not load.
    static const std::vector<std::shared_ptr<Sprite>>* Find(const std::string& name);
    static std::shared_ptr<Sprite> Get(const std::string& name, int index);
    static void Clear();
    // Changes whenever a set may have changed.
    static uint64_t version();

    // Where sets not registered by hand come from (the resource pack's sprite
    // sets); asked once per name, and again after a new loader is set.
    using Loader = std::function<std::vector<std::shared_ptr<Sprite>>(const std::string& name)>;
    static void SetLoader(Loader loader);

    // Registers every set of a resource manifest's "spriteSets" object
    // ({"default": ["Images/UI/coin", ...]}), loading each path with `load`.
    // Returns how many sets were registered; malformed entries are skipped.
    static int LoadFromManifest(const nlohmann::json& manifest,
                                const std::function<std::shared_ptr<Sprite>(const std::string&)>& load);
};

}  // namespace engine
