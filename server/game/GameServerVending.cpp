#include <cstdint>
#include <limits>

#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"

// Vending machines. The owner lists one item with a count and a price in
// World Keys, adds stock and takes back what is unsold and what was earned;
// anyone else buys `units` items for `price` keys at a time. Items and keys
// move between the inventories and the machine only here, each exchange is
// stored at once in one transaction, and the game thread handles one request
// at a time, so two buyers never take more than the stock. Every request gets
// the machine's state back, a refused one unchanged; every change also goes to
// the others in the world, so an open panel follows it.

namespace tessera::server {
namespace {

constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();
// Each sale hands over this many items; the price is per sale.
constexpr int kUnitsPerSale = 1;

bool Fits(const Inventory& inv, int itemID, int64_t amount) {
    const int held = inv.Count(itemID);
    if (held == 0 && inv.Counts().size() >= static_cast<size_t>(Inventory::kMaxSlots)) return false;
    return held + amount <= Inventory::kMaxStack;
}

// The machine lists nothing once its stock cannot make another sale.
void EndListingWhenSoldOut(PanelBlock& b) {
    if (b.itemID != 0 && b.quantity > 0) return;
    b.itemID = 0;
    b.quantity = 0;
    b.units = 0;
    b.price = 0;
}

}  // namespace

void GameServer::SendVendingData(Client& c, const PanelTarget& t) {
    const PanelBlock* b = t.block;
    Packet p(ServerPackets::vendingMachineData);
    p.Write(t.position);
    p.Write(b != nullptr ? (b->owner.empty() ? t.lw->world.owner : b->owner) : std::string());
    p.Write(static_cast<int32_t>(b ? b->itemID : 0));
    p.Write(static_cast<int32_t>(b ? b->quantity : 0));
    p.Write(static_cast<int32_t>(b ? b->units : 0));
    p.Write(static_cast<int32_t>(b ? b->price : 0));
    p.Write(static_cast<int32_t>(b ? b->earnings : 0));
    p.Write(OwnsPanel(c, t));
    ToClient(c.id, Seal(p));
}

void GameServer::HandleVendingRequest(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    SendVendingData(c, PanelAt(c, point, PanelBlockIDs::kVendingMachine));
}

void GameServer::HandleVendingSetItem(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    const int itemID = p.ReadInt();
    const int quantity = p.ReadInt();
    const int price = p.ReadInt();
    PanelTarget t = PanelAt(c, point, PanelBlockIDs::kVendingMachine);
    PanelBlock* b = t.block;
    const int worldKey = config.data.Role("worldKey", 41);
    const bool allowed = b != nullptr && OwnsPanel(c, t) && InPanelReach(c, t) && c.editLimit.Allow(Now());
    const bool sellable = catalog.Has(itemID) && itemID != ItemCatalog::kAir &&
                          itemID != ItemCatalog::kFist && itemID != ItemCatalog::kWrench &&
                          itemID != worldKey && catalog.Get(itemID).isDropable;
    if (!allowed || !sellable || b->itemID != 0 || b->quantity != 0 || quantity <= 0 || price <= 0 ||
        c.inventory.Count(itemID) < quantity) {
        if (allowed && sellable && quantity > c.inventory.Count(itemID))
            SendNotification(c, "<color=red>Error", "You don't have that many.", 2.0f);
        SendVendingData(c, t);
        return;
    }
    // Through ApplyChanges, so a worn item listed in full comes off.
    if (!ApplyChanges(c, {{itemID, -static_cast<long long>(quantity)}})) {
        SendVendingData(c, t);
        return;
    }
    b->itemID = itemID;
    b->quantity = quantity;
    b->units = kUnitsPerSale;
    b->price = price;
    t.lw->world.dirty = true;
    SavePanelExchange("vending listing");
    BroadcastPanelIcon(*t.lw, t.x, t.y, *b);
    for (int id : t.lw->players)
        if (Client* o = Find(id)) SendVendingData(*o, t);
}

void GameServer::HandleVendingAddStock(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    const int amount = p.ReadInt();
    PanelTarget t = PanelAt(c, point, PanelBlockIDs::kVendingMachine);
    PanelBlock* b = t.block;
    if (b == nullptr || !OwnsPanel(c, t) || !InPanelReach(c, t) || !c.editLimit.Allow(Now()) ||
        b->itemID == 0 || amount <= 0 || c.inventory.Count(b->itemID) < amount ||
        static_cast<int64_t>(b->quantity) + amount > kMaxCount) {
        if (b != nullptr && b->itemID != 0 && amount > 0 && c.inventory.Count(b->itemID) < amount)
            SendNotification(c, "<color=red>Error", "You don't have that many.", 2.0f);
        SendVendingData(c, t);
        return;
    }
    if (!ApplyChanges(c, {{b->itemID, -static_cast<long long>(amount)}})) {
        SendVendingData(c, t);
        return;
    }
    b->quantity += amount;
    t.lw->world.dirty = true;
    SavePanelExchange("vending stock");
    for (int id : t.lw->players)
        if (Client* o = Find(id)) SendVendingData(*o, t);
}

void GameServer::HandleVendingBuy(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    PanelTarget t = PanelAt(c, point, PanelBlockIDs::kVendingMachine);
    PanelBlock* b = t.block;
    if (b == nullptr || OwnsPanel(c, t) || !InPanelReach(c, t) || !c.editLimit.Allow(Now()) ||
        b->itemID == 0 || b->units <= 0 || b->quantity < b->units) {
        SendVendingData(c, t);
        return;
    }
    const int worldKey = config.data.Role("worldKey", 41);
    const char* problem = nullptr;
    if (c.inventory.Count(worldKey) < b->price)
        problem = "You don't have enough World Keys!";
    else if (!Fits(c.inventory, b->itemID, b->units))
        problem = "You can't hold any more of that item!";
    else if (static_cast<int64_t>(b->earnings) + b->price > kMaxCount)
        problem = "This machine can't take any more World Keys.";
    if (problem != nullptr) {
        SendNotification(c, "<color=red>Error", problem, 2.0f);
        SendVendingData(c, t);
        return;
    }
    if (!ApplyChanges(c, {{worldKey, -static_cast<long long>(b->price)}, {b->itemID, b->units}})) {
        SendVendingData(c, t);
        return;
    }
    b->quantity -= b->units;
    b->earnings += b->price;
    const bool soldOut = b->quantity < b->units;
    if (soldOut) EndListingWhenSoldOut(*b);
    t.lw->world.dirty = true;
    SavePanelExchange("vending sale");
    if (soldOut) BroadcastPanelIcon(*t.lw, t.x, t.y, *b);
    for (int id : t.lw->players)
        if (Client* o = Find(id)) SendVendingData(*o, t);
}

void GameServer::HandleVendingCollect(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    PanelTarget t = PanelAt(c, point, PanelBlockIDs::kVendingMachine);
    PanelBlock* b = t.block;
    if (b == nullptr || !OwnsPanel(c, t) || !InPanelReach(c, t) || !c.editLimit.Allow(Now())) {
        SendVendingData(c, t);
        return;
    }
    // The unsold stock and the earnings go back together, each as far as
    // the owner's inventory has room; whatever does not fit stays.
    bool moved = false;
    const int listed = b->itemID;
    if (listed != 0 && b->quantity > 0) {
        const int held = c.inventory.Count(listed);
        const bool newKind =
            held == 0 && c.inventory.Counts().size() >= static_cast<size_t>(Inventory::kMaxSlots);
        const int give = newKind ? 0 : std::min(b->quantity, Inventory::kMaxStack - held);
        if (give > 0 && ApplyChanges(c, {{listed, give}})) {
            b->quantity -= give;
            moved = true;
        }
    }
    const int worldKey = config.data.Role("worldKey", 41);
    if (b->earnings > 0 && Fits(c.inventory, worldKey, 1)) {
        const int keys = c.inventory.Count(worldKey);
        const int take = std::min(b->earnings, Inventory::kMaxStack - keys);
        if (ApplyChanges(c, {{worldKey, take}})) {
            b->earnings -= take;
            moved = true;
        }
    }
    if (!moved) {
        if (b->HoldsItems()) SendNotification(c, "<color=red>Error", "Your inventory is full!", 2.0f);
        SendVendingData(c, t);
        return;
    }
    EndListingWhenSoldOut(*b);
    t.lw->world.dirty = true;
    SavePanelExchange("vending collect");
    if (listed != b->itemID) BroadcastPanelIcon(*t.lw, t.x, t.y, *b);
    for (int id : t.lw->players)
        if (Client* o = Find(id)) SendVendingData(*o, t);
}

}  // namespace tessera::server
