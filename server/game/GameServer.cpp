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
namespace {

constexpr int kAuthOk = 0, kAuthExists = 1, kAuthMissing = 2, kAuthBadPassword = 3, kAuthError = 4,
              kAuthEmpty = 5, kAuthInGame = 6;
constexpr int kReplyLeft = 1, kReplyNoWorld = 3;
constexpr size_t kMaxPasswordBytes = 128;
constexpr size_t kMaxEmailBytes = 128;

bool Finite(engine::Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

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
    LeaveWorld(*c, false);
    if (c->account) {
        SaveClient(*c);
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
    }
}

// ---- Accounts ----

void GameServer::SendLoginFailure(Client& c, const std::string& name, const std::string& password, int code) {
    Packet p(ServerPackets::authUser);
    p.Write(name);
    p.Write(password);
    p.Write(static_cast<int32_t>(code));
    ToClient(c.id, Seal(p));
}

void GameServer::HandleAuth(Client& c, Packet& p) {
    std::string name = p.ReadString();
    std::string password = p.ReadString();
    std::string email = p.ReadString();
    bool isLogin = p.ReadBool();
    std::string version = p.ReadString();
    std::string device = p.ReadString();
    (void)device;
    if (name.size() > 64) name.resize(64);
    if (password.size() > kMaxPasswordBytes || email.size() > kMaxEmailBytes) {
        SendLoginFailure(c, name, "", kAuthError);
        return;
    }
    if (c.authPending || c.account || !c.authLimit.Allow(Now())) {
        SendLoginFailure(c, name, password, c.account ? kAuthInGame : kAuthError);
        return;
    }
    if (version != config.protocolVersion) {
        SendLoginFailure(c, name, password, kAuthError);
        return;
    }
    std::string trimmed = TextRules::Trim(name);
    if (trimmed.empty() || password.empty() || (!isLogin && TextRules::Trim(email).empty())) {
        SendLoginFailure(c, name, password, kAuthEmpty);
        return;
    }
    if (!TextRules::IsValidUserName(trimmed)) {
        SendLoginFailure(c, name, password, isLogin ? kAuthMissing : kAuthError);
        return;
    }
    std::optional<AccountRecord> existing = store.FindAccount(trimmed);
    int clientID = c.id;
    c.authPending = true;
    if (isLogin) {
        if (!existing) {
            c.authPending = false;
            SendLoginFailure(c, name, password, kAuthMissing);
            return;
        }
        auto ok = std::make_shared<bool>(false);
        std::string hash = existing->passwordHash;
        transport.RunBlocking([ok, hash, password] { *ok = PasswordHash::Verify(hash, password); },
                              [this, clientID, ok, account = *existing, name, password]() mutable {
                                  Client* again = Find(clientID);
                                  if (!again) return;
                                  again->authPending = false;
                                  if (!*ok) {
                                      SendLoginFailure(*again, name, password, kAuthBadPassword);
                                      return;
                                  }
                                  FinishLogin(clientID, std::move(account), false, password);
                              });
        return;
    }
    if (existing) {
        c.authPending = false;
        SendLoginFailure(c, name, password, kAuthExists);
        return;
    }
    auto hash = std::make_shared<std::string>();
    auto failed = std::make_shared<bool>(false);
    PasswordHash::Cost cost = config.hashCost;
    transport.RunBlocking(
        [hash, failed, password, cost] {
            try {
                *hash = PasswordHash::Hash(password, cost);
            } catch (const std::exception&) {
                *failed = true;
            }
        },
        [this, clientID, hash, failed, trimmed, email, name, password] {
            Client* again = Find(clientID);
            if (!again) return;
            again->authPending = false;
            if (*failed) {
                SendLoginFailure(*again, name, password, kAuthError);
                return;
            }
            AccountRecord account;
            account.name = trimmed;
            account.passwordHash = *hash;
            account.email = TextRules::Trim(email);
            account.orbels = config.starterOrbels;
            account.inventory = Inventory::Starter(catalog).StorageJson();
            if (!store.CreateAccount(account)) {
                SendLoginFailure(*again, name, password, kAuthExists);
                return;
            }
            FinishLogin(clientID, std::move(account), true, password);
        });
}

void GameServer::FinishLogin(int clientID, AccountRecord account, bool created, const std::string& password) {
    Client* c = Find(clientID);
    if (!c) return;
    std::string key = TextRules::Lower(account.name);
    if (online.count(key) != 0) {
        SendLoginFailure(*c, account.name, password, kAuthInGame);
        return;
    }
    online.insert(key);
    c->inventory = Inventory::FromStorageJson(account.inventory);
    c->clothes.fill(0);
    size_t start = 0;
    std::string list = account.costumes;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        std::string part = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) {
            int item = std::atoi(part.c_str());
            if (catalog.IsWearable(item))
                c->clothes[static_cast<size_t>(catalog.Get(item).typeID - 3)] = item;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    c->account = std::move(account);
    engine::Log::Infof("{} {} on connection {}", created ? "Registered" : "Login", c->account->name,
                       clientID);

    Packet p(ServerPackets::authUser);
    p.Write(c->account->name);
    p.Write(password);
    p.Write(static_cast<int32_t>(kAuthOk));
    p.Write(c->account->bio);
    p.Write(static_cast<int32_t>(c->account->level));
    p.Write(static_cast<int32_t>(c->account->role));
    p.Write(static_cast<int64_t>(c->account->orbels));
    p.Write(c->account->friends);
    p.Write(OwnedWorlds(c->account->name));
    ToClient(clientID, Seal(p));
    SendWorldList(*c);
    SendItemCatalog(*c);
    SendInventory(*c);
    SendShopAndNews(*c);
}

void GameServer::SendWorldList(Client& c) {
    std::vector<std::pair<int, std::string>> active;
    for (const auto& [name, lw] : worlds) {
        if (!lw->players.empty()) active.emplace_back(static_cast<int>(lw->players.size()), name);
    }
    std::sort(active.begin(), active.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::string list;
    for (size_t i = 0; i < active.size() && i < kMaxActiveWorlds; ++i) {
        if (!list.empty()) list += "|";
        list += fmt::format("{}:{}", active[i].second, active[i].first);
    }
    Packet p(ServerPackets::sendActiveWorlds);
    p.Write(active.empty() ? std::string("START") : active.front().second);
    p.Write(list);
    ToClient(c.id, Seal(p));
}

void GameServer::SendItemCatalog(Client& c) {
    ToClient(c.id, catalogFrame);
}

void GameServer::SendInventory(Client& c) {
    Packet p(ServerPackets::sendInventoryData);
    p.Write(Compress::CompressString(c.inventory.ClientJson(catalog)));
    p.Write(Compress::CompressString("{}"));
    ToClient(c.id, Seal(p));
}

void GameServer::SetCount(Client& c, int itemID, int quantity) {
    c.inventory.Set(itemID, quantity);
    c.accountDirty = true;
    Packet p(ServerPackets::editInventoryData);
    p.Write(static_cast<int32_t>(itemID));
    p.Write(static_cast<int32_t>(c.inventory.Count(itemID)));
    ToClient(c.id, Seal(p));
}

std::string GameServer::OwnedWorlds(const std::string& name) {
    std::vector<std::string> names = store.WorldsOwnedBy(name);
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

void GameServer::SendAccountData(Client& c) {
    Packet p(ServerPackets::updateAccountData);
    p.Write(static_cast<int64_t>(c.account->orbels));
    p.Write(static_cast<int32_t>(c.account->level));
    p.Write(static_cast<int32_t>(c.account->role));
    p.Write(c.account->friends);
    p.Write(OwnedWorlds(c.account->name));
    ToClient(c.id, Seal(p));
}

void GameServer::SendNotification(Client& c, const std::string& title, const std::string& text,
                                  float seconds) {
    Packet p(ServerPackets::sendNotification);
    p.Write(title);
    p.Write(text);
    p.Write(seconds);
    ToClient(c.id, Seal(p));
}

void GameServer::SendLine(Client& c, const std::string& line) {
    Packet p(ServerPackets::sendChatMessage);
    p.Write(line);
    ToClient(c.id, Seal(p));
}

bool GameServer::IsOperator(const Client& c) const {
    return c.account &&
           (c.account->role >= 4 || config.operators.count(TextRules::Lower(c.account->name)) != 0);
}

bool GameServer::CanEdit(const Client& c, const World& world) const {
    return world.owner.empty() || TextRules::Lower(world.owner) == TextRules::Lower(c.account->name);
}

void GameServer::SaveClient(Client& c) {
    if (!c.account) return;
    c.account->inventory = c.inventory.StorageJson();
    c.account->costumes = CostumeList(c);
    store.SaveAccount(*c.account);
    c.accountDirty = false;
}

std::string GameServer::CostumeList(const Client& c) const {
    std::string out;
    for (int item : c.clothes)
        out += fmt::format(":{}", item);
    return out;
}

void GameServer::HandleBio(Client& c, Packet& p) {
    std::string bio = TextRules::StripRichText(p.ReadString(), TextRules::kMaxBio);
    if (!c.chatLimit.Allow(Now())) return;
    c.account->bio = bio;
    SaveClient(c);
    if (LoadedWorld* lw = WorldOf(c)) {
        Packet out(ServerPackets::updateClientData);
        out.Write(static_cast<int32_t>(c.id));
        out.Write(bio);
        out.Write(static_cast<int32_t>(c.account->role));
        out.Write(static_cast<int32_t>(c.account->level));
        ToWorld(*lw, Seal(out));
    }
}

void GameServer::HandleAuthData(Client& c, Packet& p) {
    std::string password = p.ReadString();
    std::string value = p.ReadString();
    int what = p.ReadInt();
    if (c.authPending || !c.authLimit.Allow(Now())) return;
    if ((what != 0 && what != 1) || value.empty() || value.size() > kMaxPasswordBytes ||
        password.size() > kMaxPasswordBytes) {
        SendNotification(c, "<color=red>Warning", "Inputs must be filled", 3.0f);
        return;
    }
    int clientID = c.id;
    c.authPending = true;
    auto ok = std::make_shared<bool>(false);
    auto newHash = std::make_shared<std::string>();
    std::string hash = c.account->passwordHash;
    PasswordHash::Cost cost = config.hashCost;
    transport.RunBlocking(
        [ok, newHash, hash, password, value, what, cost] {
            *ok = PasswordHash::Verify(hash, password);
            if (*ok && what == 0) {
                try {
                    *newHash = PasswordHash::Hash(value, cost);
                } catch (const std::exception&) {
                    *ok = false;
                }
            }
        },
        [this, clientID, ok, newHash, value, what] {
            Client* again = Find(clientID);
            if (!again || !again->account) return;
            again->authPending = false;
            if (!*ok) {
                SendNotification(*again, "<color=red>Warning", "Password doesn't match", 3.0f);
                return;
            }
            if (what == 0) {
                again->account->passwordHash = *newHash;
            } else {
                again->account->email = TextRules::Trim(value);
            }
            SaveClient(*again);
            SendNotification(*again, "Account", what == 0 ? "Password changed" : "E-mail changed", 3.0f);
        });
}

// ---- Worlds ----

GameServer::LoadedWorld& GameServer::OpenWorld(const std::string& name) {
    auto it = worlds.find(name);
    if (it != worlds.end()) return *it->second;
    auto lw = std::make_unique<LoadedWorld>();
    if (std::optional<World> stored = store.LoadWorld(name)) {
        lw->world = std::move(*stored);
    } else {
        lw->world = generator.Generate(name);
        store.SaveWorld(lw->world);
    }
    // Planting times are not stored: seeds found on load start growing afresh.
    World& w = lw->world;
    for (int y = 0; y < w.Height(); ++y) {
        for (int x = 0; x < w.Width(); ++x) {
            auto grow = config.data.growSeconds.find(w.At(World::kForeground, x, y).id);
            if (grow != config.data.growSeconds.end()) w.Growing()[{x, y}] = Now() + grow->second;
        }
    }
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
    if (!c.joinLimit.Allow(Now())) return;
    std::optional<std::string> name = TextRules::NormalizeWorldName(requested);
    if (!name) {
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
    for (int i = 0; i < 3; ++i)
        data.Write(static_cast<int32_t>(0));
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
    LoadedWorld* lw = WorldOf(c);
    c.world.clear();
    if (!lw) return;
    lw->players.erase(c.id);
    Packet p(ServerPackets::disconnectUser);
    p.Write(static_cast<int32_t>(c.id));
    p.Write(silent);
    ToWorld(*lw, Seal(p));
    if (lw->players.empty()) {
        std::string name = lw->world.Name();
        store.SaveWorld(lw->world);
        worlds.erase(name);
    }
}

void GameServer::HandleLeave(Client& c, Packet& p) {
    p.ReadInt();
    if (c.world.empty()) return;
    Packet reply(ServerPackets::reply);
    reply.Write(static_cast<int32_t>(kReplyLeft));
    ToClient(c.id, Seal(reply));
    LeaveWorld(c, false);
    SaveClient(c);
}

// ---- Relays ----

void GameServer::HandleMovement(Client& c, Packet& p) {
    engine::Vector3 pos = p.ReadVector3();
    LoadedWorld* lw = WorldOf(c);
    if (!lw || !c.moveLimit.Allow(Now())) return;
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
    const World& w = lw->world;
    engine::Vector2 clamped(std::clamp(pos.x, -1.0f, static_cast<float>(w.Width())),
                            std::clamp(pos.y, -1.0f, static_cast<float>(w.Height())));
    c.position = clamped;
    Packet out(ServerPackets::playerPosition);
    out.Write(static_cast<int32_t>(c.id));
    out.Write(clamped);
    ToWorldUdp(*lw, Seal(out), c.id);
}

void GameServer::HandleSize(Client& c, Packet& p) {
    engine::Vector3 size = p.ReadVector3();
    LoadedWorld* lw = WorldOf(c);
    if (!lw || !c.relayLimit.Allow(Now())) return;
    engine::Vector2 scale(size.x, size.y);
    if (!Finite(scale) || std::fabs(scale.x) > 4.0f || std::fabs(scale.y) > 4.0f) return;
    c.scale = scale;
    Packet out(ServerPackets::playerSize);
    out.Write(static_cast<int32_t>(c.id));
    out.Write(scale);
    ToWorld(*lw, Seal(out), c.id);
}

void GameServer::HandleAnimation(Client& c, Packet& p) {
    int animation = p.ReadInt();
    LoadedWorld* lw = WorldOf(c);
    if (!lw || animation < 0 || animation > 4 || !c.relayLimit.Allow(Now())) return;
    Packet out(ServerPackets::changeAnimation);
    out.Write(static_cast<int32_t>(c.id));
    out.Write(static_cast<int32_t>(animation));
    ToWorld(*lw, Seal(out));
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
    if (!c.relayLimit.Allow(Now())) return;
    int length = messageID == 45 ? 8 : it->second;
    Packet::Bytes payload = p.ReadBytes(length);
    Packet out(messageID);
    out.Write(payload);
    // The sender's id comes from the connection, never from the message.
    if (messageID == 45 || messageID == 51 || messageID == 53) out.Write(static_cast<int32_t>(c.id));
    ToWorld(*lw, Seal(out), c.id);
}

// ---- Upkeep ----

void GameServer::Tick() {
    double now = Now();
    for (auto& [name, lw] : worlds) {
        GrowSeeds(*lw, now);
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
