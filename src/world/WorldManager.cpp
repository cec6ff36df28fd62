/*
 * Builds and edits the tile world on screen: a foreground grid in slot 0 and a background grid in
 * slot 1, where each cell refers to a scene object. SetWorldData allocates the grids, CreateArea
 * fills them with air tiles, and the decoded text then goes through EditBlockData, tile by tile.
 * EditBlockData stores the id and health first, because the Apply functions derive picture,
 * animation, collider, door and water from the stored id. Catalog and sprites come from
 * GameManager::instance, and its atlas signal makes ReskinTiles show everything again. When a
 * world is left, the Destroy functions have to run before ResetWorldState drops the references
 * they need.
 */
#include "world/WorldManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/CameraConfiner.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameManager.h"
#include "world/BlockAnimator.h"
#include "world/BlockBurstEffect.h"
#include "world/DoorBlock.h"
#include "world/DropShadow.h"
#include "world/PlatformUtility.h"
#include "world/WorldData.h"
#include "world/WorldScreens.h"

namespace tessera {
namespace {

// Doubles as the lookup key: ApplyForeground and ReskinTiles find the child object by this name.
constexpr const char* kWaterOverlay = "WaterOverlay";

engine::Transform* TileParent() {
    return GameManager::instance ? GameManager::instance->transform() : nullptr;
}

// A tile position from the wire: integral and finite, or nothing.
bool TileOf(engine::Vector2 p, int& x, int& y) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    // Keeps the rounded value inside the range of int, which ends near 2.1e9; converting anything
    // larger would be undefined or wrap.
    if (std::fabs(p.x) > 1e9f || std::fabs(p.y) > 1e9f) return false;
    // Rounds to the nearest tile, so 2.6 becomes 3 and -0.4 becomes 0. Negative tiles pass here
    // and are turned away by GetBlock.
    x = static_cast<int>(std::lround(p.x));
    y = static_cast<int>(std::lround(p.y));
    return true;
}

// See Block::parts: true while the object's components are exactly the ones
// this manager made and added.
bool Untouched(const WorldManager::Block& cell, const engine::GameObject& go) {
    // Each set bit stands for one added component: a tile with a shadow and a door has parts 1 + 4
    // = 5, two bits, so it must hold baseComponents + 2.
    return go.components().size() == static_cast<size_t>(cell.baseComponents) + std::popcount(cell.parts);
}

// Whether the tile object may carry the part, so that a search can find it.
bool MayCarry(const WorldManager::Block& cell, const engine::GameObject& go, uint8_t part) {
    // A clear bit is trusted only while the count still matches. Otherwise the answer is true,
    // which costs a GetComponent call but does not miss a part added elsewhere.
    return (cell.parts & part) != 0 || !Untouched(cell, go);
}

}  // namespace

WorldManager::WorldManager() {
    // Item id to texture index. ApplySprite uses the index in place of the item's own textureID,
    // so a cell with id 551 is drawn with texture 567.
    plantedSeedTextureOverrides = {{551, 567}, {552, 569}, {553, 571}, {563, 593}, {564, 595},
                                   {565, 597}, {566, 599}, {597, 635}, {598, 637}, {599, 639},
                                   {600, 641}, {601, 643}, {602, 645}, {603, 647}, {605, 650},
                                   {606, 652}, {607, 654}, {608, 656}, {609, 658}, {712, 765}};
    // Item id to seconds per frame and the sprite indices in order; an index may appear twice, as
    // 49 does for item 47. An id absent from this table gets no animator.
    animatedBlocksScattered = {
        {23, {0.3f, {22, 425, 428, 429}}},    {47, {0.35f, {49, 426, 427, 49}}},
        {29, {0.35f, {28, 430, 431, 28}}},    {65, {0.35f, {68, 475, 68, 475}}},
        {561, {0.25f, {587, 588, 589, 590}}}, {534, {0.35f, {545, 546}}},
        {547, {0.35f, {561, 562}}},           {558, {0.35f, {582, 583}}},
        {577, {0.35f, {610, 611}}},           {617, {0.35f, {666, 667}}},
        {618, {0.35f, {668, 669}}},           {714, {0.35f, {766, 767}}},
        {716, {0.35f, {769, 770}}},           {717, {0.35f, {771, 772}}},
        {718, {0.35f, {773, 774}}},           {719, {0.35f, {775, 776}}},
        {720, {0.35f, {777, 778}}},           {721, {0.35f, {779, 780}}},
        {722, {0.35f, {781, 782}}},           {723, {0.35f, {783, 784}}},
        {589, {0.35f, {623, 628, 629, 630}}}, {554, {0.3f, {572, 574, 575, 576, 577, 578, 579}}},
    };
}

