/*
 * Builds the item catalog from server records and cuts the downloaded atlas into sprites, then
 * serves both through bounds-checked lookups. The texture address signal starts a download routine
 * that ends in the slicing, while the packet handler decodes and appends item records. Both paths
 * set item pictures: appending looks one up at once, and slicing fills in those still without one.
 * Effects go through one process-wide player that can be swapped.
 */
#include "game/GameManager.h"

#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/platform/WebRequest.h"
#include "net/ClientHandle.h"
#include "net/ConnectionHooks.h"
#include "net/Recording.h"
#include "protocol/Utf8.h"

namespace tessera {

void GameManager::Awake() {
    if (!engine::ClaimInstance(instance, this)) return;
    textureAddress_ = ConnectionHooks::TextureAddress().Connect([this](const std::string& address) {
        textureURL = address;
        InitializeTexturesFromWeb();
    });
}

void GameManager::OnDestroy() {
    textureAddress_.Disconnect();
    engine::ReleaseInstance(instance, this);
}

std::optional<std::string> GameManager::GetItemNameByID(int id) const {
    if (!HasItem(id)) return std::nullopt;
    return items[static_cast<size_t>(id)].name;
}

std::shared_ptr<engine::Sprite> GameManager::GetItemSpriteByID(int id) const {
    if (!HasItem(id)) return nullptr;
    return BlockSprite(items[static_cast<size_t>(id)].textureID);
}

std::shared_ptr<engine::Sprite> GameManager::BlockSprite(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= blockSprites.size()) return nullptr;
    return blockSprites[static_cast<size_t>(index)];
}

// The id is taken from the size before the push, so with 3 items stored the new one becomes id 3
// whatever it carried. The returned reference can dangle after the next append, which may move the
// vector's storage.
Item& GameManager::AppendItem(Item item) {
    item.id = static_cast<int>(items.size());
    item.texture = BlockSprite(item.textureID);
    items.push_back(std::move(item));
    return items.back();
}

void GameManager::InitializeTexturesFromWeb() {
    StartRoutine(PlaceItemsFromWeb(textureURL));
}

// The address is taken by value because the coroutine outlives the call and textureURL may change
// while it waits.
engine::Routine GameManager::PlaceItemsFromWeb(std::string _mediaUrl) {
    std::shared_ptr<engine::Texture> texture;
    if (const std::vector<uint8_t>* replayed = Replay::Download(_mediaUrl)) {
        // A replay has no server to fetch from; the recording kept the atlas it fetched.
        texture = engine::Texture::LoadBytes(*replayed);
    } else {
        auto request = engine::WebRequest::GetTexture(_mediaUrl);
        co_await request->SendWebRequest();
        const auto result = request->result();
        if (result == engine::WebRequest::Result::ConnectionError ||
            result == engine::WebRequest::Result::ProtocolError) {
            engine::Log::Info(request->error());
            co_return;
        }
        texture = request->texture();
        // Only a download that decoded is recorded, and as raw bytes, since a replay decodes them
        // again through LoadBytes.
        if (texture && Recorder::active()) Recorder::RecordDownload(_mediaUrl, request->data());
    }
    if (!texture) {
        engine::Log::Info("The item atlas could not be decoded: " + _mediaUrl);
        co_return;
    }
    itemsTexture = texture;
    itemsTexture->SetWrapMode(engine::TextureWrapMode::Repeat);
    itemsTexture->SetFilterMode(engine::FilterMode::Point);
    InitializeTextures(itemsTexture);
}

void GameManager::InitializeTextures(const std::shared_ptr<engine::Texture>& bTexture) {
    if (!bTexture) return;
    const int height = bTexture->height();
    const int rows = height / kCellSize;
    const int columns = bTexture->width() / kCellSize;
    blockSprites.reserve(blockSprites.size() + static_cast<size_t>(rows) * static_cast<size_t>(columns));
    // Sprite numbers run row by row, with row 0 at the highest y. A first atlas of 96 by 70 gives
    // 3 columns and 2 rows: r 1, c 1 is sprite 4 at x 32, y 70 - 32 - 32 = 6, and the 6 spare
    // pixel rows at y 0 to 5 belong to no cell.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const engine::Rect rect{static_cast<float>(kCellSize * c),
                                    static_cast<float>(height - kCellSize - kCellSize * r),
                                    static_cast<float>(kCellSize), static_cast<float>(kCellSize)};
            auto sprite = engine::Sprite::Create(bTexture, rect, {0.5f, 0.5f}, static_cast<float>(kCellSize));
            sprite->name = (r == 0 && c == 0) ? "Air" : "Other";
            blockSprites.push_back(std::move(sprite));
        }
    }
    // Items that arrived before any atlas get their picture now; items that
    // already have one keep it, so a second atlas never replaces the first.
    for (Item& item : items) {
        if (!item.texture) item.texture = BlockSprite(item.textureID);
    }
    // Comes after the item loop so that listeners find the items' pictures already filled in.
    atlasSliced.Emit();
}

namespace {

// The slot is filled on first use and never holds null, because Install puts a default player in
// place of a null one; Current relies on this when it dereferences the slot.
std::unique_ptr<EffectPlayer>& EffectSlot() {
    static std::unique_ptr<EffectPlayer> player = std::make_unique<EffectPlayer>();
    return player;
}

}  // namespace

EffectPlayer& EffectPlayer::Current() {
    return *EffectSlot();
}

std::unique_ptr<EffectPlayer> EffectPlayer::Install(std::unique_ptr<EffectPlayer> player) {
    return std::exchange(EffectSlot(), player ? std::move(player) : std::make_unique<EffectPlayer>());
}

void GameManager::CreateEffect(int effectID, engine::Vector2 position) {
    EffectPlayer::Current().Play(effectID, position);
}

void ClientHandle::GetItemData(Packet& _packet) {
    GameManager* gm = GameManager::instance;
    if (gm == nullptr) throw std::runtime_error("Item data arrived without a game manager");
    const int32_t count = _packet.ReadInt();
    for (int32_t i = 0; i < count; ++i) {
        // Length and bytes are read before decoding and outside the try, so a record that fails to
        // decode is already consumed and the next read starts at the following one.
        const int32_t length = _packet.ReadInt();
        const Packet::Bytes bytes = _packet.ReadBytes(length);
        // A record that still does not decode becomes an empty entry rather
        // than ending the message: item ids are positions, so every later
        // record keeps its id and the catalog stays complete.
        Item item;
        try {
            item = Item::FromJson(Utf8::Decode(bytes));
        } catch (const std::runtime_error& e) {
            engine::Log::Warningf("Item record {} skipped: {}", gm->items.size(), e.what());
        }
        gm->AppendItem(std::move(item));
    }
}

}  // namespace tessera
