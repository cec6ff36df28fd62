/*
 * Keeps one tracked pet object per player id and rebuilds it when a costume changes. RefreshPet
 * drops the old pet, picks a worn item that petConfigs knows and hands it to SpawnPet, which
 * assembles the object from a sprite renderer and the components of PetParts. From then on
 * PetFollower moves the pet by itself. activePets holds references for later removal, checked with
 * Get before use because a pet also destroys itself once its player is gone.
 */
#include "players/PetManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameManager.h"
#include "players/PetParts.h"
#include "players/PlayerManager.h"
#include "players/Players.h"

namespace tessera {

PetManager::PetConfig::PetConfig(float follow, float bob, float amount, float size, std::vector<int> frames,
                                 float delay, bool glow, engine::Color color)
    : followSpeed(follow),
      bobSpeed(bob),
      bobAmount(amount),
      scale(size),
      animFrames(std::move(frames)),
      frameDelay(delay),
      hasGlow(glow),
      glowColor(color) {
    // An all-zero colour counts as not given and becomes a warm yellow; an opaque black keeps its
    // alpha of 1 and stays as passed.
    if (glowColor.r == 0 && glowColor.g == 0 && glowColor.b == 0 && glowColor.a == 0)
        glowColor = engine::Color(1.0f, 0.9f, 0.4f, 1.0f);
}

const std::map<int, PetManager::PetConfig>& PetManager::petConfigs() {
    static const std::map<int, PetConfig> configs{
        {535, PetConfig(5, 1.5f, 0.05f, 2.5f, {547, 548}, 0.4f, true, engine::Color(1, 0.75f, 0.1f, 1))},
        {540, PetConfig(5, 1.5f, 0.05f, 1.0f, {553, 554}, 0.3f, false, engine::Color(1, 0.9f, 0.4f, 1))},
    };
    return configs;
}

void PetManager::Awake() {
    if (instance == nullptr) instance = this;
}

void PetManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PetManager::RemovePet(int playerID) {
    auto it = activePets.find(playerID);
    if (it == activePets.end()) return;
    if (engine::GameObject* go = it->second.Get()) engine::Destroy(go);
    activePets.erase(it);
}

void PetManager::ClearAll() {
    for (auto& [id, pet] : activePets) {
        if (engine::GameObject* go = pet.Get()) engine::Destroy(go);
    }
    activePets.clear();
}

// The old pet goes first, even when the player is unknown. A fresh spawn passes item 0 and row -1:
// 0 is no pet and -1 matches no slot, so the slots are scanned from 0 and the first pet found
// wins.
void PetManager::RefreshPet(int playerID, int costumeID, int costumeRowID) {
    RemovePet(playerID);
    PlayerManager* player = Players::Find(playerID);
    if (player == nullptr) return;
    if (IsPet(costumeID)) {
        SpawnPet(playerID, costumeID);
        return;
    }
    // The changed slot may still hold the item just taken off.
    for (int slot = 0; slot < PlayerManager::kCostumeSlots; ++slot) {
        if (slot == costumeRowID) continue;
        const int itemID = player->clothes[static_cast<size_t>(slot)];
        if (IsPet(itemID)) {
            SpawnPet(playerID, itemID);
            return;
        }
    }
}

void PetManager::SpawnPet(int playerID, int itemID) {
    auto config = petConfigs().find(itemID);
    PlayerManager* player = Players::Find(playerID);
    if (config == petConfigs().end() || player == nullptr) return;
    const PetConfig& c = config->second;
    engine::GameObject* pet = engine::GameObject::Create("Pet_" + std::to_string(playerID));
    auto* sr = pet->AddComponent<engine::SpriteRenderer>();
    GameManager* gm = GameManager::instance;
    if (gm != nullptr && gm->HasItem(itemID)) sr->SetSprite(gm->items[static_cast<size_t>(itemID)].texture);
    // Set before the glow is added, since the glow takes this order minus one: a player at 5 gives
    // a pet at 15 and a glow at 14.
    sr->sortingOrder = player->sortingOrder() + 10;
    pet->transform()->SetLocalScale({c.scale, c.scale, 1.0f});
    if (!c.animFrames.empty()) {
        auto* animator = pet->AddComponent<PetAnimator>();
        animator->itemID = itemID;
        animator->customFrames = c.animFrames;
        animator->frameDelay = c.frameDelay;
    }
    if (c.hasGlow) pet->AddComponent<PetGlowEffect>()->Init(c.glowColor);
    pet->AddComponent<PetFollower>()->Init(playerID, c);
    // Overwrites the entry without destroying what it held, so an earlier pet has to be removed
    // first, as RefreshPet does.
    activePets[playerID] = pet;
}

}  // namespace tessera