void WorldManager::Awake() {
    // If the claim fails, this object creates no borders and does not listen to the atlas.
    if (!engine::ClaimInstance(instance, this)) return;
    if (!worldBorder) {
        auto* go = engine::GameObject::Create("WorldBorder");
        auto* polygon = go->AddComponent<engine::PolygonCollider2D>();
        // Only the camera's confining shape; the solid border is the edge collider.
        polygon->SetIsTrigger(true);
        polygon->SetEnabled(false);
        worldBorder = polygon;
    }
    if (!worldEdge) {
        auto* go = engine::GameObject::Create("WorldEdge");
        worldEdge = go->AddComponent<engine::EdgeCollider2D>();
    }
    EnsureAtlasListener();
    JoinDroppedItemClearing();
}

void WorldManager::OnDestroy() {
    // The connected lambda holds a raw this pointer, so it must be cut before the object goes
    // away.
    atlasSliced_.Disconnect();
    engine::ReleaseInstance(instance, this);
}

// Called from Awake and again from SetWorldData: if no GameManager existed at the first call, the
// second one connects. The Connected check keeps a single connection, so one slicing does not
// re-skin twice.
void WorldManager::EnsureAtlasListener() {
    if (atlasSliced_.Connected() || GameManager::instance == nullptr) return;
    atlasSliced_ = GameManager::instance->atlasSliced.Connect([this] { ReskinTiles(); });
}

// Every lookup failure gives null, so callers need no range check of their own. The pointer leads
// into the grid's vector and dangles once SetWorldData or ResetWorldState replaces or frees the
// grid.
WorldManager::Block* WorldManager::GetBlock(int layer, int x, int y) {
    if (layer < 0 || layer > 1 || !worldLayers[layer]) return nullptr;
    Grid& g = *worldLayers[layer];
    if (x < 0 || y < 0 || x >= g.width || y >= g.height) return nullptr;
    return &g.At(x, y);
}

const WorldManager::Block* WorldManager::GetBlock(int layer, int x, int y) const {
    // The shared lookup changes nothing and the result goes back out as const, so casting const
    // away here is harmless.
    return const_cast<WorldManager*>(this)->GetBlock(layer, x, y);
}

void WorldManager::SetWorldBorder(int width, int height) {
    // Tiles are centred on whole coordinates, so the world reaches half a tile past the outermost
    // centres: a width of 100 spans -0.5 to 99.5.
    const float right = static_cast<float>(width) - 0.5f;
    const float top = static_cast<float>(height) - 0.5f;
    std::vector<engine::Vector2> corners{{-0.5f, -0.5f}, {right, -0.5f}, {right, top}, {-0.5f, top}};
    if (engine::PolygonCollider2D* border = worldBorder.Get()) border->SetPath(0, corners);
    if (engine::EdgeCollider2D* edge = worldEdge.Get()) {
        auto loop = corners;
        // The edge collider is an open line of points, so the first corner is repeated to close
        // the fourth side. The polygon takes the four corners alone.
        loop.push_back(corners.front());
        edge->SetPoints(std::move(loop));
    }
    engine::CameraConfiner* c = confiner.Get();
    // The confiner found here is not stored, so while the field is unset the search runs on each
    // call.
    if (c == nullptr) c = engine::FindObjectOfType<engine::CameraConfiner>(true);
    if (c != nullptr) c->SetPoints(corners);
}

