/*
 * Sends a client the shop packs and news from the game data, sells packs for orbels, and turns
 * planted seeds into what they grow into. A purchase looks its pack up by id in the list
 * SendShopAndNews sends, changes account and inventory in memory, saves, and then reports the new
 * balance and item totals. GrowSeeds answers no client request: it walks one world's map of due
 * times and tells that world about each tile it changes.
 */
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"

#include <nlohmann/json.hpp>

// Shop packs, news and growing seeds.

namespace tessera::server {

// Entries are joined by a pipe with none at either end, so two packs arrive as first|second. An
// empty list sends no packet.
void GameServer::SendShopAndNews(Client& c) {
    if (!config.data.packs.empty()) {
        std::string list;
        for (const auto& pack : config.data.packs) {
            if (!list.empty()) list += "|";
            list += pack.json;
        }
        Packet p(ServerPackets::sendPackData);
        p.Write(list);
        ToClient(c.id, Seal(p));
    }
    if (!config.data.news.empty()) {
        std::string list;
        for (const auto& news : config.data.news) {
            if (!list.empty()) list += "|";
            list += nlohmann::json{{"id", news.id},
                                   {"title", news.title},
                                   {"details", news.details},
                                   {"imageURL", config.httpBaseUrl + news.image}}
                        .dump();
        }
        Packet p(ServerPackets::sendNews);
        p.Write(list);
        ToClient(c.id, Seal(p));
    }
}

void GameServer::HandleBuyPack(Client& c, Packet& p) {
    int packID = p.ReadInt();
    if (!c.editLimit.Allow(Now())) return;
    const GameData::Pack* pack = nullptr;
    for (const auto& candidate : config.data.packs) {
        if (candidate.id == packID) pack = &candidate;
    }
    if (!pack) {
        SendNotification(c, "<color=red>Warning", "This pack is not in the shop.", 3.0f);
        return;
    }
    // A cost of 0 passes as a free pack. A negative cost is refused, because subtracting it would
    // add orbels.
    if (pack->cost < 0 || c.account->orbels < pack->cost) {
        SendNotification(c, "<color=red>Warning", "You don't have enough orbels!", 3.0f);
        return;
    }
    // Coins and items change together in memory and are stored in one
    // transaction, so a stop at any moment leaves the purchase whole or absent.
    c.account->orbels -= pack->cost;
    std::vector<int> changed;
    for (const auto& [item, count] : pack->items) {
        if (!catalog.Has(item) || item == 0 || count <= 0) continue;
        c.inventory.Add(item, count);
        changed.push_back(item);
    }
    c.accountDirty = true;
    try {
        SaveChanges();
    } catch (const std::exception& e) {
        // Still dirty: the next save stores coins and items together.
        engine::Log::Errorf("Saving the purchase of {} by {} failed: {}", pack->title, c.account->name,
                            e.what());
    }
    Packet coins(ServerPackets::sendOrbelCount);
    coins.Write(static_cast<int64_t>(c.account->orbels));
    ToClient(c.id, Seal(coins));
    // Each message carries the total now held, read back from the inventory, not the amount the
    // pack added.
    for (int item : changed) {
        Packet count(ServerPackets::editInventoryData);
        count.Write(static_cast<int32_t>(item));
        count.Write(static_cast<int32_t>(c.inventory.Count(item)));
        ToClient(c.id, Seal(count));
    }
    SendNotification(c, "Shop", "You bought " + pack->title + "!", 3.0f);
}

void GameServer::GrowSeeds(LoadedWorld& lw, double now) {
    World& w = lw.world;
    for (auto it = w.Growing().begin(); it != w.Growing().end();) {
        // A seed grows once its due time is reached: one due at 100 still waits at 99.9 and grows
        // at 100.
        if (it->second > now) {
            ++it;
            continue;
        }
        auto [x, y] = it->first;
        // Erasing returns the next entry, which keeps the loop valid. The entry goes before the
        // table lookup, so a tile with no grown form is not tried again on the next call.
        it = w.Growing().erase(it);
        Tile& tile = w.At(World::kForeground, x, y);
        auto grows = config.data.grows.find(tile.id);
        if (grows == config.data.grows.end() || !catalog.Has(grows->second)) continue;
        tile.id = grows->second;
        tile.health = catalog.HealthOf(tile.id);
        w.ClearDamage(World::kForeground, x, y);
        w.dirty = true;
        ToWorld(lw, EditFrame(w, World::kForeground, x, y, 0));
    }
}

}  // namespace tessera::server
