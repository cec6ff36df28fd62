/*
 * Keeps a process-wide table of named sprite lists, filled by hand, from a manifest or lazily
 * through a loader on the first Find. Failed names are remembered, and a shared version counter
 * moves on when the table or loader changes, which lets text layouts notice that inline sprite
 * sizes may differ.
 */
#include "engine/ui/SpriteSet.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

std::map<std::string, std::vector<std::shared_ptr<Sprite>>>& Sets() {
    // Never destroyed, so no texture is released after the render devices at exit.
    static auto* sets = new std::map<std::string, std::vector<std::shared_ptr<Sprite>>>();
    return *sets;
}

SpriteSet::Loader& CurrentLoader() {
    static SpriteSet::Loader loader;
    return loader;
}

// Names the loader had nothing for, so a missing set costs one lookup, not one per frame.
std::set<std::string>& Misses() {
    static std::set<std::string> misses;
    return misses;
}

uint64_t g_version = 1;

}  // namespace

uint64_t SpriteSet::version() {
    return g_version;
}

// Sets already loaded stay in the table; only names that failed before are asked for again.
void SpriteSet::SetLoader(Loader loader) {
    CurrentLoader() = std::move(loader);
    Misses().clear();
    ++g_version;
}

void SpriteSet::Register(const std::string& name, std::vector<std::shared_ptr<Sprite>> sprites) {
    Sets()[name] = std::move(sprites);
    ++g_version;
}

// The pointer refers into the map: adding other names leaves it valid, Clear does not, and
// Register on the same name replaces the list behind it.
const std::vector<std::shared_ptr<Sprite>>* SpriteSet::Find(const std::string& name) {
    auto it = Sets().find(name);
    if (it != Sets().end()) return &it->second;
    if (!CurrentLoader() || Misses().count(name)) return nullptr;
    std::vector<std::shared_ptr<Sprite>> sprites = CurrentLoader()(name);
    if (sprites.empty()) {
        Misses().insert(name);
        return nullptr;
    }
    // A lazy load counts as a change too, so layouts cached earlier are redone.
    ++g_version;
    return &Sets().emplace(name, std::move(sprites)).first->second;
}

std::shared_ptr<Sprite> SpriteSet::Get(const std::string& name, int index) {
    const auto* set = Find(name);
    if (!set || index < 0 || index >= static_cast<int>(set->size())) return nullptr;
    return (*set)[index];
}

void SpriteSet::Clear() {
    Sets().clear();
    Misses().clear();
    ++g_version;
}

int SpriteSet::LoadFromManifest(const nlohmann::json& manifest,
                                const std::function<std::shared_ptr<Sprite>(const std::string&)>& load) {
    if (!manifest.is_object()) return 0;
    auto it = manifest.find("spriteSets");
    if (it == manifest.end() || !it->is_object()) return 0;
    int count = 0;
    for (auto set = it->begin(); set != it->end(); ++set) {
        if (!set->is_array()) continue;
        std::vector<std::shared_ptr<Sprite>> sprites;
        // A path that is not a string still takes a slot as null, so later sprites keep the index
        // that texts use.
        for (const auto& path : *set)
            sprites.push_back(path.is_string() && load ? load(path.get<std::string>()) : nullptr);
        Register(set.key(), std::move(sprites));
        ++count;
    }
    return count;
}

}  // namespace engine