void WorldManager::SetWorldData(const std::string& _foregroundWorldData,
                                const std::string& _backgroundWorldData, int _worldWidth, int _worldHeight) {
    // Checked before anything is touched: a refused size throws and leaves the current world as it
    // was.
    if (auto refusal = WorldData::CheckSize(_worldWidth, _worldHeight)) throw std::runtime_error(*refusal);
    EnsureAtlasListener();
    for (auto& layer : worldLayers) {
        // The old grid goes away here, but nothing in this function destroys its tile objects.
        // DestroyTiles has to run first if a world is still standing.
        layer = std::make_unique<Grid>();
        layer->width = _worldWidth;
        layer->height = _worldHeight;
        layer->cells.resize(static_cast<size_t>(_worldWidth) * static_cast<size_t>(_worldHeight));
    }
    worldWidth = _worldWidth;
    worldHeight = _worldHeight;
    RestartForegroundLog();
    // Needs the sized grids from above and must precede the tile edits, which draw through the
    // renderer and collider stored in each cell.
    CreateArea();
    WorldScreens& screens = WorldScreens::Current();
    const size_t tiles = static_cast<size_t>(_worldWidth) * static_cast<size_t>(_worldHeight);
    const auto apply = [&](const std::string& text, int layer) {
        WorldData::ForEachTile(text, tiles, [&](size_t k, WorldData::TileEntry e) {
            // An unknown id ends the load with an exception. By then the grids are replaced,
            // earlier tiles are applied and the loading screen is still up.
            if (GameManager::instance == nullptr || !GameManager::instance->HasItem(e.id))
                throw std::runtime_error(fmt::format("Tile item {} is not in the catalog", e.id));
            // The text is row-major from the bottom row: with a width of 100, entry 205 lands on x
            // = 5, y = 2.
            const auto x = static_cast<float>(k % static_cast<size_t>(_worldWidth));
            const auto y = static_cast<float>(k / static_cast<size_t>(_worldWidth));
            // The generating flag silences only the break sound and its effects. A tile that
            // arrives with partial health still gets its crack overlay.
            EditBlockData(e.id, static_cast<float>(e.health), layer, {x, y}, true, -1);
        });
    };
    screens.SetLoadingStatus("Loading... (Loaded World Data 4/6)");
    apply(_backgroundWorldData, 1);
    screens.SetLoadingStatus("Loading... (Loaded World Background Data 5/6)");
    apply(_foregroundWorldData, 0);
    screens.SetLoadingStatus("Loading... (Loaded World Foreground Data 6/6)");
    screens.ShowLoadingScreen(false);
}

void WorldManager::CreateArea() {
    GameManager* gm = GameManager::instance;
    std::shared_ptr<engine::Sprite> air = gm ? gm->GetItemSpriteByID(0) : nullptr;
    // Fresh cells are air, so their colliders start in the state the catalog gives item 0.
    const bool airSolid = gm && gm->HasItem(0) && gm->items[0].isSolid;
    engine::Transform* parent = TileParent();
    // Every tile wakes once, complete: its collider joins the physics world
    // (or stays out of it) in the state set here, not switched on and off.
    engine::Scene::BuildScope scope;
    for (int layer = 0; layer < 2; ++layer) {
        if (!worldLayers[layer]) continue;
        Grid& g = *worldLayers[layer];
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                Block& cell = g.At(x, y);
                cell = Block{};
                auto* go = engine::GameObject::Create(layer == 0 ? "Block" : "Background", parent);
                go->tag = "Block";
                go->transform()->SetPosition({static_cast<float>(x), static_cast<float>(y), 0.0f});
                auto* sr = go->AddComponent<engine::SpriteRenderer>(air);
                // Background tiles sort behind the foreground, which ApplyForeground returns to 0
                // whenever a tile is not water.
                sr->sortingOrder = layer == 0 ? 0 : -2;
                cell.tileObject = go;
                cell.renderer = sr;
                // Background cells get no collider, so their collider reference stays null.
                if (layer == 0) {
                    auto* edge = go->AddComponent<engine::EdgeCollider2D>();
                    edge->SetUsedByEffector(true);
                    edge->SetPoints(PlatformUtility::fullRing());
                    edge->SetMergesWithNeighbours(true);
                    edge->SetEnabled(airSolid);
                    cell.collider = edge;
                }
                // Must follow the last AddComponent. A component added after this count would make
                // Untouched false for the tile and force searches on its edits.
                cell.baseComponents = static_cast<uint8_t>(go->components().size());
            }
        }
    }
}

