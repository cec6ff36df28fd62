#include "engine/core/Log.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"

// The NPC trader and the seed station: fixed recipes from the game data,
// named by their index in the list.

namespace tessera::server {

bool GameServer::ApplyChanges(Client& c, const std::map<int, long long>& changes) {
    size_t kinds = c.inventory.Counts().size();
    for (const auto& [item, change] : changes) {
        if (!catalog.Has(item) || item == ItemCatalog::kAir) return false;
        const long long held = c.inventory.Count(item);
        const long long after = held + change;
        if (after < 0 || after > Inventory::kMaxStack) return false;
        if (held == 0 && after > 0) ++kinds;
        if (held > 0 && after == 0) --kinds;
    }
    if (kinds > static_cast<size_t>(Inventory::kMaxSlots)) return false;
    for (const auto& [item, change] : changes)
        SetCount(c, item, static_cast<int>(c.inventory.Count(item) + change));
    // A worn item that is used up comes off.
    LoadedWorld* lw = WorldOf(c);
    for (const auto& [item, change] : changes) {
        if (change >= 0 || !catalog.IsWearable(item) || c.inventory.Count(item) > 0) continue;
        const size_t slot = static_cast<size_t>(catalog.Get(item).typeID - 3);
        if (c.clothes[slot] != item) continue;
        c.clothes[slot] = 0;
        c.accountDirty = true;
        Packet out(ServerPackets::editCostumeData);
        out.Write(static_cast<int32_t>(c.id));
        out.Write(static_cast<int32_t>(0));
        out.Write(static_cast<int32_t>(slot));
        if (lw != nullptr)
            ToWorld(*lw, Seal(out));
        else
            ToClient(c.id, Seal(out));
    }
    return true;
}

void GameServer::HandleExchange(Client& c, int messageID, Packet& p) {
    const int32_t index = p.ReadInt();
    const bool npc = messageID == static_cast<int>(ClientPackets::npcTrade);
    const std::vector<GameData::Exchange>& list = npc ? config.data.npcTrades : config.data.seedStationTrades;
    bool done = false;
    // Both blocks stand in worlds; a player in none has no trader to ask.
    if (WorldOf(c) != nullptr && index >= 0 && static_cast<size_t>(index) < list.size() &&
        c.exchangeLimit.Allow(Now())) {
        const GameData::Exchange& recipe = list[static_cast<size_t>(index)];
        if (recipe.givesID != 0 && recipe.gives > 0 && !recipe.price.empty()) {
            std::map<int, long long> changes;
            for (const auto& [item, amount] : recipe.price)
                changes[item] -= amount;
            changes[recipe.givesID] += recipe.gives;
            done = ApplyChanges(c, changes);
        }
    }
    // The counts and the result are one account row, so one save keeps the
    // exchange whole: it is stored entirely or, should the save fail, stays
    // pending in memory for the next one.
    if (done) {
        try {
            SaveChanges();
        } catch (const std::exception& e) {
            engine::Log::Errorf("Saving the exchange of {} failed: {}", c.account->name, e.what());
        }
    }
    Packet out(npc ? ServerPackets::npcTradeResult : ServerPackets::seedStationTradeResult);
    out.Write(done);
    if (npc) {
        out.Write(static_cast<int32_t>(index));
        out.Write(static_cast<int32_t>(done ? list[static_cast<size_t>(index)].givesID : 0));
    }
    ToClient(c.id, Seal(out));
}

}  // namespace tessera::server
