#include <algorithm>
#include <cmath>
#include <random>

#include <fmt/format.h>

#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"
#include "server/game/TextRules.h"

// Casting, bites and catches, the lines the others see, and lure boxes.
//
// A cast is one request: a worn rod, a held lure with a catch table, and
// water within reach. It is answered once, after a random wait, with
// FishingResult and only then the count changes, so the client's own add and
// the absolute counts agree. Every answered cast costs one lure, a miss too;
// a refused one costs nothing.

namespace tessera::server {
namespace {

// Between two "come back later" lines of a lure box, so a held or repeated
// press does not flood the chat.
constexpr double kLureBoxNoticeSeconds = 2.0;
// Both requests of one tap arrive back to back; a refused one's twin within
// this time is not answered a second time.
constexpr double kTwinSeconds = 0.5;

float Distance(engine::Vector2 a, engine::Vector2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool Finite(engine::Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

void GameServer::HandleFishingLine(Client& c, int messageID, Packet& p) {
    LoadedWorld* lw = WorldOf(c);
    if (messageID == static_cast<int>(ClientPackets::fishingLineStart)) {
        // 20 is also the crafting request (two small ints). A line always
        // starts at a tile centre, so both floats are at least one half;
        // anything else is not a line and is left alone.
        engine::Vector2 water = p.ReadVector2();
        if (!lw || !Finite(water) || water.x < 0.5f || water.y < 0.5f) return;
        if (water.x > static_cast<float>(lw->world.Width()) ||
            water.y > static_cast<float>(lw->world.Height()))
            return;
        if (!c.relayLimit.Allow(Now())) return;
        c.lineShown = true;
        Packet out(ServerPackets::fishingLineStart);
        out.Write(static_cast<int32_t>(c.id));
        out.Write(water);
        ToWorld(*lw, Seal(out), c.id);
        return;
    }
    p.ReadInt();
    if (!lw || !c.relayLimit.Allow(Now())) return;
    c.lineShown = false;
    Packet out(ServerPackets::fishingLineStop);
    out.Write(static_cast<int32_t>(c.id));
    ToWorld(*lw, Seal(out), c.id);
}

void GameServer::HandleFishingRequest(Client& c, Packet& p) {
    p.ReadInt();  // the block the client saw; the server's own tile decides
    const int x = p.ReadInt();
    const int y = p.ReadInt();
    const int lureID = p.ReadInt();
    LoadedWorld* lw = WorldOf(c);
    if (!lw) return;
    // The input loop and the fishing manager may both ask for one tap: while
    // a cast is out, any further request is that twin or a flood.
    if (c.cast) return;
    const double now = Now();
    const Client::Refusal& last = c.refused;
    if (last.at >= 0.0 && now - last.at < kTwinSeconds && last.x == x && last.y == y && last.lureID == lureID)
        return;
    if (!c.castLimit.Allow(now)) return;
    const World& w = lw->world;
    const bool water = w.Inside(x, y) && w.At(World::kForeground, x, y).id == config.data.Role("water", 23);
    const bool nearby = Distance(c.position, engine::Vector2(static_cast<float>(x), static_cast<float>(y))) <=
                        config.fishingReach;
    const auto table = config.data.catches.find(lureID);
    const bool lure =
        table != config.data.catches.end() && !table->second.empty() && c.inventory.Count(lureID) > 0;
    const bool rod = std::any_of(c.clothes.begin(), c.clothes.end(), [&](int worn) {
        return worn != 0 &&
               std::find(config.data.rods.begin(), config.data.rods.end(), worn) != config.data.rods.end();
    });
    if (!water || !nearby || !lure || !rod) {
        // A miss at once, so the caster's line is reeled in instead of
        // hanging until its own time-out.
        c.refused = Client::Refusal{x, y, lureID, now};
        SendFishingResult(c, -1, 0);
        return;
    }
    const double low = std::max(0.0, config.biteMinSeconds);
    const double high = std::max(low, config.biteMaxSeconds);
    c.cast = Client::Cast{lureID, now + std::uniform_real_distribution<double>(low, high)(fishingRng)};
}

void GameServer::ResolveCasts(double now) {
    for (auto& [id, c] : clients) {
        if (c.cast && now >= c.cast->resultAt) ResolveCast(c);
    }
}

void GameServer::ResolveCast(Client& c) {
    const int lureID = c.cast->lureID;
    c.cast.reset();
    // The lure may have been dropped, traded or used up while the line was out.
    const auto table = config.data.catches.find(lureID);
    if (table == config.data.catches.end() || c.inventory.Count(lureID) <= 0) {
        SendFishingResult(c, -1, 0);
        return;
    }
    long long total = 0;
    for (const GameData::Catch& row : table->second)
        total += row.weight;
    GameData::Catch drawn;
    if (total > 0) {
        long long roll = static_cast<long long>(fishingRng() % static_cast<uint64_t>(total));
        for (const GameData::Catch& row : table->second) {
            if (roll < row.weight) {
                drawn = row;
                break;
            }
            roll -= row.weight;
        }
    }
    int itemID = drawn.itemID, amount = 0;
    if (itemID >= 0 && catalog.Has(itemID) && itemID != ItemCatalog::kAir) {
        amount = std::min(drawn.amount, Inventory::kMaxStack - c.inventory.Count(itemID));
    }
    if (amount <= 0) {
        itemID = -1;
        amount = 0;
    }
    SendFishingResult(c, itemID, amount);
    SetCount(c, lureID, c.inventory.Count(lureID) - 1);
    if (amount > 0) SetCount(c, itemID, c.inventory.Count(itemID) + amount);
}

void GameServer::SendFishingResult(Client& c, int itemID, int amount) {
    Packet out(ServerPackets::FishingResult);
    out.Write(static_cast<int32_t>(itemID));
    out.Write(static_cast<int32_t>(amount));
    ToClient(c.id, Seal(out));
}

void GameServer::EndFishing(Client& c, const LoadedWorld& lw) {
    c.cast.reset();
    if (!c.lineShown) return;
    c.lineShown = false;
    Packet out(ServerPackets::fishingLineStop);
    out.Write(static_cast<int32_t>(c.id));
    ToWorld(lw, Seal(out), c.id);
}

void GameServer::HandleLureBox(Client& c, Packet& p) {
    const int x = p.ReadInt();
    const int y = p.ReadInt();
    LoadedWorld* lw = WorldOf(c);
    const GameData::LureBox& box = config.data.lureBox;
    if (!lw || !lw->world.Inside(x, y) || lw->world.At(World::kForeground, x, y).id != box.blockID) return;
    if (Distance(c.position, engine::Vector2(static_cast<float>(x), static_cast<float>(y))) > config.reach)
        return;
    if (!catalog.Has(box.gives) || box.gives == ItemCatalog::kAir || box.amount <= 0) return;
    const double now = Now();
    double& next = lureBoxNext[TextRules::Lower(c.account->name)];
    if (now < next) {
        // One press may send two clicks (the wrench's and the world's own
        // rule); only a later press is told to wait.
        const bool samePress = now - (next - box.seconds) < 1.0;
        if (!samePress && now >= c.lureNoticeAt) {
            c.lureNoticeAt = now + kLureBoxNoticeSeconds;
            SendLine(c, fmt::format("The lure box is empty for now. Come back in {} seconds.",
                                    static_cast<long long>(std::ceil(next - now))));
        }
        return;
    }
    const int room = Inventory::kMaxStack - c.inventory.Count(box.gives);
    const int amount = std::min(box.amount, room);
    if (amount <= 0) return;
    next = now + box.seconds;
    SetCount(c, box.gives, c.inventory.Count(box.gives) + amount);
    SendLine(c, fmt::format("The lure box gave you {} x{}.", catalog.Get(box.gives).name, amount));
}

}  // namespace tessera::server