WorldManager::BreakingAnimationFrame* WorldManager::FindBreakingAnimation(engine::Vector2 position) {
    for (auto& frame : breakingAnimations) {
        // Compares squared distance, so positions within 0.00001 of each other count as the same
        // tile. The layer is not compared: both layers of a tile share one crack.
        if ((frame.blockPosition - position).sqrMagnitude() < 1e-10f) return &frame;
    }
    return nullptr;
}

void WorldManager::UpdateCrack(engine::Vector2 position, int layer, float health, float fullHealth) {
    GameManager* gm = GameManager::instance;
    const int n = gm ? static_cast<int>(gm->breakingAnimationSprites.size()) : 0;
    // A catalog health of 0 has no stages to divide into: no crack is shown.
    if (n == 0 || fullHealth == 0.0f) {
        RemoveCrack(position);
        return;
    }
    // Counts how many stages of health are lost. With 8 sprites and full health 4, a stage is 0.5
    // health, so health 3 gives 8 - 6 = stage 2 and health 1 gives stage 6.
    const float raw = std::floor(static_cast<float>(n) - health / (fullHealth / static_cast<float>(n)));
    // Health above full would give a negative stage and health below zero one past the last
    // sprite, so both are clamped. A non-finite value becomes stage 0, since converting it to int
    // is undefined.
    const int stage =
        std::isfinite(raw) ? static_cast<int>(std::clamp(raw, 0.0f, static_cast<float>(n - 1))) : 0;
    const auto& sprite = gm->breakingAnimationSprites[static_cast<size_t>(stage)];
    if (BreakingAnimationFrame* existing = FindBreakingAnimation(position)) {
        existing->frame = stage;
        if (engine::GameObject* go = existing->overlayObject.Get()) {
            if (auto* sr = go->GetComponent<engine::SpriteRenderer>()) sr->SetSprite(sprite);
        }
        return;
    }
    auto* go = engine::GameObject::Create("Animation");
    go->transform()->SetPosition({position.x, position.y, 0.0f});
    auto* sr = go->AddComponent<engine::SpriteRenderer>(sprite);
    // Gives 9 for the foreground and 8 for the background, above a water tile at 7 and below the
    // icons at 10.
    sr->sortingOrder = 9 - layer;
    breakingAnimations.push_back({stage, position, go});
}

void WorldManager::RemoveCrack(engine::Vector2 position) {
    for (auto it = breakingAnimations.begin(); it != breakingAnimations.end(); ++it) {
        if ((it->blockPosition - position).sqrMagnitude() < 1e-10f) {
            if (engine::GameObject* go = it->overlayObject.Get()) engine::Destroy(go);
            // Erasing invalidates the iterator, so the function returns at once. One match is
            // enough, because UpdateCrack adds an entry only where it found none.
            breakingAnimations.erase(it);
            return;
        }
    }
}

