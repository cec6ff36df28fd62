/*
 * Carries a session from connect to disconnect, routes incoming messages to their handlers and
 * writes changed state to the store. A stream message goes from OnTcpMessage through the sorted
 * table in Handlers and the state check in Allowed to its handler, while a datagram can reach
 * nothing but HandleMovement. Tick does the work that depends on time and sends the relays that
 * were held back. Changes gather in memory behind dirty flags until Flush commits them in one
 * batch and then clears the flags; OnDisconnect forces such a save before it erases the session.
 * The clients and worlds maps are used without a lock, so calls must not overlap.
 */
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

// The generator and both random engines read the config member, not the moved-from parameter, so
// config must stay declared ahead of them in the class. The catalog, store and transport are kept
// as references and must outlive the server. Both engines derive from dropSeed, so a fixed seed
// repeats its sequences; the XOR gives fishing its own start, for example 0x7E55E7A becomes
// 0x7E5AF21.
GameServer::GameServer(GameConfig config_, const ItemCatalog& catalog_, Store& store_, Transport& transport_)
    : config(std::move(config_)),
      catalog(catalog_),
      store(store_),
      transport(transport_),
      generator(catalog_, config.data),
      dropRng(config.dropSeed),
      fishingRng(config.dropSeed ^ 0xF15Bu) {
    // A clock given in the config is kept, which lets a caller drive time by hand. The default
    // counts from construction, so its values mean nothing after a restart and must not be stored.
    if (!config.clock) {
        auto start = std::chrono::steady_clock::now();
        config.clock = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    }
    // Whole seconds of system time, which can jump when the machine's clock is set; intervals
    // within one run belong to the steady clock above.
    if (!config.wallClock) {
        config.wallClock = [] {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
        };
    }
    // The catalog message is an item count, then for each item a byte length and that many bytes
    // of JSON. It is built once here, so a later change to the catalog would not show in the
    // frame.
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

// Call this after the last field is written. The bytes are copied into an immutable shared buffer,
// so later writes to p do not reach the frame, and one frame can go to many recipients without
// being built again.
Frame GameServer::Seal(Packet& p) {
    p.WriteLength();
    return std::make_shared<const std::vector<uint8_t>>(p.ToArray());
}

void GameServer::ToClient(int clientID, const Frame& f) {
    transport.SendTcp(clientID, f);
}

// Everyone gets the same sealed frame. The default of 0 for except is meant to match nobody, which
// relies on 0 not being used as a client id.
void GameServer::ToWorld(const LoadedWorld& lw, const Frame& f, int except) {
    for (int id : lw.players) {
        if (id != except) transport.SendTcp(id, f);
    }
}

// The recipient list is a member that is cleared and refilled, so a relay normally needs no new
// allocation. A second relay overwrites it; do not keep a reference to it across calls.
void GameServer::ToWorldUdp(const LoadedWorld& lw, const Frame& f, int owner) {
    std::vector<int>& ids = udpRecipients;
    ids.clear();
    for (int id : lw.players) {
        if (id != owner) ids.push_back(id);
    }
    transport.SendUdpState(ids, owner, f);
}

// The pointer stays good while other clients come and go, because map nodes do not move. It dies
// when this client's entry is erased at the end of OnDisconnect.
GameServer::Client* GameServer::Find(int clientID) {
    auto it = clients.find(clientID);
    return it == clients.end() ? nullptr : &it->second;
}

// Null means either that the client is in no world or that the world it names is not loaded;
// callers have to handle both alike.
GameServer::LoadedWorld* GameServer::WorldOf(const Client& c) {
    if (c.world.empty()) return nullptr;
    auto it = worlds.find(c.world);
    return it == worlds.end() ? nullptr : it->second.get();
}

// Gives 0 for a world that is not loaded as well as for a loaded one that is empty.
int GameServer::PlayersIn(const std::string& worldName) const {
    auto it = worlds.find(worldName);
    return it == worlds.end() ? 0 : static_cast<int>(it->second->players.size());
}

bool GameServer::LoggedIn(int clientID) const {
    auto it = clients.find(clientID);
    return it != clients.end() && it->second.account.has_value();
}

// The id is expected to be new: an entry still present under it would keep its old account and
// limits, since just the id and address are set here. The welcome message tells the client its own
// id, ahead of any login.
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
    // Leaving comes first so that what it changes is part of the save below, and while the client
    // entry still exists.
    LeaveWorld(*c, false);
    // The session's state leaves memory here, so it is stored now, together
    // with every world it touched.
    bool saved = true;
    // The flag is forced so that Flush writes this account even when nothing marked it as changed.
    // A failed save is caught here, because the session still has to be taken down.
    if (c->account) {
        c->accountDirty = true;
        try {
            SaveChanges();
        } catch (const std::exception& e) {
            engine::Log::Errorf("Saving for connection {} failed: {}", clientID, e.what());
            saved = false;
        }
    }
    // A stored account frees its name for the next login at once. After a failed save the name
    // stays taken and the record waits in unsaved.
    if (c->account) {
        std::string key = TextRules::Lower(c->account->name);
        if (saved) {
            online.erase(key);
        } else {
            // The live inventory and costumes belong to the client entry, which is about to be
            // erased. They are written into the record before it is copied, so the copy is
            // complete and Flush can store it without the session.
            c->account->inventory = c->inventory.StorageJson();
            c->account->costumes = CostumeList(*c);
            unsaved[key] = *c->account;
        }
        engine::Log::Infof("Connection {} closed ({})", clientID, c->account->name);
    } else {
        engine::Log::Infof("Connection {} closed", clientID);
    }
    // Must stay last, since c points into this entry and is used up to here.
    clients.erase(clientID);
}

