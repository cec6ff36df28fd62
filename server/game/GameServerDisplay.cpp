#include "protocol/ServerPackets.h"
#include "server/game/ContainerRules.h"
#include "server/game/GameServer.h"

// Display blocks and block collectors, the two container blocks whose item
// shows on the block for everyone in the world. A display block shows one
// item its owner put there until the owner takes it back. A block collector
// is set by its owner to one kind of block or seed; from then on what breaking
// blocks in its world would drop of that kind goes into it instead, up to
// kCollectorCapacity, until the owner collects it or clears the collector.
// Every change of the shown item goes to the whole world; every request gets
// the block's state back, a refused one unchanged.

namespace tessera::server {
namespace {

using ContainerRules::RoomFor;

constexpr int kCollectorCapacity = 10000;
// The catalog kind of blocks and seeds, the only items a collector takes.
constexpr int kBlockType = 1;

void WriteItemState(Packet& p, engine::Vector2 position, const PanelBlock* block) {
    p.Write(position);
    p.Write(static_cast<int32_t>(block ? block->itemID : 0));
    p.Write(static_cast<int32_t>(block ? block->quantity : 0));
}

}  // namespace

void GameServer::SendDisplayData(Client& c, const PanelTarget& t) {
    Packet p(ServerPackets::displayBlockData);
    WriteItemState(p, t.position, t.block);
    ToClient(c.id, Seal(p));
}

void GameServer::HandleDisplayRequest(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    SendDisplayData(c, PanelAt(c, point, PanelBlockIDs::kDisplayBlock));
}

// One item at a time, and only onto an empty display: the shown item is
// never replaced, so it cannot be lost.
void GameServer::HandleDisplaySetItem(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    const int itemID = p.ReadInt();
    const int quantity = p.ReadInt();
    const PanelTarget t = PanelAt(c, point, PanelBlockIDs::kDisplayBlock);
    if (t.block == nullptr || quantity != 1 || !OwnsPanel(c, t) || !InPanelReach(c, t) ||
        !c.editLimit.Allow(Now()) || !ContainerRules::Storable(catalog, itemID) ||
        c.inventory.Count(itemID) < 1) {
        SendDisplayData(c, t);
        return;
    }
    if (t.block->itemID != 0) {
        SendNotification(c, ContainerRules::kRefused, "Take the shown item back first!", 2.0f);
        SendDisplayData(c, t);
        return;
    }
    SetCount(c, itemID, c.inventory.Count(itemID) - 1);
    t.block->itemID = itemID;
    t.block->quantity = 1;
    t.lw->world.dirty = true;
    SavePanelExchange("display");
    BroadcastPanelIcon(*t.lw, t.x, t.y, *t.block);
}

void GameServer::HandleDisplayTakeBack(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    const PanelTarget t = PanelAt(c, point, PanelBlockIDs::kDisplayBlock);
    if (t.block == nullptr || !OwnsPanel(c, t) || !InPanelReach(c, t) || !c.editLimit.Allow(Now()) ||
        t.block->itemID == 0 || t.block->quantity <= 0 || !catalog.Has(t.block->itemID)) {
        SendDisplayData(c, t);
        return;
    }
    const int itemID = t.block->itemID;
    const int give = std::min(t.block->quantity, RoomFor(c.inventory, itemID));
    if (give < t.block->quantity) {
        SendNotification(c, ContainerRules::kRefused, ContainerRules::kInventoryFull, 2.0f);
        SendDisplayData(c, t);
        return;
    }
    SetCount(c, itemID, c.inventory.Count(itemID) + give);
    t.block->itemID = 0;
    t.block->quantity = 0;
    t.lw->world.dirty = true;
    SavePanelExchange("display take back");
    BroadcastPanelIcon(*t.lw, t.x, t.y, *t.block);
}

void GameServer::SendCollectorData(Client& c, const PanelTarget& t) {
    Packet p(ServerPackets::blockCollectorData);
    WriteItemState(p, t.position, t.block);
    ToClient(c.id, Seal(p));
}

void GameServer::HandleCollectorRequest(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    SendCollectorData(c, PanelAt(c, point, PanelBlockIDs::kBlockCollector));
}

// A collector changes its kind only while it holds nothing, so what it
// gathered always stays the kind it shows.
void GameServer::HandleCollectorSetItem(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    const int itemID = p.ReadInt();
    const PanelTarget t = PanelAt(c, point, PanelBlockIDs::kBlockCollector);
    const bool collectable =
        ContainerRules::Storable(catalog, itemID) && catalog.Get(itemID).typeID == kBlockType;
    if (t.block == nullptr || !OwnsPanel(c, t) || !InPanelReach(c, t) || !c.editLimit.Allow(Now()) ||
        !collectable) {
        SendCollectorData(c, t);
        return;
    }
    if (t.block->quantity > 0) {
        SendNotification(c, ContainerRules::kRefused, "Collect what the collector holds first!", 2.0f);
        SendCollectorData(c, t);
        return;
    }
    t.block->itemID = itemID;
    t.block->quantity = 0;
    t.lw->world.dirty = true;
    SavePanelExchange("collector set");
    BroadcastPanelIcon(*t.lw, t.x, t.y, *t.block);
}

// Hands over what the collector holds as far as the inventory has room. Clear
// does the same and then forgets the kind, but only once nothing is left.
void GameServer::HandleCollectorTake(Client& c, const PanelTarget& t, bool clear) {
    if (t.block == nullptr || !OwnsPanel(c, t) || !InPanelReach(c, t) || !c.editLimit.Allow(Now())) {
        SendCollectorData(c, t);
        return;
    }
    PanelBlock& b = *t.block;
    bool changed = false;
    if (b.itemID != 0 && b.quantity > 0 && catalog.Has(b.itemID)) {
        const int give = std::min(b.quantity, RoomFor(c.inventory, b.itemID));
        if (give > 0) {
            SetCount(c, b.itemID, c.inventory.Count(b.itemID) + give);
            b.quantity -= give;
            changed = true;
        }
        if (b.quantity > 0)
            SendNotification(c, ContainerRules::kRefused, ContainerRules::kInventoryFull, 2.0f);
    }
    const int shown = b.itemID;
    if (clear && b.quantity <= 0 && b.itemID != 0) {
        b.itemID = 0;
        b.quantity = 0;
        changed = true;
    }
    if (!changed) {
        SendCollectorData(c, t);
        return;
    }
    t.lw->world.dirty = true;
    SavePanelExchange(clear ? "collector clear" : "collector collect");
    if (shown != b.itemID)
        BroadcastPanelIcon(*t.lw, t.x, t.y, b);
    else
        SendCollectorData(c, t);
}

void GameServer::HandleCollectorCollect(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    HandleCollectorTake(c, PanelAt(c, point, PanelBlockIDs::kBlockCollector), false);
}

void GameServer::HandleCollectorClear(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    HandleCollectorTake(c, PanelAt(c, point, PanelBlockIDs::kBlockCollector), true);
}

int GameServer::CollectDrop(LoadedWorld& lw, int itemID, int quantity) {
    if (itemID == 0 || quantity <= 0) return quantity;
    World& w = lw.world;
    for (const auto& [key, state] : w.Panels().All()) {
        if (quantity <= 0) break;
        if (state.blockID != PanelBlockIDs::kBlockCollector || state.itemID != itemID ||
            state.quantity >= kCollectorCapacity ||
            w.At(World::kForeground, key.first, key.second).id != state.blockID)
            continue;
        PanelBlock* b = w.Panels().Find(key.first, key.second);
        const int take = std::min(quantity, kCollectorCapacity - b->quantity);
        b->quantity += take;
        quantity -= take;
        w.dirty = true;
    }
    return quantity;
}

}  // namespace tessera::server