bool WorldManager::EditBlockData(int _newID, float _blockHealth, int _layer, engine::Vector2 _blockPosition,
                                 bool _isGenerating, int _puncherID) {
    GameManager* gm = GameManager::instance;
    if (gm == nullptr || !gm->HasItem(_newID)) return false;
    int x = 0;
    int y = 0;
    if (!TileOf(_blockPosition, x, y)) return false;
    Block* cellPtr = GetBlock(_layer, x, y);
    if (cellPtr == nullptr) return false;
    Block& cell = *cellPtr;
    const Item& item = gm->items[static_cast<size_t>(_newID)];
    const float fullHealth = static_cast<float>(item.health);
    // Taken before the cell is overwritten: the effects, the shadow and the change log all compare
    // the old id with the new one.
    const int old = cell.id;
    // Rebuilt from the rounded tile, so a crack is stored and found under the same exact position
    // whatever fraction came in.
    const engine::Vector2 p{static_cast<float>(x), static_cast<float>(y)};

    // For an item with full health 4, health 3 draws a crack and health 4 clears it. Health 0 on
    // such an item matches neither branch and leaves an existing crack in place; air clears it at
    // any health.
    if (_newID != 0 && _blockHealth != 0.0f && _blockHealth != fullHealth) {
        if (auto sprite = gm->BlockSprite(item.textureID)) BlockBurstEffect::Spawn(sprite, p, 4);
        UpdateCrack(p, _layer, _blockHealth, fullHealth);
    } else if (_newID == 0 || _blockHealth == fullHealth) {
        RemoveCrack(p);
    }

    // Covers every visible change of id, placing as well as breaking. Changes to or from
    // kSilentBlock and those made while generating stay quiet.
    if (_newID != old && _newID != kSilentBlock && old != kSilentBlock && !_isGenerating) {
        if (AudioManager* audio = AudioManager::instance) audio->PlayAudio("Break");
        gm->CreateEffect(1, p);
        // The burst shows what stood here before, hence the old id.
        if (auto sprite = gm->GetItemSpriteByID(old)) BlockBurstEffect::Spawn(sprite, p, 8);
    }

    // Runs before ApplySprite, which then syncs a newly added shadow with the new picture.
    SetDropShadow(cell, _layer, old, _newID);
    if (_layer == 0 && _newID != old) {
        // Restarting before the push makes this change the first entry under the new serial.
        // Readers holding the old serial see the mismatch and read the whole grid.
        if (foregroundChanges_.size() >= kMaxForegroundLog) RestartForegroundLog();
        // The cells are contiguous, so the pointer distance is y * width + x: tile (5, 2) in a
        // world 100 wide is logged as 205.
        foregroundChanges_.push_back(static_cast<uint32_t>(&cell - worldLayers[0]->cells.data()));
    }
    cell.id = _newID;
    cell.health = _blockHealth;
    ApplySprite(cell);
    ApplyAnimation(cell);
    // Background cells have no collider, door or water overlay, so the rest applies to the
    // foreground only.
    if (_layer != 0) return true;
    ApplyForeground(cell);
    (void)_puncherID;  // both callers pass no puncher; the server's fifth field is not fed in
    return true;
}

void WorldManager::SetDropShadow(Block& cell, int layer, int oldID, int newID) {
    engine::GameObject* go = cell.tileObject.Get();
    if (go == nullptr) return;
    DropShadow* shadow = MayCarry(cell, *go, kShadowPart) ? go->GetComponent<DropShadow>() : nullptr;
    const auto remove = [&] {
        if (shadow) shadow->Remove();
        cell.parts &= static_cast<uint8_t>(~kShadowPart);
    };
    // Only foreground tiles cast a shadow; a background tile loses one it may carry.
    if (layer != 0) {
        remove();
        return;
    }
    // A door stands in an opening with nothing close behind it, so a block's full shadow beside it
    // reads as a dark slab against the sky: its shadow keeps the door's outline but is faint. A
    // tile that turns into a door or out of one gets a fresh shadow of the right strength.
    const auto isDoor = [](int id) { return id == kDoorItem || id == kMainDoorItem; };
    if (shadow && isDoor(newID) != isDoor(oldID)) {
        remove();
        shadow = nullptr;
    }
    // A block that replaces another keeps its shadow component, and ApplySprite updates the
    // picture. An edit that keeps the id, such as a hit, takes neither branch.
    if (newID != oldID && newID != 0) {
        if (!shadow) {
            shadow = go->AddComponent<DropShadow>(engine::Vector2{0.1f, -0.1f}, true, cell.renderer.Get());
            cell.parts |= kShadowPart;
            engine::SpriteRenderer* copy = shadow->shadowSpriteRenderer.Get();
            if (copy != nullptr && isDoor(newID)) copy->color.a *= kDoorShadowShare;
        }
    } else if (newID == 0 && oldID != 0) {
        remove();
    }
}

