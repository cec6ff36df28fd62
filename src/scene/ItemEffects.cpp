/*
 * Supplies particle effects for particular worn items from a table of looks, turning each row into
 * an ItemEffect. A row gives the item, offset, drawing order and a JSON description of the
 * particles; the ItemEffect carries a function that builds a new particle object under whichever
 * parent it is given. No particles exist until that function is called. BuildItemEffects hands the
 * finished list to an ItemEffectDatabase component.
 */
#include "scene/ItemEffects.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "engine/render/ParticleSystem.h"

namespace tessera::scene {

namespace {

// Holds plain values and a pointer to a string literal, which lets the table be constexpr; a new
// effect needs just another row.
struct EffectLook {
    int itemID;
    engine::Vector3 offset;
    int sortingOrder;
    // A particle description in the form ParticleSystem::Configure reads.
    const char* particles;
};

// Drawn just behind the auras of the effect systems (1998 and up), so a
// player wearing both sees the aura on top.
constexpr EffectLook kLooks[] = {
    {401,
     {-0.15f, 0.05f, 0.0f},
     1990,  // Fairy Wings: turquoise dust
     R"({"sprite":"Images/Textures/sparkle","material":"Particles/Additive","emissionRate":9,
         "maxParticles":40,"lifetime":[0.7,1.3],"startSpeed":[0.1,0.35],"startSize":[0.08,0.18],
         "shape":{"type":"box","size":[0.9,0.5],"angle":180},
         "colorOverLifetime":["#E0FFF8FF","#70E0D0C0","#40A0B000"],"sizeOverLifetime":[1.0,0.4]})"},
    {425,
     {0.0f, 0.55f, 0.0f},
     1990,  // Halo: a few golden glints above the head
     R"({"sprite":"Images/Textures/sparkle","material":"Particles/Additive","emissionRate":4,
         "maxParticles":16,"lifetime":[0.5,0.9],"startSpeed":[0.02,0.1],"startSize":[0.1,0.2],
         "shape":{"type":"box","size":[0.5,0.1],"angle":180},
         "colorOverLifetime":["#FFFBE0FF","#F0E070C0","#F0C03000"],"sizeOverLifetime":[1.0,0.2]})"},
    {469,
     {-0.15f, 0.0f, 0.0f},
     1990,  // Fire Wings: embers rising off the wings
     R"({"material":"Particles/Additive","emissionRate":12,"maxParticles":50,"lifetime":[0.4,0.9],
         "startSpeed":[0.4,0.9],"startSize":[0.06,0.14],"shape":{"type":"box","size":[0.9,0.4],"angle":30},
         "colorOverLifetime":["#FFE080FF","#F06020D0","#80202000"],
         "sizeOverLifetime":[1.0,0.3]})"},
    {637,
     {0.35f, -0.05f, 0.0f},
     1990,  // Star Staff: sparkles off the staff's tip
     R"({"sprite":"Images/Textures/sparkle","material":"Particles/Additive","emissionRate":7,
         "maxParticles":30,"lifetime":[0.4,0.8],"startSpeed":[0.2,0.5],"startSize":[0.08,0.16],
         "shape":{"type":"circle","radius":0.1,"angle":180},
         "colorOverLifetime":["#FFFFFFFF","#F0E060C0","#F0A03000"],"sizeOverLifetime":[1.0,0.3]})"},
    {653,
     {-0.15f, 0.05f, 0.0f},
     1990,  // Astral Dragon: starlight in the wings
     R"({"sprite":"Images/Textures/sparkle","material":"Particles/Additive","emissionRate":10,
         "maxParticles":45,"lifetime":[0.8,1.4],"startSpeed":[0.05,0.3],"startSize":[0.06,0.16],
         "shape":{"type":"box","size":[1.1,0.6],"angle":180},
         "colorOverLifetime":["#FFFFFFFF","#A0B0FFD0","#4050C000"],"sizeOverLifetime":[1.0,0.5]})"},
};

}  // namespace

std::vector<std::optional<ItemEffect>> ItemEffectList() {
    std::vector<std::optional<ItemEffect>> list;
    for (const EffectLook& look : kLooks) {
        ItemEffect effect;
        effect.itemID = look.itemID;
        effect.offset = look.offset;
        effect.sortingOrder = look.sortingOrder;
        // Taken from the ItemEffect's default, since the table has no layer of its own, and kept
        // as a string so the lambda can own its copy.
        const std::string layer = effect.sortingLayerName;
        // Captures copies of the row and the layer because the function outlives this loop; the
        // row's text pointer stays valid, as string literals last for the whole program. For item
        // 401 it creates "ItemEffect 401" with sorting order 1990.
        effect.effectTemplate = [look, layer](engine::Transform* parent) {
            auto* go = engine::GameObject::Create("ItemEffect " + std::to_string(look.itemID), parent);
            auto* particles = go->AddComponent<engine::ParticleSystem>();
            // The callback turns a sprite path from the description into a loaded sprite; the row
            // for 469 names no sprite.
            particles->Configure(look.particles,
                                 [](const std::string& path) { return engine::Resources::LoadSprite(path); });
            particles->SetSortingLayerName(layer);
            particles->sortingOrder = look.sortingOrder;
            return go;
        };
        list.emplace_back(std::move(effect));
    }
    return list;
}

void BuildItemEffects() {
    // A second call leaves the existing database in place.
    if (ItemEffectDatabase::instance != nullptr) return;
    engine::GameObject::Create("ItemEffectDatabase")->AddComponent<ItemEffectDatabase>(ItemEffectList());
}

}  // namespace tessera::scene
