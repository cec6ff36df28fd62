/*
 * Keeps the pickups lying in the world and passes their traffic to and from the server. Incoming
 * packets are decoded in ClientHandle and handed to WorldManager, whose droppedItems map holds one
 * record per id along with a reference to the object that shows it. Pickup requests go the other
 * way through ClientSend. The map is emptied on leaving a world and on connection cleanup, once
 * JoinDroppedItemClearing has registered both.
 */
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "net/ClientSend.h"
#include "net/ConnectionHooks.h"
#include "protocol/ClientPackets.h"
#include "world/CollectPopup.h"
#include "world/DroppedItem.h"
#include "world/WorldFlow.h"
#include "world/WorldManager.h"

namespace tessera {

bool WorldManager::CreateDroppedItem(int _id, GameItem _gameItem, engine::Vector2 _position) {
    // A repeated id keeps the first record and makes no second object.
    if (droppedItems.contains(_id)) return false;
    DroppedItem record{_id, _gameItem, _position, {}};
    engine::Transform* layer = worldSpaceCanvas ? worldSpaceCanvas->transform() : nullptr;
    engine::GameObject* go = droppedItemTemplate ? droppedItemTemplate(layer) : nullptr;
    if (go != nullptr) {
        const GameManager* gm = GameManager::instance;
        if (auto* icon = go->GetComponentInChildren<engine::Image>(true))
            icon->SetSprite(gm ? gm->GetItemSpriteByID(_gameItem.id) : nullptr);
        if (auto* count = go->GetComponentInChildren<engine::Text>(true))
            count->SetText(std::to_string(_gameItem.quantity));
        // Only the object is lowered: an item at y 10 is drawn at 9.75, while its record, and so
        // the popup, keeps 10.
        go->transform()->SetLocalPosition({_position.x, _position.y - 0.25f, 0.0f});
        go->name = std::to_string(_id);
        record.pickupObject = go;
    }
    // Stored even when no object could be made, so the id can still be removed, with its popup.
    droppedItems.emplace(_id, record);
    return true;
}

bool WorldManager::RemoveDroppedItem(int _id) {
    auto it = droppedItems.find(_id);
    if (it == droppedItems.end()) return false;
    if (engine::GameObject* go = it->second.pickupObject.Get()) engine::Destroy(go);
    droppedItems.erase(it);
    return true;
}

void WorldManager::DestroyDroppedItems() {
    for (auto& [id, record] : droppedItems)
        if (engine::GameObject* go = record.pickupObject.Get()) engine::Destroy(go);
    droppedItems.clear();
}

void WorldManager::JoinDroppedItemClearing() {
    droppedLeave_ = WorldFlow::OnLeave(WorldFlow::LeaveStep::DroppedItems, [this] { DestroyDroppedItems(); });
    droppedCleanup_ =
        ConnectionHooks::Cleanup(ConnectionHooks::CleanupStep::ClearDroppedItems).Connect([this] {
            DestroyDroppedItems();
        });
}

void ClientSend::TakeDroppedItem(int _id, const DroppedItem& _droppedItem) {
    Packet packet(ClientPackets::takeDroppedItem);
    packet.Write(int32_t{_id});
    packet.Write(int32_t{_droppedItem.item.id});
    packet.Write(int32_t{_droppedItem.item.quantity});
    packet.Write(_droppedItem.position);
    SendTCPData(packet);
    packet.Dispose();
}

void ClientHandle::CreateDroppedItem(Packet& _packet) {
    // Separate statements fix the read order to the packet's layout; the arguments of a single
    // call have no fixed evaluation order.
    const int id = _packet.ReadInt();
    const int itemID = _packet.ReadInt();
    const int quantity = _packet.ReadInt();
    const engine::Vector2 position = _packet.ReadVector2();
    if (WorldManager* wm = WorldManager::instance)
        wm->CreateDroppedItem(id, GameItem{itemID, quantity}, position);
}

void ClientHandle::RemoveDroppedItem(Packet& _packet) {
    const int id = _packet.ReadInt();
    const bool quiet = _packet.ReadBool();
    WorldManager* wm = WorldManager::instance;
    if (wm == nullptr) return;
    auto it = wm->droppedItems.find(id);
    if (it == wm->droppedItems.end()) return;
    // The popup reads the record, so it must come before the removal, which erases the entry and
    // invalidates the iterator.
    if (!quiet) {
        const GameManager* gm = GameManager::instance;
        const std::string name = gm ? gm->GetItemNameByID(it->second.item.id).value_or("") : std::string();
        CollectPopup::Spawn(it->second.position, name, it->second.item.quantity);
    }
    wm->RemoveDroppedItem(id);
}

}  // namespace tessera
