#include <algorithm>

#include "protocol/ServerPackets.h"
#include "server/game/ContainerRules.h"
#include "server/game/GameServer.h"

// Smokehouses. The owner puts in a batch of one kind of fish that the game
// data's smokehouse table knows; the batch is ready after the table's time
// and becomes as many of the table's smoked fish. The ready time is kept as
// wall-clock seconds with the world, so a batch keeps smoking while the
// server is down. The owner's request for a ready smokehouse hands the
// product over (as far as the inventory has room) and empties it; every
// request gets the smokehouse's state back, a refused one unchanged.

namespace tessera::server {

int64_t GameServer::WallNow() const {
    return config.wallClock();
}

void GameServer::SendSmokehouseData(Client& c, const PanelTarget& t) {
    const PanelBlock* b = t.block;
    const bool busy = b != nullptr && b->itemID != 0;
    Packet p(ServerPackets::smokehouseData);
    p.Write(t.position);
    p.Write(static_cast<int32_t>(busy ? b->itemID : 0));
    p.Write(static_cast<int32_t>(busy ? b->quantity : 0));
    p.Write(static_cast<int64_t>(busy ? std::max<int64_t>(0, b->until - WallNow()) : 0));
    ToClient(c.id, Seal(p));
}

void GameServer::HandleSmokehouseRequest(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    const PanelTarget t = PanelAt(c, point, PanelBlockIDs::kSmokehouse);
    PanelBlock* b = t.block;
    const bool ready = b != nullptr && b->itemID != 0 && b->quantity > 0 && b->until <= WallNow();
    if (!ready || !OwnsPanel(c, t) || !InPanelReach(c, t) || !c.editLimit.Allow(Now())) {
        SendSmokehouseData(c, t);
        return;
    }
    auto product = config.data.smokehouse.find(b->itemID);
    // A fish the table no longer knows comes back as it went in.
    const int made = product != config.data.smokehouse.end() && catalog.Has(product->second.smokedID)
                         ? product->second.smokedID
                         : b->itemID;
    const int give =
        catalog.Has(made) ? std::min(b->quantity, ContainerRules::RoomFor(c.inventory, made)) : 0;
    if (give <= 0) {
        SendNotification(c, ContainerRules::kRefused, ContainerRules::kInventoryFull, 2.0f);
        SendSmokehouseData(c, t);
        return;
    }
    SetCount(c, made, c.inventory.Count(made) + give);
    b->quantity -= give;
    if (b->quantity > 0) {
        SendNotification(c, ContainerRules::kRefused, ContainerRules::kInventoryFull, 2.0f);
    } else {
        b->itemID = 0;
        b->until = 0;
    }
    t.lw->world.dirty = true;
    SavePanelExchange("smokehouse");
    SendSmokehouseData(c, t);
}

void GameServer::HandleSmokehouseAdd(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    const int itemID = p.ReadInt();
    const int quantity = p.ReadInt();
    const PanelTarget t = PanelAt(c, point, PanelBlockIDs::kSmokehouse);
    PanelBlock* b = t.block;
    if (b == nullptr || quantity <= 0 || !OwnsPanel(c, t) || !InPanelReach(c, t) ||
        !c.editLimit.Allow(Now()) || b->itemID != 0 || b->quantity != 0 || !catalog.Has(itemID)) {
        SendSmokehouseData(c, t);
        return;
    }
    auto recipe = config.data.smokehouse.find(itemID);
    if (recipe == config.data.smokehouse.end() || itemID == ItemCatalog::kAir) {
        SendNotification(c, ContainerRules::kRefused, "Only fish can be smoked!", 2.0f);
        SendSmokehouseData(c, t);
        return;
    }
    if (c.inventory.Count(itemID) < quantity) {
        SendNotification(c, ContainerRules::kRefused, "You don't have that many.", 2.0f);
        SendSmokehouseData(c, t);
        return;
    }
    SetCount(c, itemID, c.inventory.Count(itemID) - quantity);
    b->itemID = itemID;
    b->quantity = quantity;
    b->until = WallNow() + static_cast<int64_t>(recipe->second.seconds);
    t.lw->world.dirty = true;
    SavePanelExchange("smokehouse add");
    SendSmokehouseData(c, t);
}

}  // namespace tessera::server
