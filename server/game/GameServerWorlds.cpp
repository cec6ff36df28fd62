#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "protocol/ClientPackets.h"
#include "protocol/Compress.h"
#include "protocol/ServerPackets.h"
#include "server/game/EffectItems.h"
#include "server/game/GameServer.h"
#include "server/game/TextRules.h"

// Entering and leaving worlds, and the relays between the players of one.

namespace tessera::server {
namespace {

constexpr int kReplyLeft = 1, kReplyNoWorld = 3;

bool Finite(engine::Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

GameServer::LoadedWorld& GameServer::OpenWorld(const std::string& name) {
    auto it = worlds.find(name);
    if (it != worlds.end()) return *it->second;
    auto lw = std::make_unique<LoadedWorld>();
    if (std::optional<World> stored = store.LoadWorld(name)) {
        lw->world = std::move(*stored);
    } else {
        // The same name always generates the same world, so a fresh one is
        // stored only once something in it changes (by the next save, with
        // the inventories it touched). Merely visiting names writes nothing:
        // a row is about 100 KB, and joins alone would otherwise fill the disk.
        lw->world = generator.Generate(name);
    }
    // Planting and damage times are not stored: seeds found on load start
    // growing afresh, and tiles left damaged are whole again.
    World& w = lw->world;
    for (int y = 0; y < w.Height(); ++y) {
        for (int x = 0; x < w.Width(); ++x) {
            auto grow = config.data.growSeconds.find(w.At(World::kForeground, x, y).id);
            if (grow != config.data.growSeconds.end()) w.Growing()[{x, y}] = Now() + grow->second;
            for (int layer = 0; layer < 2; ++layer) {
                Tile& tile = w.At(layer, x, y);
                // A stored item the catalog no longer has would break every
                // client's world loading; the tile is emptied instead.
                if (!catalog.Has(tile.id)) tile.id = 0;
                tile.health = catalog.HealthOf(tile.id);
            }
        }
    }
    // The same goes for pickups, which every client draws from the catalog.
    std::erase_if(w.Drops(), [&](const auto& entry) {
        return entry.second.itemID == 0 || !catalog.Has(entry.second.itemID);
    });
    return *worlds.emplace(name, std::move(lw)).first->second;
}

Frame GameServer::SpawnFrame(const Client& c) {
    Packet p(ServerPackets::spawnPlayer);
    p.Write(static_cast<int32_t>(c.id));
    p.Write(c.account->name);
    p.Write(static_cast<int32_t>(c.account->role));
    p.Write(c.culture);
    p.Write(c.position);
    p.Write(c.scale);
    p.Write(engine::Vector2(0.6f, 0.95f));
    p.Write(CostumeList(c));
    p.Write(c.account->bio);
    p.Write(static_cast<int32_t>(c.account->level));
    return Seal(p);
}

void GameServer::HandleJoin(Client& c, Packet& p) {
    p.ReadInt();
    p.ReadString();
    std::string requested = p.ReadString();
    std::string culture = p.ReadString();
    std::optional<std::string> name = TextRules::NormalizeWorldName(requested);
    // A refused join is still answered: the client waits on its loading
    // screen until either the world or reply 3 arrives.
    if (!name || !c.joinLimit.Allow(Now())) {
        Packet reply(ServerPackets::reply);
        reply.Write(static_cast<int32_t>(kReplyNoWorld));
        ToClient(c.id, Seal(reply));
        return;
    }
    if (!c.world.empty()) {
        Packet reply(ServerPackets::reply);
        reply.Write(static_cast<int32_t>(kReplyLeft));
        ToClient(c.id, Seal(reply));
        LeaveWorld(c, false);
    }
    culture.resize(std::min<size_t>(culture.size(), 16));
    c.culture = TextRules::StripRichText(culture, 16);
    LoadedWorld& lw = OpenWorld(*name);
    World& w = lw.world;
    c.world = *name;
    c.position = engine::Vector2(static_cast<float>(w.doorX), static_cast<float>(w.doorY));
    c.moveBudget.Reset(Now());
    c.scale = engine::Vector2(1.0f, 1.0f);

    std::string fg = Compress::CompressString(w.TileListText(World::kForeground));
    std::string bg = Compress::CompressString(w.TileListText(World::kBackground));
    Packet data(ServerPackets::tempWorldData);
    data.Write(w.Name());
    data.Write(static_cast<int32_t>(w.Width()));
    data.Write(static_cast<int32_t>(w.Height()));
    data.Write(static_cast<int32_t>(fg.size()));
    data.Write(static_cast<int32_t>(bg.size()));
    data.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(fg.data()), fg.size()));
    data.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bg.data()), bg.size()));
    data.Write(w.backgroundColor);
    data.Write(w.SignListText());
    data.Write(static_cast<int32_t>(w.owner.empty() ? w.value : 0));
    data.Write(w.owner);
    WritePanelIcons(w, data);
    data.Write(w.theme);
    ToClient(c.id, Seal(data));

    for (const auto& [id, drop] : w.Drops()) {
        Packet d(ServerPackets::createDroppedItem);
        d.Write(static_cast<int32_t>(drop.id));
        d.Write(static_cast<int32_t>(drop.itemID));
        d.Write(static_cast<int32_t>(drop.quantity));
        d.Write(drop.position);
        ToClient(c.id, Seal(d));
    }
    for (int other : lw.players) {
        if (Client* o = Find(other)) ToClient(c.id, SpawnFrame(*o));
    }
    lw.players.insert(c.id);
    ToWorld(lw, SpawnFrame(c));
    engine::Log::Infof("{} joined world {} ({} players)", c.account->name, *name, lw.players.size());
}

