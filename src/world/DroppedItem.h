#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "game/Item.h"
#include "protocol/Packet.h"

namespace tessera {

// One pickup lying in the world, as the server announced it. Its object is
// named by the id in decimal and tagged "Dropped", like the child that
// carries its trigger, so the movement controller reads the id back.
struct DroppedItem {
    int id = 0;
    GameItem item;
    engine::Vector2 position;
    engine::Ref<engine::GameObject> pickupObject;
};

namespace ClientSend {
// takeDroppedItem: int id, int item id, int quantity, Vector2 position.
void TakeDroppedItem(int _id, const DroppedItem& _droppedItem);
}  // namespace ClientSend

namespace ClientHandle {
// createDroppedItem: int id, int item id, int quantity, Vector2 position.
void CreateDroppedItem(Packet& _packet);
// removeDroppedItem: int id, bool quiet (no collect popup).
void RemoveDroppedItem(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