void WorldManager::ApplySprite(Block& cell) {
    GameManager* gm = GameManager::instance;
    engine::SpriteRenderer* sr = cell.renderer.Get();
    if (gm == nullptr || sr == nullptr || !gm->HasItem(cell.id)) return;
    const auto over = plantedSeedTextureOverrides.find(cell.id);
    const int index = over != plantedSeedTextureOverrides.end()
                          ? over->second
                          : gm->items[static_cast<size_t>(cell.id)].textureID;
    sr->SetSprite(gm->BlockSprite(index));
    // Air casts no shadow, and MayCarry spares the component search on tiles known to have none.
    if (engine::GameObject* go = cell.tileObject.Get();
        go && cell.id != 0 && MayCarry(cell, *go, kShadowPart)) {
        if (auto* shadow = go->GetComponent<DropShadow>()) shadow->Sync();
    }
}

void WorldManager::ApplyAnimation(Block& cell) {
    engine::GameObject* go = cell.tileObject.Get();
    if (go == nullptr) return;
    BlockAnimator* animator =
        MayCarry(cell, *go, kAnimatorPart) ? go->GetComponent<BlockAnimator>() : nullptr;
    const auto it = animatedBlocksScattered.find(cell.id);
    if (it == animatedBlocksScattered.end()) {
        // The id no longer animates, so the animator must go or it could keep drawing over the
        // sprite ApplySprite just set.
        if (animator) engine::Destroy(animator);
        cell.parts &= static_cast<uint8_t>(~kAnimatorPart);
        return;
    }
    // Reusing the animator shows the same frames a fresh one would.
    if (animator) {
        animator->Configure(it->second.sprites, it->second.secondsPerFrame);
        return;
    }
    animator = go->AddComponent<BlockAnimator>();
    // Set together with AddComponent: the bit keeps the expected component count in step, so
    // Untouched still holds.
    cell.parts |= kAnimatorPart;
    animator->Configure(it->second.sprites, it->second.secondsPerFrame);
}