void GameServer::LeaveWorld(Client& c, bool silent) {
    // A trade joins two players of one world, so it ends with nothing moved.
    if (c.account) EndTrade(c, c.account->name + " left, so the trade was cancelled.");
    LoadedWorld* lw = WorldOf(c);
    c.world.clear();
    c.movePending = false;
    c.sizePending = false;
    c.animationPending = -1;
    if (!lw) {
        c.cast.reset();
        c.lineShown = false;
        return;
    }
    lw->players.erase(c.id);
    EndFishing(c, *lw);
    Packet p(ServerPackets::disconnectUser);
    p.Write(static_cast<int32_t>(c.id));
    p.Write(silent);
    ToWorld(*lw, Seal(p));
    // An empty world stays loaded until a save has stored it together with
    // the accounts that changed it; SaveChanges then unloads it.
}

void GameServer::HandleLeave(Client& c, Packet& p) {
    p.ReadInt();
    if (c.world.empty()) return;
    Packet reply(ServerPackets::reply);
    reply.Write(static_cast<int32_t>(kReplyLeft));
    ToClient(c.id, Seal(reply));
    LeaveWorld(c, false);
    SaveChanges();
}

void GameServer::HandleMovement(Client& c, Packet& p) {
    engine::Vector3 pos = p.ReadVector3();
    LoadedWorld* lw = WorldOf(c);
    if (!lw) return;
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
    const World& w = lw->world;
    const engine::Vector2 to(std::clamp(pos.x, -1.0f, static_cast<float>(w.Width())),
                             std::clamp(pos.y, -1.0f, static_cast<float>(w.Height())));
    // A move farther than walking, jumping and falling allow is neither
    // taken nor relayed, so reach is never judged from a claimed position;
    // the player stays where it was last seen. Noclip moves freely.
    if (c.noclip) {
        c.moveBudget.Reset(Now());
    } else if (!c.moveBudget.Spend(c.position, to, Now())) {
        return;
    }
    // An accepted position is always taken, so reach and pickups follow the
    // player; only the fan-out is limited. A held-back position goes out on
    // the next tick, because a client that stops moving sends nothing more.
    c.position = to;
    if (!c.moveLimit.Allow(Now())) {
        c.movePending = true;
        return;
    }
    RelayPosition(c, *lw);
}

void GameServer::RelayPosition(Client& c, const LoadedWorld& lw) {
    c.movePending = false;
    Packet out(ServerPackets::playerPosition);
    out.Write(static_cast<int32_t>(c.id));
    out.Write(c.position);
    ToWorldUdp(lw, Seal(out), c.id);
}

void GameServer::HandleSize(Client& c, Packet& p) {
    engine::Vector3 size = p.ReadVector3();
    LoadedWorld* lw = WorldOf(c);
    if (!lw) return;
    engine::Vector2 scale(size.x, size.y);
    if (!Finite(scale) || std::fabs(scale.x) > 4.0f || std::fabs(scale.y) > 4.0f) return;
    c.scale = scale;
    if (!c.relayLimit.Allow(Now())) {
        c.sizePending = true;
        return;
    }
    RelaySize(c, *lw);
}

void GameServer::RelaySize(Client& c, const LoadedWorld& lw) {
    c.sizePending = false;
    Packet out(ServerPackets::playerSize);
    out.Write(static_cast<int32_t>(c.id));
    out.Write(c.scale);
    ToWorld(lw, Seal(out), c.id);
}

void GameServer::HandleAnimation(Client& c, Packet& p) {
    int animation = p.ReadInt();
    LoadedWorld* lw = WorldOf(c);
    if (!lw || animation < 0 || animation > 4) return;
    if (!c.relayLimit.Allow(Now())) {
        c.animationPending = animation;
        return;
    }
    RelayAnimation(c, *lw, animation);
}

// The echo goes to the sender too: its shown animation changes only on it.
void GameServer::RelayAnimation(Client& c, const LoadedWorld& lw, int animation) {
    c.animationPending = -1;
    Packet out(ServerPackets::changeAnimation);
    out.Write(static_cast<int32_t>(c.id));
    out.Write(static_cast<int32_t>(animation));
    ToWorld(lw, Seal(out));
}

void GameServer::HandleEffect(Client& c, int messageID, Packet& p) {
    // Payload sizes in bytes of the effect messages this server relays.
    static const std::map<int, int> kPayload = {{45, 12}, {46, 8},  {47, 9}, {48, 9},   {49, 16}, {50, 8},
                                                {51, 16}, {53, 16}, {77, 8}, {78, 16},  {88, 17}, {90, 16},
                                                {91, 8},  {95, 16}, {96, 8}, {100, 17}, {101, 8}};
    auto it = kPayload.find(messageID);
    LoadedWorld* lw = WorldOf(c);
    if (it == kPayload.end() || !lw) return;
    if (p.UnreadLength() != it->second) throw PacketError("Could not read value of type 'byte[]'!");
    // Only the effects of what the sender has on; checked before the budget,
    // so refused messages do not spend it.
    const int item = EffectItem(messageID);
    if (std::find(c.clothes.begin(), c.clothes.end(), item) == c.clothes.end()) return;
    if (!c.effectLimit.Allow(Now())) return;
    int length = messageID == 45 ? 8 : it->second;
    Packet::Bytes payload = p.ReadBytes(length);
    Packet out(messageID);
    out.Write(payload);
    // The sender's id comes from the connection, never from the message.
    if (messageID == 45 || messageID == 51 || messageID == 53) out.Write(static_cast<int32_t>(c.id));
    ToWorld(*lw, Seal(out), c.id);
}

}  // namespace tessera::server
