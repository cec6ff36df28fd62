#include "engine/ui/SpriteSet.h"

#include <map>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

std::map<std::string, std::vector<std::shared_ptr<Sprite>>>& Sets() {
    static std::map<std::string, std::vector<std::shared_ptr<Sprite>>> sets;
    return sets;
}

}  // namespace

void SpriteSet::Register(const std::string& name, std::vector<std::shared_ptr<Sprite>> sprites) {
    Sets()[name] = std::move(sprites);
}

const std::vector<std::shared_ptr<Sprite>>* SpriteSet::Find(const std::string& name) {
    auto it = Sets().find(name);
    return it == Sets().end() ? nullptr : &it->second;
}

std::shared_ptr<Sprite> SpriteSet::Get(const std::string& name, int index) {
    const auto* set = Find(name);
    if (!set || index < 0 || index >= static_cast<int>(set->size())) return nullptr;
    return (*set)[index];
}

void SpriteSet::Clear() {
    Sets().clear();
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
        for (const auto& path : *set)
            sprites.push_back(path.is_string() && load ? load(path.get<std::string>()) : nullptr);
        Register(set.key(), std::move(sprites));
        ++count;
    }
    return count;
}

}  // namespace engine
