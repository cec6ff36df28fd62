/*
 * Turns server packets about players into changes on their PlayerManager records, and ties the
 * removal of players and pets to leaving a world or losing the connection. The handlers read their
 * fields in wire order, then look up the player and check the values, and drop the message if a
 * check fails. Movement and animation are only started here: PlayerManager carries them on in its
 * Update and its frame clock. Costume changes also go to PetManager, after the player's record has
 * been updated.
 */
#include "players/PlayerHandlers.h"

#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/GameManager.h"
#include "net/Client.h"
#include "net/ConnectionHooks.h"
#include "players/AnimationSystem.h"
#include "players/MovementManager.h"
#include "players/NicknameText.h"
#include "players/PetManager.h"
#include "players/PlayerManager.h"
#include "players/PlayerServices.h"
#include "players/Players.h"
#include "world/WorldFlow.h"

namespace tessera {

namespace {

constexpr int kEffectCostume = 1, kEffectWalkRight = 2, kEffectWalkLeft = 3, kEffectDamage = 6;
constexpr int kStatusNoclip = 0;
constexpr int kWingsType = 7;

// Without a GameManager the effect is simply left out; the handler calling this carries on.
void Effect(int id, engine::Vector2 at) {
    if (GameManager* gm = GameManager::instance) gm->CreateEffect(id, at);
}

engine::Vector2 PositionOf(const PlayerManager& player) {
    const engine::Vector3 p = player.transform()->position();
    return {p.x, p.y};
}

}  // namespace

// Both axes must pass, and the limit itself is still accepted: (100000, 0) is sane, (100001, 0) is
// not.
bool Players::SanePosition(engine::Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) <= kMaxCoordinate &&
           std::fabs(v.y) <= kMaxCoordinate;
}

bool Players::SaneScale(engine::Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) <= kMaxScale &&
           std::fabs(v.y) <= kMaxScale;
}

void ClientHandle::SpawnPlayer(Packet& _packet) {
    const int id = _packet.ReadInt();
    std::string username = _packet.ReadString();
    const int accountLevel = _packet.ReadInt();
    std::string nationality = _packet.ReadString();
    const engine::Vector2 position = _packet.ReadVector2();
    const engine::Vector2 size = _packet.ReadVector2();
    const engine::Vector2 collisionSize = _packet.ReadVector2();
    const std::string costumes = _packet.ReadString();
    std::string bio = _packet.ReadString();
    const int level = _packet.ReadInt();
    auto costumeArray = ParseCostumeList(costumes);
    // One malformed costume element drops the whole spawn, as does an out-of-range vector below;
    // no partly filled player is created.
    if (!costumeArray) return;
    if (!Players::SanePosition(position) || !Players::SaneScale(size) || !Players::SaneScale(collisionSize))
        return;
    Players::SpawnPlayer(id, username, accountLevel, nationality, position, size, collisionSize,
                         *costumeArray, bio, level);
    // Item 0 with row -1 means no single slot changed, so the pet is chosen from the whole
    // costume.
    if (PetManager* pets = PetManager::instance) pets->RefreshPet(id, 0, -1);
}

void ClientHandle::PlayerPosition(Packet& _packet) {
    const int id = _packet.ReadInt();
    const engine::Vector2 position = _packet.ReadVector2();
    PlayerManager* player = Players::Find(id);
    if (player == nullptr || !Players::SanePosition(position)) return;
    // Only the target is stored. Clearing isArrived makes PlayerManager::Update ease the player
    // towards it over the next frames, and a newer packet just replaces the target.
    player->isArrived = false;
    player->destination = position;
}

void ClientHandle::PlayerSize(Packet& _packet) {
    const int id = _packet.ReadInt();
    const engine::Vector2 scale = _packet.ReadVector2();
    PlayerManager* player = Players::Find(id);
    if (player == nullptr || !Players::SaneScale(scale)) return;
    player->transform()->SetLocalScale({scale.x, scale.y, 0.0f});
}

void ClientHandle::DisconnectUser(Packet& _packet) {
    const int id = _packet.ReadInt();
    const bool silent = _packet.ReadBool();
    Players::Disconnect(id, silent);
}