void WorldManager::ApplyForeground(Block& cell) {
    GameManager* gm = GameManager::instance;
    engine::GameObject* go = cell.tileObject.Get();
    if (gm == nullptr || go == nullptr) return;
    // Indexed without a check because EditBlockData has already verified the id against the
    // catalog.
    const Item& item = gm->items[static_cast<size_t>(cell.id)];
    // What MakePlatform does, without switching a solid block's collider on
    // only to set it again below.
    const bool touched = !Untouched(cell, *go);
    PlatformUtility::ResetToBlock(go, touched ? nullptr : cell.collider.Get(), touched);
    const bool platform = PlatformUtility::IsPlatform(cell.id);
    if (!platform && touched) {
        // MakePlatform switches on the object's first edge collider, which only
        // someone else's could make another than the tile's own.
        if (auto* edge = go->GetComponent<engine::EdgeCollider2D>(); edge && edge != cell.collider.Get())
            edge->SetEnabled(true);
    }
    bool solid = item.isSolid;
    DoorBlock* door = MayCarry(cell, *go, kDoorPart) ? go->GetComponent<DoorBlock>() : nullptr;
    if (cell.id == kDoorItem) {
        if (door) {
            // The edit showed the item's own picture; the door shows its state again.
            door->Refresh();
        } else {
            door = go->AddComponent<DoorBlock>();
            cell.parts |= kDoorPart;
            door->openSprite = gm->BlockSprite(kDoorOpenSprite);
            door->closedSprite = gm->BlockSprite(kDoorClosedSprite);
        }
        // A door's collider is switched on whatever isSolid says in the catalog.
        solid = true;
    } else {
        // Removed at once rather than later, so the component count agrees with the bit cleared on
        // the next line.
        if (door) engine::DestroyImmediate(door);
        cell.parts &= static_cast<uint8_t>(~kDoorPart);
    }
    // Platforms are left out: isSolid must not override the collider state PlatformUtility has
    // arranged for them.
    if (!platform) {
        if (engine::EdgeCollider2D* edge = cell.collider.Get()) edge->SetEnabled(solid);
    }
    engine::SpriteRenderer* sr = cell.renderer.Get();
    engine::Transform* overlay = go->transform()->Find(kWaterOverlay);
    if (item.waterPhysics) {
        if (sr) sr->sortingOrder = 7;
        // The overlay is made on the first water edit. Later edits hide it instead of destroying
        // it, so a tile that becomes water again reuses the same child.
        if (overlay == nullptr) {
            auto* child = engine::GameObject::Create(kWaterOverlay, go->transform());
            child->transform()->SetLocalPosition({0, 0, 0});
            child->AddComponent<engine::SpriteRenderer>();
            overlay = child->transform();
        }
        auto* osr = overlay->gameObject()->GetComponent<engine::SpriteRenderer>();
        osr->SetSprite(gm->BlockSprite(item.textureID));
        // Far above tiles, cracks and icons, so whatever sorts below it shows through the 0.6
        // alpha.
        osr->sortingOrder = 9000;
        osr->color = engine::Color(1, 1, 1, 0.6f);
        overlay->gameObject()->SetActive(true);
    } else {
        // Undoes the 7 a former water tile was given; without this the new block would keep
        // drawing in front of its neighbours.
        if (sr) sr->sortingOrder = 0;
        if (overlay) overlay->gameObject()->SetActive(false);
    }
}

void WorldManager::StopBreakingAnimation() {
    // The local movement controller's breaking flag belongs to the players
    // subsystem; nothing sets it from here while no puncher is fed in.
}

void WorldManager::SetVendingIcon(engine::Vector2 _position, int _itemID) {
    SetIcon(IconKind::Vending, _position, _itemID);
}

void WorldManager::SetDisplayIcon(engine::Vector2 _position, int _itemID) {
    SetIcon(IconKind::Display, _position, _itemID);
}

void WorldManager::SetBlockCollectorIcon(engine::Vector2 _position, int _itemID) {
    SetIcon(IconKind::Collector, _position, _itemID);
}

void WorldManager::SetIcon(IconKind kind, engine::Vector2 position, int itemID) {
    struct Row {
        const char* name;
        engine::Vector3 local;
        float scale;
    };
    // The rows follow the order of IconKind, whose value is the index. Reordering one without the
    // other would mix up names, offsets and scales.
    static constexpr Row rows[] = {{"VendingIcon", {0, 0.1f, 0}, 0.5f},
                                   {"DisplayIcon", {0, 0, 0}, 0.75f},
                                   {"BlockCollectorIcon", {0, 0.1f, 0}, 0.35f}};
    const Row& row = rows[static_cast<int>(kind)];
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    if (std::fabs(position.x) > 1e9f || std::fabs(position.y) > 1e9f) return;
    // The cast drops the fraction, so 2.6 selects tile 2.
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    Block* cell = GetBlock(0, x, y);
    // InWorld tests the stored size, which ResetWorldState leaves alone; GetBlock also covers a
    // grid that is no longer there.
    if (!InWorld(x, y) || cell == nullptr) return;
    engine::GameObject* tile = cell->tileObject.Get();
    if (tile == nullptr) return;
    engine::Transform* child = tile->transform()->Find(row.name);
    if (child == nullptr) {
        auto* go = engine::GameObject::Create(row.name, tile->transform());
        go->transform()->SetLocalPosition(row.local);
        go->transform()->SetLocalScale({row.scale, row.scale, 1.0f});
        go->AddComponent<engine::SpriteRenderer>()->sortingOrder = 10;
        child = go->transform();
    }
    // Remembered so that ReskinTiles can replay it. An id of 0 is kept as well and simply hides
    // the icon again.
    icons_[static_cast<int>(kind)][{x, y}] = itemID;
    if (itemID == 0) {
        child->gameObject()->SetActive(false);
        return;
    }
    GameManager* gm = GameManager::instance;
    child->gameObject()->GetComponent<engine::SpriteRenderer>()->SetSprite(gm ? gm->GetItemSpriteByID(itemID)
                                                                              : nullptr);
    child->gameObject()->SetActive(true);
}