namespace {

// Past this many distinct identifiers no more are reported.
constexpr size_t kMaxReportedIds = 64;

// Client identifiers that no handler takes yet.
constexpr ClientPackets kUnhandled[] = {
    ClientPackets::buttonClick,
    ClientPackets::changeAccountData,
    ClientPackets::FishingResult,
    ClientPackets::vendingMachineIcon,
    ClientPackets::weatherMachine,
};

}  // namespace

// Most handlers read their fields before they look at the sender's world, so a
// malformed message ends the connection in any state; those rows need only a
// login and the handler checks the world itself. The effect relays check the
// world first, so their rows say so.
std::span<const GameServer::HandlerRow> GameServer::Handlers() {
    using P = ClientPackets;
    using N = Needs;
    // A new row goes where its numeric identifier falls, not at the end: FindHandler searches by
    // halves and would miss rows that are out of order. The array is static because the returned
    // span points into it. Plain drops the identifier, and WithId passes it on to a handler that
    // serves several messages.
    static constexpr HandlerRow kRows[] = {
        // identifier, name, the state it needs, handler
        {P::welcomeReceived, "welcomeReceived", N::LoggedIn, &Plain<&GameServer::HandleJoin>},
        {P::playerMovement, "playerMovement", N::LoggedIn, &Plain<&GameServer::HandleMovement>},
        {P::editWorldData, "editWorldData", N::LoggedIn, &Plain<&GameServer::HandleEdit>},
        {P::takeDroppedItem, "takeDroppedItem", N::LoggedIn, &Plain<&GameServer::HandleTakeDrop>},
        {P::sendChatMessage, "sendChatMessage", N::LoggedIn, &Plain<&GameServer::HandleChat>},
        {P::authUser, "authUser", N::Any, &Plain<&GameServer::HandleAuth>},
        {P::itemAction, "itemAction", N::LoggedIn, &Plain<&GameServer::HandleItemAction>},
        {P::leaveWorld, "leaveWorld", N::LoggedIn, &Plain<&GameServer::HandleLeave>},
        {P::buyPack, "buyPack", N::LoggedIn, &Plain<&GameServer::HandleBuyPack>},
        {P::addItemToTrade, "addItemToTrade", N::LoggedIn, &Plain<&GameServer::HandleTradeOffer>},
        {P::tradeAction, "tradeAction", N::LoggedIn, &Plain<&GameServer::HandleTradeAction>},
        {P::playerSize, "playerSize", N::LoggedIn, &Plain<&GameServer::HandleSize>},
        {P::editSignText, "editSignText", N::LoggedIn, &Plain<&GameServer::HandleSignText>},
        {P::wearCostume, "wearCostume", N::LoggedIn, &Plain<&GameServer::HandleWear>},
        {P::changeAnimation, "changeAnimation", N::LoggedIn, &Plain<&GameServer::HandleAnimation>},
        {P::changeBio, "changeBio", N::LoggedIn, &Plain<&GameServer::HandleBio>},
        {P::changeAuthData, "changeAuthData", N::LoggedIn, &Plain<&GameServer::HandleAuthData>},
        // 20 is also craftRequest; the handler tells the two apart.
        {P::fishingLineStart, "fishingLineStart", N::LoggedIn, &WithId<&GameServer::HandleFishingLine>},
        {P::fishingLineStop, "fishingLineStop", N::LoggedIn, &WithId<&GameServer::HandleFishingLine>},
        {P::FishingRequest, "FishingRequest", N::LoggedIn, &Plain<&GameServer::HandleFishingRequest>},
        {P::LureBoxClick, "LureBoxClick", N::LoggedIn, &Plain<&GameServer::HandleLureBox>},
        {P::goldParticleEffect, "goldParticleEffect", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::goldTrailEffect, "goldTrailEffect", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::deepseaEffect, "deepseaEffect", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::flameEffect, "flameEffect", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::tridentThrow, "tridentThrow", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::colossalSlam, "colossalSlam", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::goldenBolt, "goldenBolt", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::npcTrade, "npcTrade", N::LoggedIn, &WithId<&GameServer::HandleExchange>},
        {P::phoenixSickle, "phoenixSickle", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::seedStationTrade, "seedStationTrade", N::LoggedIn, &WithId<&GameServer::HandleExchange>},
        {P::vendingMachineRequest, "vendingMachineRequest", N::LoggedIn,
         &Plain<&GameServer::HandleVendingRequest>},
        {P::vendingMachineSetItem, "vendingMachineSetItem", N::LoggedIn,
         &Plain<&GameServer::HandleVendingSetItem>},
        {P::vendingMachineBuy, "vendingMachineBuy", N::LoggedIn, &Plain<&GameServer::HandleVendingBuy>},
        {P::vendingMachineCollect, "vendingMachineCollect", N::LoggedIn,
         &Plain<&GameServer::HandleVendingCollect>},
        {P::storageBoxRequest, "storageBoxRequest", N::LoggedIn, &Plain<&GameServer::HandleStorageRequest>},
        {P::storageBoxAddItem, "storageBoxAddItem", N::LoggedIn, &Plain<&GameServer::HandleStorageAdd>},
        {P::storageBoxRetrieveItem, "storageBoxRetrieveItem", N::LoggedIn,
         &Plain<&GameServer::HandleStorageRetrieve>},
        {P::smokehouseRequest, "smokehouseRequest", N::LoggedIn,
         &Plain<&GameServer::HandleSmokehouseRequest>},
        {P::smokehouseAddItem, "smokehouseAddItem", N::LoggedIn, &Plain<&GameServer::HandleSmokehouseAdd>},
        {P::questRequest, "questRequest", N::LoggedIn, &WithId<&GameServer::HandleQuest>},
        {P::questStart, "questStart", N::LoggedIn, &WithId<&GameServer::HandleQuest>},
        {P::questSubmit, "questSubmit", N::LoggedIn, &WithId<&GameServer::HandleQuest>},
        {P::questSkip, "questSkip", N::LoggedIn, &WithId<&GameServer::HandleQuest>},
        {P::vendingMachineAddStock, "vendingMachineAddStock", N::LoggedIn,
         &Plain<&GameServer::HandleVendingAddStock>},
        {P::displayBlockRequest, "displayBlockRequest", N::LoggedIn,
         &Plain<&GameServer::HandleDisplayRequest>},
        {P::displayBlockSetItem, "displayBlockSetItem", N::LoggedIn,
         &Plain<&GameServer::HandleDisplaySetItem>},
        {P::displayBlockTakeBack, "displayBlockTakeBack", N::LoggedIn,
         &Plain<&GameServer::HandleDisplayTakeBack>},
        {P::donationBoxRequest, "donationBoxRequest", N::LoggedIn,
         &Plain<&GameServer::HandleDonationRequest>},
        {P::donationBoxDonate, "donationBoxDonate", N::LoggedIn, &Plain<&GameServer::HandleDonationDonate>},
        {P::donationBoxClaim, "donationBoxClaim", N::LoggedIn, &Plain<&GameServer::HandleDonationClaim>},
        {P::voidScythe, "voidScythe", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::flameSword, "flameSword", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::blockCollectorRequest, "blockCollectorRequest", N::LoggedIn,
         &Plain<&GameServer::HandleCollectorRequest>},
        {P::blockCollectorSetItem, "blockCollectorSetItem", N::LoggedIn,
         &Plain<&GameServer::HandleCollectorSetItem>},
        {P::blockCollectorCollect, "blockCollectorCollect", N::LoggedIn,
         &Plain<&GameServer::HandleCollectorCollect>},
        {P::blockCollectorClear, "blockCollectorClear", N::LoggedIn,
         &Plain<&GameServer::HandleCollectorClear>},
        {P::celestialWing, "celestialWing", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::lightningBullet, "lightningBullet", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::lightningTrail, "lightningTrail", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::cyberSword, "cyberSword", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::cometScythe, "cometScythe", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::legendaryWing, "legendaryWing", N::InWorld, &WithId<&GameServer::HandleEffect>},
        {P::thorHammer, "thorHammer", N::InWorld, &WithId<&GameServer::HandleEffect>},
    };
    return kRows;
}

