/*
 * Registers and logs in players, sends them the data a session starts with, and applies later
 * changes to bio, password and e-mail. HandleAuth screens a request on the event loop, hands the
 * password hashing to another thread through RunHashJob, and both its login and its registration
 * path end in FinishLogin, which opens the session. Between request and finish the client may
 * vanish, so finishing steps carry the connection id and look it up again with Find. The
 * authPending flag keeps one hash job per client in flight, and accountDirty marks changes in
 * memory that still need storing.
 */
#include "server/game/GameServer.h"

#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "protocol/Compress.h"
#include "protocol/ServerPackets.h"
#include "server/game/TextRules.h"

// Registration, login, the account data sent after it, and account changes.

namespace tessera::server {
namespace {

// Result codes for the third field of the authUser packet. SendLoginFailure sends the non-zero
// ones; FinishLogin sends kAuthOk once the session is set up.
constexpr int kAuthOk = 0, kAuthExists = 1, kAuthMissing = 2, kAuthBadPassword = 3, kAuthError = 4,
              kAuthEmpty = 5, kAuthInGame = 6;
// The cap is in bytes and is checked before hashing. HandleAuthData applies it to the new value
// too, whether that is a password or an e-mail.
constexpr size_t kMaxPasswordBytes = 128;
constexpr size_t kMaxEmailBytes = 128;
constexpr const char* kWarning = "<color=red>Warning";
constexpr const char* kBusyText = "The server is busy. Please try again in a moment.";

}  // namespace

// Runs work off the event loop and then done, within two limits: jobs in total and jobs per
// address. False means neither function will run, so the caller must undo what it set up, such as
// authPending. True only means the job was accepted; results reach done through state the two
// functions share.
bool GameServer::RunHashJob(const std::string& address, std::function<void()> work,
                            std::function<void()> done) {
    if (hashJobs >= kMaxHashJobs) return false;
    auto it = hashJobsByAddress.find(address);
    if (it != hashJobsByAddress.end() && it->second >= kMaxHashJobsPerAddress) return false;
    ++hashJobs;
    ++hashJobsByAddress[address];
    // The counts drop before done runs, so a slot is free again even if done throws. An address is
    // erased when its count reaches zero, which keeps the map down to addresses with running jobs.
    transport.RunBlocking(std::move(work), [this, address, done = std::move(done)] {
        --hashJobs;
        if (auto at = hashJobsByAddress.find(address); at != hashJobsByAddress.end() && --at->second <= 0)
            hashJobsByAddress.erase(at);
        done();
    });
    return true;
}

// Echoes name and password as given, then the code. These are the same first three fields that
// FinishLogin writes, so a client can read the code before it knows whether account data follows.
void GameServer::SendLoginFailure(Client& c, const std::string& name, const std::string& password, int code) {
    Packet p(ServerPackets::authUser);
    p.Write(name);
    p.Write(password);
    p.Write(static_cast<int32_t>(code));
    ToClient(c.id, Seal(p));
}

// Handles login and registration in one packet, told apart by isLogin. The cheap checks come first
// and each ends in a reply; only a request that passes them all takes up a hash job.
void GameServer::HandleAuth(Client& c, Packet& p) {
    std::string name = p.ReadString();
    std::string password = p.ReadString();
    std::string email = p.ReadString();
    bool isLogin = p.ReadBool();
    std::string version = p.ReadString();
    std::string device = p.ReadString();
    (void)device;
    // Cut before any reply, because each failure reply echoes the name.
    if (name.size() > 64) name.resize(64);
    if (password.size() > kMaxPasswordBytes || email.size() > kMaxEmailBytes) {
        SendLoginFailure(c, name, "", kAuthError);
        return;
    }
    // The order matters: a request sent while one is pending, or when already logged in, is
    // refused without drawing on authLimit.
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
    // Lower-cased so that "Bob" and "bob" share one count of failed logins.
    const std::string key = TextRules::Lower(trimmed);
    const std::string address = c.address;
    // Refused before any lookup or hashing: a throttled guess costs nothing.
    if (double wait = isLogin ? loginThrottle.Wait(address, key, Now()) : 0.0; wait > 0.0) {
        SendLoginFailure(c, name, password, kAuthError);
        SendNotification(c, kWarning,
                         fmt::format("Too many failed logins. Try again in {} seconds.",
                                     static_cast<int>(std::ceil(wait))),
                         3.0f);
        return;
    }
    std::optional<AccountRecord> existing = store.FindAccount(trimmed);
    // The steps below keep this id and not the reference c, since the client may have disconnected
    // by the time they run.
    int clientID = c.id;
    // The finishing steps run later from the event loop, where a storage
    // failure would end the whole server; it becomes a failed login instead.
    auto guarded = [this, clientID, name, password](std::function<void()> step) {
        return [this, clientID, name, password, step = std::move(step)] {
            try {
                step();
            } catch (const std::exception& e) {
                engine::Log::Errorf("Login on connection {} failed: {}", clientID, e.what());
                if (Client* again = Find(clientID)) SendLoginFailure(*again, name, password, kAuthError);
            }
        };
    };
    // Undoes authPending when RunHashJob refuses the job; otherwise the client could not try again
    // on this connection.
    auto busy = [&] {
        c.authPending = false;
        SendLoginFailure(c, name, password, kAuthError);
        SendNotification(c, kWarning, kBusyText, 3.0f);
    };
    PasswordHash::Cost cost = config.hashCost;
    if (isLogin) {
        // A name that has no account costs no hashing and guesses no
        // password, so it is not counted: a client that tries to log in
        // before it registers stays welcome.
        if (!existing) {
            SendLoginFailure(c, name, password, kAuthMissing);
            return;
        }
        // Shared by both lambdas: the hashing thread writes it, and the finishing step reads it
        // after that work is over.
        auto ok = std::make_shared<bool>(false);
        // A hash made with weaker settings (an earlier fast-hash run) is
        // replaced while the password is at hand, on the hashing thread.
        auto stronger = std::make_shared<std::string>();
        std::string hash = existing->passwordHash;
        c.authPending = true;
        bool queued = RunHashJob(
            address,
            [ok, stronger, hash, password, cost] {
                *ok = PasswordHash::Verify(hash, password);
                // Rehashing needs a password that has just been proved right, so a wrong one
                // leaves stronger empty.
                if (!*ok || !PasswordHash::IsWeaker(hash, cost)) return;
                try {
                    *stronger = PasswordHash::Hash(password, cost);
                } catch (const std::exception&) {
                    stronger->clear();  // the old hash stays; next login tries again
                }
            },
            guarded(
                [this, clientID, ok, stronger, account = *existing, name, password, key, address]() mutable {
                    Client* again = Find(clientID);
                    if (!again) return;
                    again->authPending = false;
                    // Another session of this account may have saved since the
                    // record was read: log in with what is stored now.
                    std::optional<AccountRecord> fresh = store.FindAccount(account.name);
                    if (!fresh) {
                        SendLoginFailure(*again, name, password, kAuthMissing);
                        return;
                    }
                    // The check ran against the hash read at the start. If the stored hash has
                    // changed since, that result no longer counts, and even a match is answered as
                    // a bad password.
                    if (!*ok || fresh->passwordHash != account.passwordHash) {
                        loginThrottle.Failed(address, key, Now());
                        SendLoginFailure(*again, name, password, kAuthBadPassword);
                        return;
                    }
                    loginThrottle.Succeeded(address, key);
                    bool rehashed = !stronger->empty();
                    // The new hash goes into the record before FinishLogin takes it over, so the
                    // session holds it from the start. The id is copied first because the record
                    // is moved away.
                    if (rehashed) fresh->passwordHash = *stronger;
                    long long accountID = fresh->id;
                    FinishLogin(clientID, std::move(*fresh), false, password);
                    again = Find(clientID);
                    // FinishLogin can refuse, for instance when the account is already in game.
                    // Only a session that really opened for this account is marked, so that the
                    // new hash gets stored.
                    if (rehashed && again && again->account && again->account->id == accountID) {
                        again->accountDirty = true;
                    }
                }));
        if (!queued) busy();
        return;
    }
    if (existing) {
        SendLoginFailure(c, name, password, kAuthExists);
        return;
    }
    // The reason follows the reply: a client draws each notification over the
    // ones before it, so the reason is the one the player reads, not the
    // reply's general warning.
    if (std::optional<std::string> why = TextRules::RegistrationRefusal(password, email)) {
        SendLoginFailure(c, name, password, kAuthError);
        SendNotification(c, kWarning, *why, 3.0f);
        return;
    }
    auto hash = std::make_shared<std::string>();
    auto failed = std::make_shared<bool>(false);
    c.authPending = true;
    bool queued = RunHashJob(
        address,
        [hash, failed, password, cost] {
            try {
                *hash = PasswordHash::Hash(password, cost);
            } catch (const std::exception&) {
                *failed = true;
            }
        },
        guarded([this, clientID, hash, failed, trimmed, email, name, password, key, address] {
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
            // The name was free when the request came in, but another registration may have taken
            // it during the hashing, so the result of the insert decides.
            if (!store.CreateAccount(account)) {
                SendLoginFailure(*again, name, password, kAuthExists);
                return;
            }
            loginThrottle.Succeeded(address, key);
            FinishLogin(clientID, std::move(account), true, password);
        }));
    if (!queued) busy();
}

// Opens the session for a record that has already been checked. It refuses an account whose
// lower-cased name is in online, then fills the client's inventory, clothes, account and quest,
// and sends the success packet followed by the world list, catalogue, inventory, shop and news.
// The created flag only changes the log text.
void GameServer::FinishLogin(int clientID, AccountRecord account, bool created, const std::string& password) {
    Client* c = Find(clientID);
    if (!c) return;
    std::string key = TextRules::Lower(account.name);
    if (online.count(key) != 0) {
        SendLoginFailure(*c, account.name, password, kAuthInGame);
        return;
    }
    // Read before the session changes, so a failing read leaves it logged out.
    std::string owned = OwnedWorlds(account.name);
    online.insert(key);
    c->inventory = Inventory::FromStorageJson(account.inventory);
    c->clothes.fill(0);
    size_t start = 0;
    std::string list = account.costumes;
    // Reads the format CostumeList writes. ":12:7" splits into "", "12" and "7": the empty piece
    // is skipped and each wearable item goes into the slot given by its typeID minus 3, so the
    // order in the text does not matter. The test is <= so that an empty last piece ends the loop
    // normally.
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
    // The record is moved here, after its inventory and costumes were read; from this point on use
    // c->account, not account.
    c->account = std::move(account);
    c->quest = QuestState::FromJson(c->account->quest, config.data.quests);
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
    p.Write(owned);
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
    // Fullest world first, ties by name so that the order is stable. With A at 3 players, B at 5
    // and C at 3, the list becomes "B:5|A:3|C:3".
    std::sort(active.begin(), active.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::string list;
    for (size_t i = 0; i < active.size() && i < kMaxActiveWorlds; ++i) {
        if (!list.empty()) list += "|";
        list += fmt::format("{}:{}", active[i].second, active[i].first);
    }
    Packet p(ServerPackets::sendActiveWorlds);
    // The first field names the fullest world, or START when nobody is in any world.
    p.Write(active.empty() ? std::string("START") : active.front().second);
    p.Write(list);
    ToClient(c.id, Seal(p));
}

void GameServer::SendItemCatalog(Client& c) {
    // The catalogue frame is kept ready made and goes out as it is, with no Packet built or sealed
    // per client.
    ToClient(c.id, catalogFrame);
}

void GameServer::SendInventory(Client& c) {
    Packet p(ServerPackets::sendInventoryData);
    p.Write(Compress::CompressString(c.inventory.ClientJson(catalog)));
    p.Write(Compress::CompressString("{}"));
    ToClient(c.id, Seal(p));
}

// Quantity is the new total, not a difference, so callers add to Count themselves. The packet
// reports what the inventory holds after Set, which keeps the client in step with the server.
void GameServer::SetCount(Client& c, int itemID, int quantity) {
    c.inventory.Set(itemID, quantity);
    c.accountDirty = true;
    Packet p(ServerPackets::editInventoryData);
    p.Write(static_cast<int32_t>(itemID));
    p.Write(static_cast<int32_t>(c.inventory.Count(itemID)));
    ToClient(c.id, Seal(p));
}

// Joins the names as "A, B", or gives an empty string when there are none. It asks the store, so
// an ownership change must be saved before this shows it.
std::string GameServer::OwnedWorlds(const std::string& name) {
    std::vector<std::string> names = store.WorldsOwnedBy(name);
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

// Refreshes the account fields that can change during a session. The client must be logged in.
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

// False without an account. Otherwise role 4 or higher is enough, or a lower-cased name listed in
// config.operators.
bool GameServer::IsOperator(const Client& c) const {
    return c.account &&
           (c.account->role >= 4 || config.operators.count(TextRules::Lower(c.account->name)) != 0);
}

// A world without an owner is open to everyone. For an owned one the names are compared without
// regard to case, and c must have an account.
bool GameServer::CanEdit(const Client& c, const World& world) const {
    return world.owner.empty() || TextRules::Lower(world.owner) == TextRules::Lower(c.account->name);
}

// During play the inventory and clothes live on the client, not in its account record, so they are
// copied back before the record is stored.
void GameServer::SaveClient(Client& c) {
    if (!c.account) return;
    c.account->inventory = c.inventory.StorageJson();
    c.account->costumes = CostumeList(c);
    store.SaveAccount(*c.account);
}

// Writes each slot with a leading colon, such as ":12:0:7", empty slots as 0. FinishLogin splits
// this text again, so the two must change together.
std::string GameServer::CostumeList(const Client& c) const {
    std::string out;
    for (int item : c.clothes)
        out += fmt::format(":{}", item);
    return out;
}

// Stores the cleaned bio first and then tells the player's world, if there is one. The client must
// be logged in, and the bio shares its rate limit with chat.
void GameServer::HandleBio(Client& c, Packet& p) {
    std::string bio = TextRules::StripRichText(p.ReadString(), TextRules::kMaxBio);
    if (!c.chatLimit.Allow(Now())) return;
    c.account->bio = bio;
    c.accountDirty = true;
    SaveChanges();
    if (LoadedWorld* lw = WorldOf(c)) {
        Packet out(ServerPackets::updateClientData);
        out.Write(static_cast<int32_t>(c.id));
        out.Write(bio);
        out.Write(static_cast<int32_t>(c.account->role));
        out.Write(static_cast<int32_t>(c.account->level));
        ToWorld(*lw, Seal(out));
    }
}

// Changes the password when what is 0 and the e-mail when it is 1, after verifying the current
// password on the hashing thread.
void GameServer::HandleAuthData(Client& c, Packet& p) {
    std::string password = p.ReadString();
    std::string value = p.ReadString();
    int what = p.ReadInt();
    if (c.authPending || !c.authLimit.Allow(Now())) return;
    if ((what != 0 && what != 1) || value.empty() || value.size() > kMaxPasswordBytes ||
        password.size() > kMaxPasswordBytes) {
        SendNotification(c, kWarning, "Inputs must be filled", 3.0f);
        return;
    }
    int clientID = c.id;
    auto ok = std::make_shared<bool>(false);
    auto newHash = std::make_shared<std::string>();
    // Copied, like cost, so that the hashing thread works on its own data and never reads the
    // client or the config.
    std::string hash = c.account->passwordHash;
    PasswordHash::Cost cost = config.hashCost;
    c.authPending = true;
    bool queued = RunHashJob(
        c.address,
        [ok, newHash, hash, password, value, what, cost] {
            *ok = PasswordHash::Verify(hash, password);
            // Only a password change needs a second hash. If making it throws, ok is cleared and
            // the old hash stays in place.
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
                SendNotification(*again, kWarning, "Password doesn't match", 3.0f);
                return;
            }
            // Kept for the rollback below, which restores only the two fields this request can
            // change.
            AccountRecord before = *again->account;
            if (what == 0) {
                again->account->passwordHash = *newHash;
            } else {
                again->account->email = TextRules::Trim(value);
            }
            again->accountDirty = true;
            try {
                // Flushed at once, so the success notice goes out only after this returned without
                // throwing.
                Flush(false);
            } catch (const std::exception& e) {
                // Runs from the event loop: a storage failure must not end the
                // server, and a change that was not stored is taken back.
                engine::Log::Errorf("Account change on connection {} failed: {}", clientID, e.what());
                again->account->passwordHash = before.passwordHash;
                again->account->email = before.email;
                SendNotification(*again, kWarning, "An error occured", 3.0f);
                return;
            }
            SendNotification(*again, "Account", what == 0 ? "Password changed" : "E-mail changed", 3.0f);
        });
    if (!queued) {
        c.authPending = false;
        SendNotification(c, kWarning, kBusyText, 3.0f);
    }
}

}  // namespace tessera::server
