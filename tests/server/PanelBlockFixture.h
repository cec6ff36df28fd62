#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameHarness.h"
#include "server/game/PanelBlocks.h"
#include "server/store/PasswordHash.h"

namespace tessera::server::test {

// The fixture catalog as JSON, long enough to hold every panel block at its
// catalog id, with the five container blocks as solid blocks of three hits.
inline nlohmann::json PanelBlockItems() {
    std::ifstream file(FixtureDir() + "/items.json");
    auto items = nlohmann::json::parse(file);
    while (items.size() <= static_cast<size_t>(PanelBlockIDs::kBlockCollector))
        items.push_back(
            {{"name", "Filler " + std::to_string(items.size())}, {"typeID", 2}, {"isDropable", true}});
    for (int block : {PanelBlockIDs::kStorageBox, PanelBlockIDs::kSmokehouse, PanelBlockIDs::kDisplayBlock,
                      PanelBlockIDs::kDonationBox, PanelBlockIDs::kBlockCollector})
        items[static_cast<size_t>(block)] = {{"name", "Panel Block " + std::to_string(block)},
                                             {"typeID", 1},
                                             {"isDropable", true},
                                             {"isSolid", true},
                                             {"health", 3},
                                             {"collisionType", 1}};
    return items;
}

// A game server over the harness's store with a block placed in START by
// its owner, and the requests of the players who use it.
class PanelBlockFixture : public ::testing::Test {
protected:
    static constexpr int kOwner = 1, kBob = 2, kCara = 3;

    // A server on `catalog` over the harness's store, with `configure`'s
    // additions to its settings; called again, it is a restart.
    void StartServer(ItemCatalog catalog, const std::function<void(GameConfig&)>& configure = nullptr) {
        h.game.reset();
        h.catalog = std::move(catalog);
        GameConfig config;
        config.atlasUrl = "http://127.0.0.1:1/atlas.png";
        config.hashCost = PasswordHash::Cost::Minimum;
        config.clock = [this] { return h.now; };
        if (configure) configure(config);
        h.game = std::make_unique<GameServer>(config, h.catalog, *h.store, h.transport);
    }

    // The owner enters START holding `ownerHolds` and one `blockID`, and
    // places the block on `tile`, two tiles right of its spawn.
    void PlaceBlock(int blockID, const std::map<int, int>& ownerHolds) {
        std::map<int, int> holds = ownerHolds;
        holds[blockID] += 1;
        h.EnterHolding(kOwner, "olga", "START", holds);
        const engine::Vector2 spawn = h.at[kOwner];
        tile = {std::round(spawn.x) + 2, std::round(spawn.y)};
        h.Edit(kOwner, blockID, tile.x + 0.5f, tile.y + 0.5f);
        ASSERT_EQ(Count(kOwner, blockID), holds[blockID] - 1) << "the block was not placed";
        h.now += 1.0;
    }

    void Send(int client, ClientPackets id, engine::Vector2 at, std::vector<int32_t> ints = {}) {
        Packet p(id);
        p.Write(at);
        for (int32_t v : ints)
            p.Write(v);
        h.Message(client, p);
        h.now += 0.2;  // a player's presses, not a flood
    }
    void Send(int client, ClientPackets id, std::initializer_list<int32_t> ints = {}) {
        Send(client, id, tile, ints);
    }

    // The client's count of an item as the server last told it, after
    // reading (and checking) everything it was sent since the last read.
    virtual int Count(int client, int item) = 0;

    // Notes `s` when it tells `client` a new count of an item.
    void NoteCount(int client, const Sent& s) {
        if (s.id != static_cast<int>(ServerPackets::editInventoryData)) return;
        Packet p = s.Open();
        const int item = p.ReadInt();
        counts[client][item] = p.ReadInt();
    }
    // The client's count of an item as the server last told it (or as
    // stored before it entered), without taking its messages.
    int Known(int client, int item) {
        auto& known = counts[client];
        auto it = known.find(item);
        if (it != known.end()) return it->second;
        return Stored(NameOf(client), item);
    }
    static std::string NameOf(int client) {
        return client == kOwner ? "olga" : client == kBob ? "bob" : "cara";
    }
    // `client` logs in again, after a restart, and enters START.
    void LogBackIn(int client) {
        const std::string name = NameOf(client);
        h.game->OnConnect(client, "127.0.0.1");
        ASSERT_EQ(h.Auth(client, name, "secret-" + name, true), 0);
        h.Join(client, "START");
    }
    int Stored(const std::string& name, int item) {
        return Inventory::FromStorageJson(h.store->FindAccount(name)->inventory).Count(item);
    }
    // The block on `tile` as the store holds START now.
    const PanelBlock* StoredBlock() {
        std::optional<World> w = h.store->LoadWorld("START");
        if (!w) return nullptr;
        storedWorld = std::move(*w);
        return storedWorld.Panels().Find(static_cast<int>(tile.x), static_cast<int>(tile.y));
    }

    GameHarness h;
    engine::Vector2 tile;
    std::map<int, std::map<int, int>> counts;
    World storedWorld;
};

}  // namespace tessera::server::test