// The search stops at the first row whose identifier is not smaller, so an identifier that falls
// in a gap lands on the next higher row. The equality test turns that case, and the end of the
// table, into null.
const GameServer::HandlerRow* GameServer::FindHandler(int messageID) {
    const auto rows = Handlers();
    const auto it = std::lower_bound(rows.begin(), rows.end(), messageID, [](const HandlerRow& row, int id) {
        return static_cast<int>(row.id) < id;
    });
    return it != rows.end() && static_cast<int>(it->id) == messageID ? &*it : nullptr;
}

std::vector<int> GameServer::HandledIds() {
    std::vector<int> ids;
    for (const HandlerRow& row : Handlers())
        ids.push_back(static_cast<int>(row.id));
    return ids;
}

std::span<const ClientPackets> GameServer::UnhandledIds() {
    return kUnhandled;
}

std::optional<GameServer::Needs> GameServer::NeedsOf(int messageID) {
    const HandlerRow* row = FindHandler(messageID);
    if (row == nullptr) return std::nullopt;
    return row->needs;
}

// InWorld asks for more than a world name in the client: the world must also be loaded. The final
// return refuses any value outside the enum.
bool GameServer::Allowed(const Client& c, Needs needs) {
    switch (needs) {
        case Needs::Any:
            return true;
        case Needs::LoggedIn:
            return c.account.has_value();
        case Needs::InWorld:
            return c.account.has_value() && WorldOf(c) != nullptr;
    }
    return false;
}

