#include <fmt/format.h>

#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"

#include <nlohmann/json.hpp>

// Shop packs, news and growing seeds.

namespace tessera::server {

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
    if (!pack) return;
    if (pack->cost < 0 || c.account->orbels < pack->cost) {
        SendNotification(c, "<color=red>Warning", "You don't have enough orbels!", 3.0f);
        return;
    }
    c.account->orbels -= pack->cost;
    for (const auto& [item, count] : pack->items) {
        if (catalog.Has(item) && item != 0 && count > 0) SetCount(c, item, c.inventory.Count(item) + count);
    }
    c.accountDirty = true;
    // Coins are stored at once, with everything else that changed.
    SaveChanges();
    Packet coins(ServerPackets::sendOrbelCount);
    coins.Write(static_cast<int64_t>(c.account->orbels));
    ToClient(c.id, Seal(coins));
    SendNotification(c, "Shop", "You bought " + pack->title + "!", 3.0f);
}

void GameServer::GrowSeeds(LoadedWorld& lw, double now) {
    World& w = lw.world;
    for (auto it = w.Growing().begin(); it != w.Growing().end();) {
        if (it->second > now) {
            ++it;
            continue;
        }
        auto [x, y] = it->first;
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
