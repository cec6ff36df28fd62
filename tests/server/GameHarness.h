/*
 * Runs a real GameServer inside a test, with a temporary store, a clock moved by hand and a
 * transport that records packets instead of sending them. Helpers such as Auth, Join and Edit
 * build the packets a client would send and pass them straight to the server, whose answers land
 * in a per-client outbox. Tests read that outbox with Of, which leaves it alone, or Take, which
 * empties it. A client has to be connected, then authenticated, then joined to a world before it
 * can play, and Enter does all three in that order.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/ClientPackets.h"
#include "protocol/Compress.h"
#include "protocol/Packet.h"
#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"
#include "server/game/Inventory.h"
#include "server/game/ItemCatalog.h"
#include "server/store/Store.h"

namespace tessera::server::test {

inline std::string FixtureDir() {
    return TESSERA_SERVER_FIXTURES;
}

inline ItemCatalog FixtureCatalog() {
    return ItemCatalog::FromFile(FixtureDir() + "/items.json");
}

// A fresh, empty folder under the system temp dir, removed with the object.
class TempDir {
public:
    // The process id keeps parallel test processes apart and the counter keeps objects within one
    // process apart. Process ids are reused, so a folder left by an earlier run is removed first.
    TempDir() {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("tessera-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        // The error_code overload reports a failed delete through its argument, so a file that
        // cannot be removed does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string Str() const { return path.string(); }
    std::filesystem::path path;
};

struct Sent {
    int id;
    std::vector<uint8_t> body;  // after the identifier
    bool udp;
    // Each call starts a new Packet at the beginning of the body, so one Sent can be read several
    // times.
    Packet Open() const { return Packet(std::span<const uint8_t>(body)); }
};

// Records what the game sends, per client, and runs slow work inline.
class FakeTransport : public Transport {
public:
    void SendTcp(int clientID, const Frame& frame) override { Record(clientID, frame, false); }
    void SendUdp(int clientID, const Frame& frame) override { Record(clientID, frame, true); }
    void Close(int clientID) override { closed.push_back(clientID); }
    // Normally both functions finish before this returns, so a test sees the result at once. With
    // holdBlocking set they are stored as one job, which lets a test act while the work is still
    // pending.
    void RunBlocking(std::function<void()> work, std::function<void()> done) override {
        if (holdBlocking) {
            held.push_back([work = std::move(work), done = std::move(done)] {
                work();
                done();
            });
            return;
        }
        work();
        done();
    }
    // Finishes the slow work held back while holdBlocking was set, in order.
    void FinishHeld() {
        // The list is moved out before it is run because a job may call RunBlocking again; with
        // holdBlocking still set, that would append to the vector being looped over.
        auto jobs = std::move(held);
        held.clear();
        for (auto& job : jobs)
            job();
    }

    std::vector<Sent> Take(int clientID) {
        auto out = std::move(outbox[clientID]);
        // A moved-from vector has an unspecified content, so it is cleared to be surely empty.
        outbox[clientID].clear();
        return out;
    }
    // Returns copies and leaves the outbox untouched, so results build up over calls until Take is
    // used. A client that was sent nothing gives an empty list.
    std::vector<Sent> Of(int clientID, ServerPackets id) {
        std::vector<Sent> out;
        for (const auto& s : outbox[clientID]) {
            if (s.id == static_cast<int>(id)) out.push_back(s);
        }
        return out;
    }
    std::map<int, std::vector<Sent>> outbox;
    std::vector<int> closed;
    bool holdBlocking = false;
    std::vector<std::function<void()>> held;

private:
    // A frame is a 4-byte length, a 4-byte identifier and the body. The length leaves out its own
    // four bytes: a 4-byte body makes a 12-byte frame whose length reads 8.
    void Record(int clientID, const Frame& frame, bool udp) {
        Packet p{std::span<const uint8_t>(*frame)};
        int length = p.ReadInt();
        EXPECT_EQ(length + 4, static_cast<int>(frame->size()));
        Sent s{p.ReadInt(), {}, udp};
        s.body.assign(frame->begin() + 8, frame->end());
        outbox[clientID].push_back(std::move(s));
    }
};

// A game server over the fixture catalog, a temporary store, a fake
// transport and a clock the test moves by hand.
class GameHarness {
public:
    // With an empty dataDir the harness makes its own folder and deletes it at the end. A folder
    // passed in is used as it is and stays, and temp is then null.
    explicit GameHarness(std::string dataDir = "", GameData data = GameData{}) {
        if (dataDir.empty()) {
            temp = std::make_unique<TempDir>();
            dataDir = temp->Str();
        }
        catalog = FixtureCatalog();
        store = std::make_unique<Store>(dataDir);
        GameConfig config;
        config.atlasUrl = "http://127.0.0.1:1/atlas.png";
        config.httpBaseUrl = "http://127.0.0.1:1/";
        // Must come before data is moved into the config on the next line, and before the server
        // is built from the catalog.
        catalog.ApplyGameData(data);
        config.data = std::move(data);
        config.hashCost = PasswordHash::Cost::Minimum;
        config.operators = {"opuser"};
        // The clock captures this, so the harness has to stay at the same address for as long as
        // the server lives.
        config.clock = [this] { return now; };
        game = std::make_unique<GameServer>(config, catalog, *store, transport);
    }

    // ASSERT_TRUE on failure leaves only this helper; the calling test carries on with the failure
    // recorded.
    void Message(int client, Packet& p) {
        p.ToArray();
        ASSERT_TRUE(game->OnTcpMessage(client, std::span<const uint8_t>(p.ToArray())));
    }

    // Returns the number that follows the two strings in the newest authUser reply, where the
    // tests expect 0 for success, or -1 if there is no reply. Replies from earlier calls count too
    // unless they were taken, so an old one can be returned.
    int Auth(int client, const std::string& name, const std::string& password, bool isLogin,
             const std::string& version = "KRV16") {
        Packet p(ClientPackets::authUser);
        p.Write(name);
        p.Write(password);
        p.Write(isLogin ? std::string("null") : std::string("a@b.c"));
        p.Write(isLogin);
        p.Write(version);
        p.Write(std::string_view("device"));
        Message(client, p);
        auto replies = transport.Of(client, ServerPackets::authUser);
        if (replies.empty()) return -1;
        Packet r = replies.back().Open();
        r.ReadString();
        r.ReadString();
        return r.ReadInt();
    }

    // Connects, registers `name` and enters `world`; returns the client id.
    int Enter(int client, const std::string& name, const std::string& world) {
        game->OnConnect(client, "127.0.0.1");
        // The password is derived from the name, and EnterHolding relies on the same rule to log
        // in again.
        EXPECT_EQ(Auth(client, name, "secret-" + name, false), 0);
        Join(client, world);
        return client;
    }

    // Like Enter, but the account's stored inventory is set to `counts` before it logs in, so
    // counts near the stack cap can be reached. Assumes a player named `name` may register.
    void EnterHolding(int client, const std::string& name, const std::string& world,
                      const std::map<int, int>& counts) {
        Enter(client, name, world);
        // The player is taken offline before the stored record is changed, so the next login
        // starts from the edited inventory.
        game->OnDisconnect(client);
        AccountRecord record = *store->FindAccount(name);
        Inventory inventory;
        for (const auto& [item, quantity] : counts)
            inventory.Set(item, quantity);
        record.inventory = inventory.StorageJson();
        store->SaveAccount(record);
        now += 1.0;
        game->OnConnect(client, "127.0.0.1");
        ASSERT_EQ(Auth(client, name, "secret-" + name, true), 0);
        Join(client, world);
        transport.Take(client);
        now += 1.0;
    }

    void Join(int client, const std::string& world) {
        Packet p(ClientPackets::welcomeReceived);
        p.Write(static_cast<int32_t>(client));
        p.Write(std::string_view("ignored"));
        p.Write(world);
        p.Write(std::string_view("en-US"));
        Message(client, p);
        // Our own spawn says where we stand.
        for (const auto& s : transport.Of(client, ServerPackets::spawnPlayer)) {
            Packet spawn = s.Open();
            // Spawn packets of other players arrive as well, so only the one carrying our own id
            // sets the position.
            if (spawn.ReadInt() != client) continue;
            spawn.ReadString();
            spawn.ReadInt();
            spawn.ReadString();
            at[client] = spawn.ReadVector2();
        }
    }

    // One movement datagram, sent now.
    void Move(int client, float x, float y) {
        Packet p(ClientPackets::playerMovement);
        p.Write(engine::Vector3(x, y, 0.0f));
        p.ToArray();
        ASSERT_TRUE(game->OnUdpMessage(client, std::span<const uint8_t>(p.ToArray())));
        // This is the position that was sent, whether or not the server accepted it.
        at[client] = engine::Vector2(x, y);
    }

    // Walks from where the client last stood (its spawn or last Move) to
    // (x, y) in short steps, moving the clock as a walking player's would.
    void Walk(int client, float x, float y) {
        // Copied because Move overwrites the entry at each step, while the whole line is worked
        // out from the starting point.
        const engine::Vector2 from = at[client];
        const float dx = x - from.x, dy = y - from.y;
        // Each step covers at most 0.4 units on the longer axis per 0.1 seconds. A walk of 1 unit
        // gives 2.5, rounded up to 3 steps. The minimum of 1 keeps a walk of no distance from
        // dividing by zero.
        const int steps =
            std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)) / 0.4f)));
        for (int i = 1; i <= steps; ++i) {
            now += 0.1;
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Move(client, from.x + t * dx, from.y + t * dy);
        }
    }

    void Edit(int client, int item, float x, float y) {
        Packet p(ClientPackets::editWorldData);
        p.Write(static_cast<int32_t>(item));
        p.Write(engine::Vector2(x, y));
        Message(client, p);
    }

    void Chat(int client, const std::string& text) {
        Packet p(ClientPackets::sendChatMessage);
        p.Write(text);
        Message(client, p);
    }

    // The world as the client decodes it from the last tempWorldData.
    struct ClientWorld {
        std::string name;
        int width = 0, height = 0;
        // Each pair is an item id and its health, stored row by row.
        std::vector<std::pair<int, int>> fg, bg;
        std::string color, signs, owner, theme;
        int value = 0;
        // The vending machine, display block and block collector icons.
        std::array<std::vector<std::pair<engine::Vector2, int>>, 3> icons;
    };
    // Every entry starts with a bar, so "|3:8|5:4" gives (3, 8) and (5, 4). Empty text gives no
    // tiles, and an entry that is not numeric makes stoi throw.
    static std::vector<std::pair<int, int>> ParseTiles(const std::string& text) {
        std::vector<std::pair<int, int>> tiles;
        size_t at = text.find('|');
        while (at != std::string::npos) {
            size_t next = text.find('|', at + 1);
            std::string entry =
                text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            size_t colon = entry.find(':');
            tiles.emplace_back(std::stoi(entry.substr(0, colon)), std::stoi(entry.substr(colon + 1)));
            at = next;
        }
        return tiles;
    }
    static ClientWorld DecodeWorld(const Sent& s) {
        Packet p = s.Open();
        ClientWorld w;
        w.name = p.ReadString();
        w.width = p.ReadInt();
        w.height = p.ReadInt();
        // Both lengths come before either block of compressed bytes, so they are read together
        // first.
        int fgLength = p.ReadInt();
        int bgLength = p.ReadInt();
        auto fg = p.ReadBytes(fgLength);
        auto bg = p.ReadBytes(bgLength);
        w.fg = ParseTiles(Compress::DecompressString(std::string(fg.begin(), fg.end())));
        w.bg = ParseTiles(Compress::DecompressString(std::string(bg.begin(), bg.end())));
        w.color = p.ReadString();
        w.signs = p.ReadString();
        w.value = p.ReadInt();
        w.owner = p.ReadString();
        for (auto& list : w.icons) {
            const int n = p.ReadInt();
            for (int i = 0; i < n; ++i) {
                // Read into a variable first, because the order in which function arguments are
                // evaluated is unspecified and the position comes before the number in the packet.
                const engine::Vector2 tile = p.ReadVector2();
                list.emplace_back(tile, p.ReadInt());
            }
        }
        w.theme = p.ReadString();
        // Leftover bytes mean the packet has a field this decoder does not read.
        EXPECT_EQ(p.UnreadLength(), 0);
        return w;
    }

    // In seconds. It moves only when a test or a harness method changes it.
    double now = 100.0;
    std::map<int, engine::Vector2> at;  // where each client last stood, as the harness moved it
    // Members are destroyed in reverse order, so the server goes first, then the transport and
    // store it refers to, and the folder under them last. Keep this order when adding members.
    std::unique_ptr<TempDir> temp;
    ItemCatalog catalog;
    std::unique_ptr<Store> store;
    FakeTransport transport;
    std::unique_ptr<GameServer> game;
};

}  // namespace tessera::server::test