void ClientHandle::SetHealth(Packet& _packet) {
    const int id = _packet.ReadInt();
    const int health = _packet.ReadInt();
    PlayerManager* player = Players::Find(id);
    if (player == nullptr) return;
    // Compared before the new value is stored: going from 100 to 80 shows the damage effect, while
    // 80 to 100 or an unchanged value does not.
    if (health < player->health) Effect(kEffectDamage, PositionOf(*player));
    player->health = health;
}

void ClientHandle::SetStatus(Packet& _packet) {
    const int id = _packet.ReadInt();
    const int kind = _packet.ReadInt();
    const bool value = _packet.ReadBool();
    // Noclip is applied to the local player alone; other ids and other status kinds are ignored
    // once read.
    if (kind != kStatusNoclip || id != Client::myId.load()) return;
    PlayerManager* player = Players::Find(id);
    if (player == nullptr) return;
    auto* movement = player->GetComponent<MovementManager>();
    if (movement == nullptr) return;
    movement->isNoclip = value;
    // A static body is not moved by gravity or forces, which suits noclip; switching it off makes
    // the body dynamic again.
    if (auto* body = player->GetComponent<engine::Rigidbody2D>())
        body->SetBodyType(value ? engine::RigidbodyType2D::Static : engine::RigidbodyType2D::Dynamic);
}

void ClientHandle::ChangeAnimation(Packet& _packet) {
    const int id = _packet.ReadInt();
    const int animation = _packet.ReadInt();
    PlayerManager* player = Players::Find(id);
    if (player == nullptr || animation < 0 || animation >= AnimationId::count) return;
    if (animation == 1) {
        const engine::Vector3 p = player->transform()->position();
        const float sx = player->transform()->localScale().x;
        // The effect appears a third of the x scale behind the player: at x = 10, a scale of 1
        // puts it near 9.67 and a scale of -1 near 10.33.
        Effect(sx == 1.0f ? kEffectWalkRight : kEffectWalkLeft, {p.x - sx / 3.0f, p.y});
    }
    player->ChangeAnimation(animation);
}

void ClientHandle::EditCostumeData(Packet& _packet) {
    const int id = _packet.ReadInt();
    const int itemID = _packet.ReadInt();
    const int slot = _packet.ReadInt();
    PlayerManager* player = Players::Find(id);
    GameManager* gm = GameManager::instance;
    // The slot indexes clothes and the item id indexes items further down, so both are checked
    // before anything is changed or shown.
    if (player == nullptr || slot < 0 || slot >= PlayerManager::kCostumeSlots) return;
    if (gm == nullptr || !gm->HasItem(itemID)) return;
    Effect(kEffectCostume, PositionOf(*player));
    // Every player's record follows what it wears, so worn-item effects of
    // remote players change with their costume too.
    player->clothes[static_cast<size_t>(slot)] = itemID;
    player->ApplyCostume(itemID, slot);
    PetManager* pets = PetManager::instance;
    // A change of an item of this type leaves the current pet alone. For other items RefreshPet
    // reads clothes, which is why the record was written first.
    if (pets != nullptr && gm->items[static_cast<size_t>(itemID)].typeID != kWingsType)
        pets->RefreshPet(id, itemID, slot);
}

void ClientHandle::CleanupOrphanedPlayers() {
    Players::CleanupOrphanedPlayers();
}

// The three connections are kept as members so that OnDestroy can disconnect them; after that
// these callbacks no longer run for this component.
void PlayerHooks::Awake() {
    leave_ = WorldFlow::OnLeave(WorldFlow::LeaveStep::Players, [] { Players::DestroyAll(); });
    pets_ = WorldFlow::OnLeave(WorldFlow::LeaveStep::Pets, [] {
        if (PetManager* pets = PetManager::instance) pets->ClearAll();
    });
    // Pets are not cleared in this step: PetFollower::Update destroys a pet as soon as its player
    // can no longer be found.
    cleanup_ = ConnectionHooks::Cleanup(ConnectionHooks::CleanupStep::DestroyPlayers).Connect([] {
        Players::DestroyAll();
    });
}

void PlayerHooks::OnDestroy() {
    leave_.Disconnect();
    pets_.Disconnect();
    cleanup_.Disconnect();
}

}  // namespace tessera
