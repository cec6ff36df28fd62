#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/core/Vector2.h"
#include "world/DroppedItem.h"

namespace engine {
class GameObject;
class SpriteRenderer;
class EdgeCollider2D;
class PolygonCollider2D;
class CameraConfiner;
}  // namespace engine

namespace tessera {

// Orders tile positions for the sign table (row-major by y, then x).
struct PositionLess {
    bool operator()(engine::Vector2 a, engine::Vector2 b) const { return a.y != b.y ? a.y < b.y : a.x < b.x; }
};

// Owns the world shown on screen: both tile grids and their objects, the
// world's name, owner and claim price, the signs and the crack overlays.
// Tiles change only through EditBlockData.
class WorldManager : public engine::Component {
public:
    struct Block {
        // The cell's place is its index in the grid (and its object's position).
        int id = 0;
        float health = 0.0f;
        engine::Ref<engine::GameObject> tileObject;
        // The tile object's own components, kept to spare a lookup per edit.
        engine::Ref<engine::SpriteRenderer> renderer;
        engine::Ref<engine::EdgeCollider2D> collider;
        // Which of DropShadow, BlockAnimator and DoorBlock this manager put on
        // the tile object (TilePart bits), and how many components the object
        // had when it was made. While the object's count equals baseComponents
        // plus the parts, nobody else added or removed one and an absent part
        // needs no search.
        uint8_t parts = 0;
        uint8_t baseComponents = 0;
    };
    enum TilePart : uint8_t { kShadowPart = 1, kAnimatorPart = 2, kDoorPart = 4 };

    // One layer: width x height cells, indexed [x, y].
    struct Grid {
        int width = 0;
        int height = 0;
        std::vector<Block> cells;
        Block& At(int x, int y) { return cells[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
        const Block& At(int x, int y) const {
            return cells[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
        }
    };

    struct BreakingAnimationFrame {
        int frame = 0;
        engine::Vector2 blockPosition;
        engine::Ref<engine::GameObject> overlayObject;
    };

    struct AnimatedBlock {
        float secondsPerFrame = 0.0f;
        std::vector<int> sprites;
    };

    static inline WorldManager* instance = nullptr;

    static constexpr int kDoorItem = 428;
    static constexpr int kMainDoorItem = 4;
    // How much of a block's shadow a door casts.
    static constexpr float kDoorShadowShare = 0.35f;
    static constexpr int kDoorOpenSprite = 586;
    static constexpr int kDoorClosedSprite = 438;
    static constexpr int kSilentBlock = 4;

    std::string worldName;
    int worldValue = 0;
    std::string ownerName;
    bool worldDataFilled = false;
    // Slot 0 foreground, slot 1 background; null while no world is built.
    std::array<std::unique_ptr<Grid>, 2> worldLayers;
    int worldWidth = 0;
    int worldHeight = 0;
    std::vector<BreakingAnimationFrame> breakingAnimations;
    std::map<engine::Vector2, std::string, PositionLess> signs;
    std::unordered_map<int, AnimatedBlock> animatedBlocksScattered;
    std::unordered_map<int, int> plantedSeedTextureOverrides;
    int currentBlockToPlaceID = 7;
    // Pickups lying in the world by id, their template (scene data: an icon
    // image and a count text, with a trigger child) and the world-space layer
    // they are made under.
    std::map<int, DroppedItem> droppedItems;
    std::function<engine::GameObject*(engine::Transform* parent)> droppedItemTemplate;
    engine::Ref<engine::GameObject> worldSpaceCanvas;

    // The border shapes; created in Awake unless the scene assigned them.
    engine::Ref<engine::PolygonCollider2D> worldBorder;
    engine::Ref<engine::EdgeCollider2D> worldEdge;
    // When unset, the first confiner in the scene is told about the border.
    engine::Ref<engine::CameraConfiner> confiner;

    WorldManager();

    void Awake() override;
    void OnDestroy() override;

    void SetWorldData(const std::string& _foregroundWorldData, const std::string& _backgroundWorldData,
                      int _worldWidth, int _worldHeight);
    void CreateArea();
    // Applies one tile change; false (and nothing changed) for an id outside
    // the catalog, a layer other than 0 and 1 or a position outside the world.
    bool EditBlockData(int _newID, float _blockHealth, int _layer, engine::Vector2 _blockPosition,
                       bool _isGenerating, int _puncherID);
    void StopBreakingAnimation();

    // Shows a pickup the server announced; false (nothing changed) when the
    // id is already shown.
    bool CreateDroppedItem(int _id, GameItem _gameItem, engine::Vector2 _position);
    // Destroys a pickup's object and forgets it; false for an unknown id.
    bool RemoveDroppedItem(int _id);
    // Every pickup, when the world is left or the connection drops.
    void DestroyDroppedItems();

    void SetVendingIcon(engine::Vector2 _position, int _itemID);
    void SetDisplayIcon(engine::Vector2 _position, int _itemID);
    void SetBlockCollectorIcon(engine::Vector2 _position, int _itemID);

    // The border polygon, the edge collider and the camera confiner for a size.
    void SetWorldBorder(int width, int height);

    bool InWorld(int x, int y) const { return x >= 0 && y >= 0 && x < worldWidth && y < worldHeight; }
    // The cell, or null when the layer is not built or the tile is outside it.
    Block* GetBlock(int layer, int x, int y);
    const Block* GetBlock(int layer, int x, int y) const;
    // The crack overlay at a tile, or null.
    BreakingAnimationFrame* FindBreakingAnimation(engine::Vector2 position);

    // Parts of leaving a world, run by the tear-down in its order.
    void DestroyTiles();
    void DestroyBreakingAnimations();
    void ResetWorldState();

    // Shows every tile, door, animation and icon again with the current atlas.
    void ReskinTiles();

    // Foreground cells (y * width + x) whose id changed, oldest first, since
    // foregroundSerial() took its value. A new or emptied grid, or a long run
    // of edits, starts a new serial (unique for the run) with an empty list,
    // so a reader that saw the grid at one serial catches up by the cells
    // listed since, and at any other serial reads the grid again.
    uint64_t foregroundSerial() const { return foregroundSerial_; }
    const std::vector<uint32_t>& foregroundChanges() const { return foregroundChanges_; }

private:
    enum class IconKind { Vending, Display, Collector };
    void SetIcon(IconKind kind, engine::Vector2 position, int itemID);
    void UpdateCrack(engine::Vector2 position, int layer, float health, float fullHealth);
    void RemoveCrack(engine::Vector2 position);
    void ApplySprite(Block& cell);
    void ApplyAnimation(Block& cell);
    void ApplyForeground(Block& cell);
    void SetDropShadow(Block& cell, int layer, int oldID, int newID);
    void EnsureAtlasListener();
    void JoinDroppedItemClearing();

    void RestartForegroundLog();

    static constexpr size_t kMaxForegroundLog = 4096;
    static inline uint64_t lastForegroundSerial_ = 0;
    uint64_t foregroundSerial_ = ++lastForegroundSerial_;
    std::vector<uint32_t> foregroundChanges_;
    std::map<std::pair<int, int>, int> icons_[3];
    // Re-skins the tiles after every slicing of the atlas.
    engine::Connection atlasSliced_;
    // The pickups' share of leaving a world and of a lost connection.
    engine::Connection droppedLeave_, droppedCleanup_;
};

}  // namespace tessera
