#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/Item.h"
#include "protocol/Packet.h"

namespace tessera {

class DropShadow;

// Owns the item catalog and the sliced item atlas for the whole process.
// Catalog and atlas can arrive in either order: an item appended before the
// atlas is sliced gets its sprite when slicing finishes, and code that shows
// atlas sprites (world tiles) registers an atlas listener to re-skin itself.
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
    // Every live drop shadow; the shadows add and remove themselves.
    std::vector<DropShadow*> dropShadows;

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

    // Called after every slicing; returns an id for RemoveAtlasListener.
    int AddAtlasListener(std::function<void()> listener);
    void RemoveAtlasListener(int id);

    // Plays the visual effect `effectID` at a world point. Until the effects
    // subsystem installs its player, effects are silently skipped.
    void CreateEffect(int effectID, engine::Vector2 position);
    static inline std::function<void(int, engine::Vector2)> effectPlayer;

    // Registers the catalog handler and the welcome's atlas address. Idempotent.
    static void RegisterHandlers();

private:
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> atlasListeners_;
    int nextListenerId_ = 1;
};

namespace ClientHandle {
// sendItemData: int count, then count times an int length and that many bytes of UTF-8 JSON.
void GetItemData(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
