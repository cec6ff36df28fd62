#include "server/game/GameServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "protocol/ClientPackets.h"
#include "protocol/Compress.h"
#include "protocol/ServerPackets.h"
#include "server/game/TextRules.h"

namespace tessera::server {

GameServer::GameServer(GameConfig config_, const ItemCatalog& catalog_, Store& store_, Transport& transport_)
    : config(std::move(config_)),
      catalog(catalog_),
      store(store_),
      transport(transport_),
      generator(catalog_, config.data),
      dropRng(config.dropSeed) {
    if (!config.clock) {
        auto start = std::chrono::steady_clock::now();
        config.clock = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    }
    Packet p(ServerPackets::sendItemData);
    p.Write(static_cast<int32_t>(catalog.Count()));
    for (const auto& item : catalog.Items()) {
        p.Write(static_cast<int32_t>(item.json.size()));
        p.Write(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(item.json.data()), item.json.size()));
    }
    catalogFrame = Seal(p);
}

GameServer::~GameServer() = default;

Frame GameServer::Seal(Packet& p) {
    p.WriteLength();
    return std::make_shared<const std::vector<uint8_t>>(p.ToArray());
}

void GameServer::ToClient(int clientID, const Frame& f) {
    transport.SendTcp(clientID, f);
}

void GameServer::ToWorld(const LoadedWorld& lw, const Frame& f, int except) {
    for (int id : lw.players) {
        if (id != except) transport.SendTcp(id, f);
    }
}

void GameServer::ToWorldUdp(const LoadedWorld& lw, const Frame& f, int except) {
    std::vector<int>& ids = udpRecipients;
    ids.clear();
    for (int id : lw.players) {
        if (id != except) ids.push_back(id);
    }
    transport.SendUdpToMany(ids, f);
}

GameServer::Client* GameServer::Find(int clientID) {
    auto it = clients.find(clientID);
    return it == clients.end() ? nullptr : &it->second;
}

GameServer::LoadedWorld* GameServer::WorldOf(const Client& c) {
    if (c.world.empty()) return nullptr;
    auto it = worlds.find(c.world);
    return it == worlds.end() ? nullptr : it->second.get();
}

int GameServer::PlayersIn(const std::string& worldName) const {
    auto it = worlds.find(worldName);
    return it == worlds.end() ? 0 : static_cast<int>(it->second->players.size());
}

void GameServer::OnConnect(int clientID, const std::string& address) {
    Client& c = clients[clientID];
    c.id = clientID;
    c.address = address;
    engine::Log::Infof("Connection {} from {}", clientID, address);
    Packet p(ServerPackets::welcome);
    p.Write("Welcome to Tessera!");
    p.Write(static_cast<int32_t>(clientID));
    p.Write(config.atlasUrl);
    ToClient(clientID, Seal(p));
}

void GameServer::OnDisconnect(int clientID) {
    Client* c = Find(clientID);
    if (!c) return;
    // A failed save must not keep the session half open: the account would
    // stay "in game" for good.
    try {
        LeaveWorld(*c, false);
        SaveClient(*c);
    } catch (const std::exception& e) {
        engine::Log::Errorf("Saving for connection {} failed: {}", clientID, e.what());
    }
    if (c->account) {
        online.erase(TextRules::Lower(c->account->name));
        engine::Log::Infof("Connection {} closed ({})", clientID, c->account->name);
    } else {
        engine::Log::Infof("Connection {} closed", clientID);
    }
    clients.erase(clientID);
}

bool GameServer::OnTcpMessage(int clientID, std::span<const uint8_t> body) {
    Client* c = Find(clientID);
    if (!c) return false;
    try {
        Packet p(body);
        int id = p.ReadInt();
        if (id == static_cast<int>(ClientPackets::authUser)) {
            HandleAuth(*c, p);
            return true;
        }
        // Everything else needs a logged-in account.
        if (!c->account) return true;
        switch (static_cast<ClientPackets>(id)) {
            case ClientPackets::welcomeReceived:
                HandleJoin(*c, p);
                break;
            case ClientPackets::leaveWorld:
                HandleLeave(*c, p);
                break;
            case ClientPackets::editWorldData:
                HandleEdit(*c, p);
                break;
            case ClientPackets::takeDroppedItem:
                HandleTakeDrop(*c, p);
                break;
            case ClientPackets::sendChatMessage:
                HandleChat(*c, p);
                break;
            case ClientPackets::itemAction:
                HandleItemAction(*c, p);
                break;
            case ClientPackets::playerSize:
                HandleSize(*c, p);
                break;
            case ClientPackets::editSignText:
                HandleSignText(*c, p);
                break;
            case ClientPackets::wearCostume:
                HandleWear(*c, p);
                break;
            case ClientPackets::changeAnimation:
                HandleAnimation(*c, p);
                break;
            case ClientPackets::changeBio:
                HandleBio(*c, p);
                break;
            case ClientPackets::changeAuthData:
                HandleAuthData(*c, p);
                break;
            case ClientPackets::fishingLineStart:
            case ClientPackets::fishingLineStop:
                HandleFishingLine(*c, id, p);
                break;
            case ClientPackets::buyPack:
                HandleBuyPack(*c, p);
                break;
            case ClientPackets::playerMovement:
                HandleMovement(*c, p);
                break;
            default:
                if (id >= 45 && id <= 101) HandleEffect(*c, id, p);
                break;
        }
        return true;
    } catch (const PacketError& e) {
        engine::Log::Warningf("Malformed message from {}: {}", clientID, e.what());
        return false;
    } catch (const std::exception& e) {
        // Storage and other failures end this connection, not the server.
        engine::Log::Errorf("Message from {} failed: {}", clientID, e.what());
        return false;
    }
}

bool GameServer::OnUdpMessage(int clientID, std::span<const uint8_t> body) {
    Client* c = Find(clientID);
    if (!c || !c->account) return true;
    try {
        Packet p(body);
        if (p.ReadInt() == static_cast<int>(ClientPackets::playerMovement)) HandleMovement(*c, p);
        return true;
    } catch (const PacketError&) {
        return false;
    } catch (const std::exception& e) {
        engine::Log::Errorf("Datagram from {} failed: {}", clientID, e.what());
        return false;
    }
}

void GameServer::Tick() {
    double now = Now();
    for (auto& [name, lw] : worlds) {
        GrowSeeds(*lw, now);
        for (int id : lw->players) {
            Client* c = Find(id);
            if (c && c->movePending) RelayPosition(*c, *lw);
        }
        for (auto [layer, x, y] : lw->world.HealTiles(catalog, now, config.healSeconds)) {
            ToWorld(*lw, EditFrame(lw->world, layer, x, y, 0));
        }
    }
}

void GameServer::SaveAll() {
    Save(true);
}

void GameServer::SaveChanges() {
    Save(false);
}

void GameServer::Save(bool everything) {
    store.Batch([&] {
        for (auto& [id, c] : clients) {
            if (c.account && (everything || c.accountDirty)) SaveClient(c);
        }
        for (auto& [name, lw] : worlds) {
            if (!everything && !lw->world.dirty) continue;
            store.SaveWorld(lw->world);
            lw->world.dirty = false;
        }
    });
}

}  // namespace tessera::server
