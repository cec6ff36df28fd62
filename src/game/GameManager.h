#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DenseSet.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/Item.h"
#include "protocol/Packet.h"

namespace engine {
struct PhysicsMaterial2D;
}

namespace tessera {

class DropShadow;
class PlayerManager;

// What GameManager::CreateEffect asks of the layer that builds effect objects.
// That layer installs its player; until then effects are silently skipped.
class EffectPlayer {
public:
    virtual ~EffectPlayer() = default;
    virtual void Play(int effectID, engine::Vector2 position) {}

    static EffectPlayer& Current();
    // Null restores the silent default. Returns the player it replaces.
    static std::unique_ptr<EffectPlayer> Install(std::unique_ptr<EffectPlayer> player);
};

// Owns the item catalog and the sliced item atlas for the whole process.
// Catalog and atlas can arrive in either order: an item appended before the
// atlas is sliced gets its sprite when slicing finishes, and code that shows
// atlas sprites (world tiles) listens to `atlasSliced` to re-skin itself.
class GameManager : public engine::Component {
public:
    static inline GameManager* instance = nullptr;

    static constexpr int kCellSize = 32;

    std::vector<Item> items;
    std::string textureURL;
    std::shared_ptr<engine::Texture> itemsTexture;
    std::vector<std::shared_ptr<engine::Sprite>> blockSprites;
    // Crack stages, lightest first; supplied by the scene.
    std::vector<std::shared_ptr<engine::Sprite>> breakingAnimationSprites;
    // The logged-in user name.
    std::string username;
    // Every live drop shadow, as handles; the shadows add and remove themselves.
    engine::DenseSet<DropShadow> dropShadows;
    // Every spawned player of the current world under its server id, the
    // local player included (under Client::myId). Only the players subsystem
    // adds and removes entries.
    static inline std::map<int, engine::Ref<PlayerManager>> players;
    // The local player's body material (scene data).
    std::shared_ptr<engine::PhysicsMaterial2D> physicsMaterial2D;
    // The parent of nearly every effect object; set by the scene.
    engine::Ref<engine::GameObject> effects;

    void Awake() override;
    void OnDestroy() override;

    bool HasItem(int id) const { return id >= 0 && static_cast<size_t>(id) < items.size(); }
    std::optional<std::string> GetItemNameByID(int id) const;
    std::shared_ptr<engine::Sprite> GetItemSpriteByID(int id) const;
    // Sprite number `index` of the atlas, or null when it is not sliced.
    std::shared_ptr<engine::Sprite> BlockSprite(int index) const;

    // Appends one record (by field name) at the end of the catalog.
    Item& AppendItem(Item item);

    void InitializeTexturesFromWeb();
    engine::Routine PlaceItemsFromWeb(std::string _mediaUrl);
    void InitializeTextures(const std::shared_ptr<engine::Texture>& bTexture);

    // Emitted after every slicing of the atlas.
    engine::Signal<> atlasSliced;

    // Plays the visual effect `effectID` at a world point through the
    // installed EffectPlayer.
    void CreateEffect(int effectID, engine::Vector2 position);

private:
    // The welcome's atlas address, heard by the instance only.
    engine::Connection textureAddress_;
};

namespace ClientHandle {
// sendItemData: int count, then count times an int length and that many bytes of UTF-8 JSON.
void GetItemData(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