// Changes pictures only: ids, health and the foreground log stay as they are, so readers of the
// log have nothing to catch up on.
void WorldManager::ReskinTiles() {
    GameManager* gm = GameManager::instance;
    if (gm == nullptr) return;
    for (auto& layer : worldLayers) {
        if (!layer) continue;
        for (Block& cell : layer->cells) {
            engine::GameObject* go = cell.tileObject.Get();
            if (go == nullptr) continue;
            ApplySprite(cell);
            // Comes after ApplySprite, which has just put the item's still picture on the
            // renderer; the animator and the door then show their own state over it.
            if (auto* animator =
                    MayCarry(cell, *go, kAnimatorPart) ? go->GetComponent<BlockAnimator>() : nullptr)
                animator->Refresh();
            if (auto* door = MayCarry(cell, *go, kDoorPart) ? go->GetComponent<DoorBlock>() : nullptr) {
                // The door holds sprites fetched from the earlier atlas, so both are fetched anew
                // before it redraws.
                door->openSprite = gm->BlockSprite(kDoorOpenSprite);
                door->closedSprite = gm->BlockSprite(kDoorClosedSprite);
                door->Refresh();
            }
            if (engine::Transform* overlay = go->transform()->Find(kWaterOverlay);
                overlay && gm->HasItem(cell.id)) {
                overlay->gameObject()->GetComponent<engine::SpriteRenderer>()->SetSprite(
                    gm->BlockSprite(gm->items[static_cast<size_t>(cell.id)].textureID));
            }
        }
    }
    for (int kind = 0; kind < 3; ++kind) {
        // SetIcon writes to the same map, so the loop walks a copy.
        const auto copy = icons_[kind];
        for (const auto& [pos, id] : copy) {
            SetIcon(static_cast<IconKind>(kind),
                    {static_cast<float>(pos.first), static_cast<float>(pos.second)}, id);
        }
    }
}

void WorldManager::RestartForegroundLog() {
    // The counter is static and shared by all managers, so a manager created later cannot hand out
    // a serial a reader still remembers.
    foregroundSerial_ = ++lastForegroundSerial_;
    foregroundChanges_.clear();
}

void WorldManager::DestroyTiles() {
    RestartForegroundLog();
    for (auto& layer : worldLayers) {
        if (!layer) continue;
        for (Block& cell : layer->cells) {
            if (engine::GameObject* go = cell.tileObject.Get()) engine::Destroy(go);
            // The grid keeps its size but its cells become air with null references. GetBlock
            // still finds them until ResetWorldState frees the grids.
            cell = Block{};
        }
    }
    // The icon objects are children of the tiles and go with them. Dropping the records stops a
    // later re-skin from replaying them into another world.
    for (auto& map : icons_)
        map.clear();
}

void WorldManager::DestroyBreakingAnimations() {
    // Destroys the objects but keeps the entries; ResetWorldState clears the list.
    for (auto& frame : breakingAnimations) {
        if (engine::GameObject* go = frame.overlayObject.Get()) engine::Destroy(go);
    }
}

// Only forgets the grids, cracks and signs and destroys no scene object. Running it before
// DestroyTiles and DestroyBreakingAnimations would leave their objects in the scene with nothing
// here pointing to them.
void WorldManager::ResetWorldState() {
    worldLayers[0].reset();
    worldLayers[1].reset();
    RestartForegroundLog();
    worldDataFilled = false;
    breakingAnimations.clear();
    signs.clear();
}

}  // namespace tessera