void GameServer::ReportUnhandled(int messageID) {
    // The size test runs before the insert, so the set stops growing at the cap. With 63
    // identifiers known, a new one is stored and logged as the 64th; the next new one is neither
    // stored nor logged, and a repeat is silent at any time.
    if (reportedIds.size() >= kMaxReportedIds || !reportedIds.insert(messageID).second) return;
    engine::Log::Warningf("No handler for message id {}; such messages are dropped.", messageID);
}

// The return value says whether the connection may go on. An identifier without a row and a
// message the sender is not yet entitled to both return true, so neither ends the connection; a
// handler that throws does.
bool GameServer::OnTcpMessage(int clientID, std::span<const uint8_t> body) {
    Client* c = Find(clientID);
    if (!c) return false;
    try {
        Packet p(body);
        // The identifier is the first field of the body. Reading it moves the packet on, so
        // handlers start at their own first field.
        const int id = p.ReadInt();
        const HandlerRow* row = FindHandler(id);
        if (row == nullptr) {
            ReportUnhandled(id);
            return true;
        }
        if (Allowed(*c, row->needs)) row->handle(*this, *c, id, p);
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

// Datagrams bypass the message table, so the login test is repeated here. One from an unknown or
// not yet logged-in client is ignored with true, as is any identifier but playerMovement, which
// the stream accepts too.
bool GameServer::OnUdpMessage(int clientID, std::span<const uint8_t> body) {
    Client* c = Find(clientID);
    if (!c || !c->account) return true;
    try {
        Packet p(body);
        if (p.ReadInt() == static_cast<int>(ClientPackets::playerMovement)) HandleMovement(*c, p);
        return true;
    } catch (const PacketError&) {
        // Unlike on the stream, a malformed datagram leaves no log line.
        return false;
    } catch (const std::exception& e) {
        engine::Log::Errorf("Datagram from {} failed: {}", clientID, e.what());
        return false;
    }
}

// One reading of the clock serves the whole pass, so bites, growth and healing agree on the time.
// Nothing is stored here; that is left to SaveChanges and SaveAll.
void GameServer::Tick() {
    double now = Now();
    ResolveCasts(now);
    for (auto& [name, lw] : worlds) {
        GrowSeeds(*lw, now);
        for (int id : lw->players) {
            Client* c = Find(id);
            if (c == nullptr) continue;
            // Each kind of held-back change is a single slot, so several within one tick go out as
            // one message with the latest state. Animation uses -1 for nothing pending, because 0
            // is itself a value to send.
            if (c->movePending) RelayPosition(*c, *lw);
            if (c->sizePending) RelaySize(*c, *lw);
            if (c->animationPending >= 0) RelayAnimation(*c, *lw, c->animationPending);
        }
        // Each healed tile is announced to everyone in its world, with 0 as the puncher since no
        // player struck it.
        for (auto [layer, x, y] : lw->world.HealTiles(catalog, now, config.healSeconds)) {
            ToWorld(*lw, EditFrame(lw->world, layer, x, y, 0));
        }
    }
}

// Writes every logged-in account and loaded world whether marked dirty or not, and unloads none of
// them.
void GameServer::SaveAll() {
    Flush(true);
}

// When Flush throws, the unloading is skipped and the worlds stay in memory with their changes.
// Pointers to an empty world are dead after a successful call, so this must not run inside a loop
// over worlds such as the one in Tick.
void GameServer::SaveChanges() {
    Flush(false);
    // Only after the save, so a world is never dropped with unsaved changes.
    std::erase_if(worlds, [](const auto& entry) { return entry.second->players.empty(); });
}

void GameServer::Flush(bool everything) {
    // These lists remember what was written, so that exactly those flags are cleared after the
    // commit. The pointers hold because nothing is added to or removed from the maps in between.
    std::vector<Client*> accounts;
    std::vector<World*> changed;
    store.Batch([&] {
        // Records of closed sessions were completed in OnDisconnect, so they go to the store
        // directly and on every flush, even one limited to changes.
        for (const auto& [key, account] : unsaved)
            store.SaveAccount(account);
        for (auto& [id, c] : clients) {
            // Connections that have not logged in have nothing to store, even when everything is
            // asked for.
            if (!c.account || !(everything || c.accountDirty)) continue;
            SaveClient(c);
            accounts.push_back(&c);
        }
        for (auto& [name, lw] : worlds) {
            if (!everything && !lw->world.dirty) continue;
            store.SaveWorld(lw->world);
            changed.push_back(&lw->world);
        }
    });
    // Marked clean only once committed: a failed transaction leaves every
    // change pending for the next attempt.
    for (Client* c : accounts)
        c->accountDirty = false;
    for (World* w : changed)
        w->dirty = false;
    // A name is released only now that its record is committed. For example, a player whose save
    // failed on leaving is refused until the next flush succeeds, and then logs in to the state
    // they left with. The clearing has to follow this loop, which reads its keys.
    for (const auto& [key, account] : unsaved)
        online.erase(key);
    unsaved.clear();
}

}  // namespace tessera::server
