#include <fmt/format.h>

#include "engine/core/Log.h"
#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"
#include "server/game/TextRules.h"

// Player-to-player trade. A trade joins two players of one world; each side
// offers up to kTradeRows items, and the items move only when both sides have
// accepted the offers as they stand. The swap re-checks both inventories and
// is stored in the save that follows it at once, so both accounts change in
// one transaction or neither does. Every way out of a trade other than the
// swap (cancel, leaving the world, disconnecting, a server stop) moves nothing.

namespace tessera::server {
namespace {

constexpr int kActionAccept = 0;
constexpr int kActionCancel = 1;

std::string TradeLine(const std::string& text) {
    return "<color=#FFD293>" + text + "</color>";
}

}  // namespace

GameServer::TradeSide* GameServer::TradeOf(const Client& c) {
    auto it = trades.find(c.id);
    return it == trades.end() ? nullptr : &it->second;
}

void GameServer::AskTrade(Client& c, LoadedWorld& lw, const std::string& name) {
    if (!TextRules::IsValidUserName(name)) {
        SendLine(c, TradeLine("Usage: /trade NAME"));
        return;
    }
    Client* other = nullptr;
    for (int id : lw.players) {
        Client* candidate = Find(id);
        if (candidate && candidate->account &&
            TextRules::Lower(candidate->account->name) == TextRules::Lower(name)) {
            other = candidate;
        }
    }
    if (!other) {
        SendLine(c, TradeLine("There is nobody called " + name + " in this world."));
        return;
    }
    if (other->id == c.id) {
        SendLine(c, TradeLine("You cannot trade with yourself."));
        return;
    }
    if (TradeOf(c)) {
        SendLine(c, TradeLine("You are already trading."));
        return;
    }
    if (TradeOf(*other)) {
        SendLine(c, TradeLine(other->account->name + " is already trading."));
        return;
    }
    auto asked = tradeAsks.find(other->id);
    if (asked == tradeAsks.end() || asked->second != c.id) {
        // The other player answers by asking back; a new ask replaces the old.
        tradeAsks[c.id] = other->id;
        SendLine(c, TradeLine("You asked " + other->account->name + " to trade."));
        SendLine(*other,
                 TradeLine(c.account->name +
                           " wants to trade with you. Open their menu and press Trade, or type /trade " +
                           c.account->name + "."));
        SendNotification(*other, "Trade", c.account->name + " wants to trade with you.", 3.0f);
        return;
    }
    tradeAsks.erase(c.id);
    tradeAsks.erase(other->id);
    trades[c.id] = TradeSide{other->id, {}, false};
    trades[other->id] = TradeSide{c.id, {}, false};
    for (Client* side : {&c, other}) {
        // The other side's client id, so the window can name them.
        Packet open(ServerPackets::createTrade);
        open.Write(static_cast<int32_t>(side == &c ? other->id : c.id));
        ToClient(side->id, Seal(open));
    }
    SendLine(c, TradeLine("You are trading with " + other->account->name + "."));
    SendLine(*other, TradeLine("You are trading with " + c.account->name + "."));
}

void GameServer::HandleTradeOffer(Client& c, Packet& p) {
    const int itemID = p.ReadInt();
    const int quantity = p.ReadInt();
    TradeSide* side = TradeOf(c);
    if (!side || !c.editLimit.Allow(Now())) return;
    if (!catalog.Has(itemID) || itemID == ItemCatalog::kAir || !catalog.Get(itemID).isDropable) {
        SendLine(c, TradeLine("That item cannot be traded."));
        return;
    }
    if (quantity < 0 || quantity > c.inventory.Count(itemID)) {
        SendLine(c, TradeLine("You don't have that many to trade."));
        return;
    }
    // An item stands in one row at most: offering it again sets that row's
    // amount, so the same item can never be counted twice in one offer.
    int row = -1;
    for (int i = 0; i < kTradeRows; ++i) {
        if (side->offer[i].quantity > 0 && side->offer[i].itemID == itemID) row = i;
    }
    if (row < 0 && quantity == 0) return;
    if (row < 0) {
        for (int i = kTradeRows - 1; i >= 0; --i) {
            if (side->offer[i].quantity == 0) row = i;
        }
    }
    if (row < 0) {
        SendLine(c, TradeLine("Your offer is full."));
        return;
    }
    side->offer[row] = quantity > 0 ? TradeRow{itemID, quantity} : TradeRow{};
    Client* other = Find(side->partner);
    TradeSide* otherSide = other ? TradeOf(*other) : nullptr;
    // Any change needs both players to look again.
    side->accepted = false;
    if (otherSide) otherSide->accepted = false;
    Packet change(ServerPackets::addItemToTrade);
    change.Write(static_cast<int32_t>(itemID));
    change.Write(static_cast<int32_t>(quantity));
    change.Write(static_cast<int32_t>(row));
    change.Write(static_cast<int32_t>(c.id));
    const Frame frame = Seal(change);
    ToClient(c.id, frame);
    if (other) ToClient(other->id, frame);
}

void GameServer::HandleTradeAction(Client& c, Packet& p) {
    const int action = p.ReadInt();
    TradeSide* side = TradeOf(c);
    if (!side) return;
    Client* other = Find(side->partner);
    TradeSide* otherSide = other ? TradeOf(*other) : nullptr;
    if (!other || !otherSide) {
        EndTrade(c, "");
        return;
    }
    if (action == kActionCancel) {
        EndTrade(c, c.account->name + " cancelled the trade.");
        return;
    }
    if (action != kActionAccept || side->accepted) return;
    side->accepted = true;
    if (!otherSide->accepted) {
        SendLine(c, TradeLine("You accepted. Waiting for " + other->account->name + "."));
        SendLine(*other, TradeLine(c.account->name + " accepted the trade."));
        return;
    }
    SwapTrade(c, *other);
}

std::string GameServer::TradeProblem(const Client& giver, const TradeSide& offer, const Client& taker) const {
    for (const TradeRow& row : offer.offer) {
        if (row.quantity <= 0) continue;
        if (giver.inventory.Count(row.itemID) < row.quantity) {
            return giver.account->name + " no longer has " + std::to_string(row.quantity) + " " +
                   catalog.Get(row.itemID).name + ".";
        }
        if (static_cast<long long>(taker.inventory.Count(row.itemID)) + row.quantity > Inventory::kMaxStack) {
            return taker.account->name + " cannot hold that many " + catalog.Get(row.itemID).name + ".";
        }
    }
    return "";
}

void GameServer::SwapTrade(Client& a, Client& b) {
    TradeSide& sideA = trades.at(a.id);
    TradeSide& sideB = trades.at(b.id);
    std::string problem = TradeProblem(a, sideA, b);
    if (problem.empty()) problem = TradeProblem(b, sideB, a);
    if (!problem.empty()) {
        // Nothing moves; the offers stay for the players to mend.
        sideA.accepted = false;
        sideB.accepted = false;
        for (Client* side : {&a, &b})
            SendLine(*side, TradeLine("The trade could not be made: " + problem));
        return;
    }
    const auto offerA = sideA.offer;
    const auto offerB = sideB.offer;
    for (const TradeRow& row : offerA) {
        if (row.quantity <= 0) continue;
        SetCount(a, row.itemID, a.inventory.Count(row.itemID) - row.quantity);
        SetCount(b, row.itemID, b.inventory.Count(row.itemID) + row.quantity);
    }
    for (const TradeRow& row : offerB) {
        if (row.quantity <= 0) continue;
        SetCount(b, row.itemID, b.inventory.Count(row.itemID) - row.quantity);
        SetCount(a, row.itemID, a.inventory.Count(row.itemID) + row.quantity);
    }
    trades.erase(a.id);
    trades.erase(b.id);
    for (Client* side : {&a, &b}) {
        Packet close(ServerPackets::removeTrade);
        close.Write(static_cast<int32_t>(0));
        ToClient(side->id, Seal(close));
        SendLine(*side, TradeLine("Trade complete."));
    }
    // Both accounts are dirty now, and one save writes them together. Should
    // it fail, both stay dirty in memory and the next save stores the pair.
    try {
        SaveChanges();
    } catch (const std::exception& e) {
        engine::Log::Errorf("Saving the trade of {} and {} failed: {}", a.account->name, b.account->name,
                            e.what());
    }
}

void GameServer::EndTrade(Client& c, const std::string& line) {
    tradeAsks.erase(c.id);
    std::erase_if(tradeAsks, [&](const auto& ask) { return ask.second == c.id; });
    TradeSide* side = TradeOf(c);
    if (!side) return;
    const int partner = side->partner;
    trades.erase(c.id);
    for (int id : {c.id, partner}) {
        Client* party = Find(id);
        if (!party) continue;
        trades.erase(id);
        Packet close(ServerPackets::removeTrade);
        close.Write(static_cast<int32_t>(0));
        ToClient(id, Seal(close));
        if (!line.empty()) SendLine(*party, TradeLine(line));
    }
}

}  // namespace tessera::server
