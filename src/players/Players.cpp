/*
 * Builds, looks up and tears down player objects, keeping the scene, GameManager::players and
 * LocalPlayer in step. SpawnPlayer copies the installed template, sets it up while inactive,
 * registers it and only then activates it. Disconnect removes one player and DestroyAll removes
 * them all; each finishes with CleanupOrphanedPlayers, which destroys player objects the table
 * does not point to. The table decides who counts as present: Find and Local read nothing else.
 */
#include "players/Players.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/LocalPlayer.h"
#include "net/Client.h"
#include "players/AnimationSystem.h"
#include "players/FallDebugger.h"
#include "players/MovementManager.h"
#include "players/PetManager.h"
#include "players/PlayerManager.h"
#include "players/PlayerServices.h"
#include "players/PlayerTemplates.h"
#include "players/WingsParticleHandler.h"
#include "ui/UIController.h"
#include "world/CameraManager.h"
#include "world/DropShadow.h"

namespace tessera::Players {

namespace {

engine::Transform* CanvasOf(const engine::Ref<engine::GameObject>& canvas) {
    engine::GameObject* go = canvas.Get();
    return go ? go->transform() : nullptr;
}

void RemoveShadows(engine::GameObject* player) {
    for (DropShadow* shadow : player->GetComponentsInChildren<DropShadow>(true))
        shadow->Remove();
}

}  // namespace

// The bands stop below the local player's order (a band's highest layer is
// +7 and its pet +10, the local player's lowest layer -1); past the last one
// they start again from the bottom.
int RemoteSortingOrder(int before) {
    constexpr int kBand = 20;
    constexpr int kBands = (PlayerManager::kLocalSortingOrder - kBand) / kBand;
    // (1000 - 20) / 20 gives 49 bands: before 0 gets order 20, before 48 gets 980, and before 49
    // wraps to 20 again. Even 980 + 10 stays under the local player's lowest layer at 999.
    return before % kBands * kBand + kBand;
}

PlayerManager* Find(int id) {
    auto it = GameManager::players.find(id);
    return it == GameManager::players.end() ? nullptr : it->second.Get();
}

PlayerManager* Local() {
    return Find(Client::myId.load());
}

PlayerManager* SpawnPlayer(int _id, const std::string& _username, int _accountLevel,
                           const std::string& _nationality, engine::Vector2 _position, engine::Vector2 _size,
                           engine::Vector2 _collisionSize, const std::vector<int>& _costumeDataArray,
                           const std::string& _bio, int _level) {
    if (GameManager::players.contains(_id)) return nullptr;
    engine::GameObject* go = PlayerTemplates::Current().CreatePlayer();
    if (go == nullptr) return nullptr;
    auto* player = go->GetComponent<PlayerManager>();
    if (player == nullptr) {
        engine::Destroy(go);
        return nullptr;
    }
    go->transform()->SetPosition({_position.x, _position.y, 0.0f});
    go->transform()->SetLocalScale({_size.x, _size.y, 0.0f});
    player->id = _id;
    player->animationSystem = go->GetComponent<AnimationSystem>();
    const bool mine = _id == Client::myId.load();
    UIController* ui = UIController::instance;
    PlayerTemplates& templates = PlayerTemplates::Current();
    player->nationality = _nationality;
    player->accountLevel = _accountLevel;
    player->ChangeAnimation(AnimationId::idle);
    if (mine) {
        auto* body = go->AddComponent<engine::Rigidbody2D>();
        body->SetAngularDrag(0.0f);
        body->SetDrag(0.0f);
        body->SetFreezeRotation(true);
        body->SetCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
        if (GameManager* gm = GameManager::instance) body->SetSharedMaterial(gm->physicsMaterial2D);
        auto* box = go->AddComponent<engine::BoxCollider2D>();
        box->SetSize(_collisionSize);
        box->SetOffset({0.0f, -0.04f});
        auto* movement = go->AddComponent<MovementManager>();
        movement->checkIsGroundedLength = 0.1f;
        go->AddComponent<FallDebugger>();
        go->AddComponent<WingsParticleHandler>()->playerRoot = go;
        // Labels hang under a canvas, not under the player, which is why Disconnect, DestroyAll
        // and CleanupOrphanedPlayers destroy them separately. The parent is null when there is no
        // interface or canvas.
        player->nicknameObject = templates.CreateNickname(ui ? CanvasOf(ui->nicknameCanvas) : nullptr);
        player->SetSortingOrder(PlayerManager::kLocalSortingOrder);
        LocalPlayer::Set(go);
    } else {
        player->nicknameObject = templates.CreateNickname(ui ? CanvasOf(ui->worldCanvas) : nullptr);
        // The size is read before this player is added, so it counts those already there: with
        // three in the table the order is 3 × 20 + 20 = 80.
        player->SetSortingOrder(RemoteSortingOrder(static_cast<int>(GameManager::players.size())));
    }
    player->bio = _bio;
    player->level = _level;
    player->username = _username;
    GameManager::players[_id] = player;
    GameManager* gm = GameManager::instance;
    for (int itemID : _costumeDataArray) {
        // HasItem must come first because the id then indexes items directly; an unknown id is
        // skipped and the rest still apply.
        if (gm == nullptr || !gm->HasItem(itemID)) continue;
        const int type = gm->items[static_cast<size_t>(itemID)].typeID;
        // Types 3 to 10 map to slots 0 to 7, so type 7 lands in slot 4; other types have no slot.
        // If two items share a type, the later one stays in clothes.
        if (type <= 2 || type - 3 >= PlayerManager::kCostumeSlots) continue;
        player->ApplyCostume(itemID, type - 3);
        player->clothes[static_cast<size_t>(type - 3)] = itemID;
    }
    // Activation comes after registration and costumes because WingsParticleHandler::Start finds
    // the player through Local and reads clothes[4]; Awake likewise needs the id set above.
    go->SetActive(true);
    if (mine) {
        if (CameraManager* camera = CameraManager::instance) camera->SetFollowObject(go);
    }
    UpdatePlayerCount();
    return player;
}

std::string LeftLine(const std::string& username, int remaining) {
    const char* ending = remaining == 1 ? "</color> player is here." : "</color> players are here.";
    return "<color=#FFD293>" + username + "</color> has left, <color=#B4FF7B>" + std::to_string(remaining) +
           ending;
}

bool Disconnect(int id, bool silent) {
    auto it = GameManager::players.find(id);
    if (it == GameManager::players.end()) return false;
    PlayerManager* player = it->second.Get();
    const int before = static_cast<int>(GameManager::players.size());
    PlayerServices& services = PlayerServices::Current();
    // The entry is still in the table here, so one is subtracted: with four players listed, the
    // line reports 3.
    if (!silent && player != nullptr) services.AppendChatLine(LeftLine(player->username, before - 1));
    services.RemoveChatBubble(id);
    if (player != nullptr) {
        player->StopFrameClock();
        if (engine::GameObject* label = player->nicknameObject.Get()) engine::Destroy(label);
        RemoveShadows(player->gameObject());
    }
    if (PetManager* pets = PetManager::instance) pets->RemovePet(id);
    // Erased before the recount and the orphan sweep, which both read the table; the iterator is
    // invalid from here on.
    GameManager::players.erase(it);
    if (player != nullptr) {
        // SpawnPlayer does not set isMine itself, so the id comparison also identifies the local
        // player.
        if (player->isMine || id == Client::myId.load()) LocalPlayer::Clear();
        engine::Destroy(player->gameObject());
    }
    UpdatePlayerCount();
    CleanupOrphanedPlayers();
    return true;
}

void DestroyAll() {
    // Clocks first: none may post a frame for a player being torn down.
    for (auto& [id, ref] : GameManager::players) {
        if (PlayerManager* player = ref.Get()) player->StopFrameClock();
    }
    for (auto& [id, ref] : GameManager::players) {
        PlayerManager* player = ref.Get();
        if (player == nullptr) continue;
        if (engine::GameObject* label = player->nicknameObject.Get()) engine::Destroy(label);
        RemoveShadows(player->gameObject());
        engine::Destroy(player->gameObject());
    }
    GameManager::players.clear();
    LocalPlayer::Clear();
    CleanupOrphanedPlayers();
}

void CleanupOrphanedPlayers() {
    engine::Scene* scene = engine::Scene::Current();
    if (scene == nullptr) return;
    std::vector<PlayerManager*> orphans;
    for (PlayerManager* player : engine::FindObjectsOfType<PlayerManager>(true)) {
        // Disconnect and DestroyAll drop their table entries before calling this, so the players
        // they have just destroyed would otherwise look like orphans and be destroyed twice.
        if (player->IsPendingDestroy()) continue;
        auto it = GameManager::players.find(player->id);
        // An object is also an orphan when the table holds a different one under its id, so a
        // duplicate goes while the registered player stays.
        if (it == GameManager::players.end() || it->second.Get() != player) orphans.push_back(player);
    }
    for (PlayerManager* player : orphans) {
        player->StopFrameClock();
        if (engine::GameObject* label = player->nicknameObject.Get()) engine::Destroy(label);
        engine::Destroy(player->gameObject());
    }
}

void UpdatePlayerCount() {
    UIController* ui = UIController::instance;
    if (ui == nullptr || !ui->claimButton) return;
    engine::Transform* bar = ui->claimButton->transform()->parent();
    // The label is found by object name among the claim button's siblings, so renaming it in the
    // scene would stop the updates without an error.
    engine::Transform* count = bar ? bar->Find("Player Count") : nullptr;
    engine::Text* label = count ? count->gameObject()->GetComponent<engine::Text>() : nullptr;
    if (label != nullptr) label->SetText(std::to_string(GameManager::players.size()) + " <sprite=0>");
}

}  // namespace tessera::Players
