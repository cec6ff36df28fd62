// Arbitrary stream messages and datagrams from three connections into the
// game rules, through a transport that checks every frame the game sends. Two
// of the connections start logged in and standing in the same world, so the
// input reaches the world handlers at once; the third never logs in.
//
// Every run starts from the same state, built the same way each time; what
// makes that cheap is the world: the two players enter a small stored cut of
// a generated world around its door, built once per process, instead of a
// whole generated world that would be made, saved and sent on every run.
//
// Input: records of [op][client][length][length bytes]. Ops: a stream message
// or a datagram whose identifier is picked from the known ones (the bytes are
// its fields), the same with the raw bytes as the whole body, a clock step
// with a tick, a save, and a disconnect followed by a reconnect.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "protocol/ClientPackets.h"
#include "protocol/Packet.h"
#include "server/game/GameServer.h"
#include "server/game/ItemCatalog.h"
#include "server/game/WorldGenerator.h"
#include "server/store/Store.h"

namespace {

using namespace tessera;
using namespace tessera::server;

// Every frame must carry its own length in front, as the client cuts the
// stream by it; a wrong one would desynchronise every later message.
class CheckingTransport : public Transport {
public:
    void SendTcp(int clientID, const Frame& frame) override { Check(clientID, frame); }
    void SendUdp(int clientID, const Frame& frame) override { Check(clientID, frame); }
    void Close(int) override {}
    void RunBlocking(std::function<void()> work, std::function<void()> done) override {
        work();
        done();
    }

private:
    static void Check(int clientID, const Frame& frame) {
        if (clientID < 1 || !frame || frame->size() < 8) std::abort();
        const auto& f = *frame;
        uint32_t length = static_cast<uint32_t>(f[0]) | static_cast<uint32_t>(f[1]) << 8 |
                          static_cast<uint32_t>(f[2]) << 16 | static_cast<uint32_t>(f[3]) << 24;
        if (length + 4 != f.size()) std::abort();
    }
};

const ItemCatalog& Catalog() {
    static ItemCatalog catalog = [] {
        ItemCatalog c = ItemCatalog::FromFile(std::string(TESSERA_SERVER_FIXTURES) + "/items.json");
        c.ApplyGameData(GameData{});
        return c;
    }();
    return catalog;
}

constexpr const char* kWorldName = "FUZZ";

// The generated world's tiles around its door: every kind of ground the
// generator lays, a door to spawn at, and a twentieth of the tiles.
const World& StartWorld() {
    static const World world = [] {
        const World full = WorldGenerator(Catalog(), GameData{}).Generate(kWorldName);
        constexpr int kWidth = 24;
        constexpr int kHeight = 14;
        const int x0 = std::clamp(full.doorX - kWidth / 2, 0, full.Width() - kWidth);
        const int y0 = std::clamp(full.doorY - kHeight / 2, 0, full.Height() - kHeight);
        World cut(kWorldName, kWidth, kHeight);
        for (int layer = 0; layer < 2; ++layer) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x)
                    cut.At(layer, x, y) = full.At(layer, x0 + x, y0 + y);
            }
        }
        cut.doorX = full.doorX - x0;
        cut.doorY = full.doorY - y0;
        return cut;
    }();
    return world;
}

constexpr int32_t kIdentifiers[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  12,  13, 14, 15,
                                    16, 17, 18, 19, 20, 21, 38, 44, 45, 46, 47,  48,  49, 50, 51,
                                    53, 55, 60, 77, 78, 88, 90, 91, 95, 96, 100, 101, 102};

bool Deliver(GameServer& game, int client, bool udp, std::span<const uint8_t> body) {
    return udp ? game.OnUdpMessage(client, body) : game.OnTcpMessage(client, body);
}

void Login(GameServer& game, int client, const std::string& name) {
    game.OnConnect(client, "127.0.0.1");
    Packet auth(ClientPackets::authUser);
    auth.Write(name);
    auth.Write(std::string_view("fuzz-password"));
    auth.Write(std::string_view("a@b.c"));
    auth.Write(false);
    auth.Write(std::string_view("KRV16"));
    auth.Write(std::string_view("device"));
    game.OnTcpMessage(client, std::span<const uint8_t>(auth.ToArray()));
    Packet join(ClientPackets::welcomeReceived);
    join.Write(static_cast<int32_t>(client));
    join.Write(name);
    join.Write(std::string_view(kWorldName));
    join.Write(std::string_view("en"));
    game.OnTcpMessage(client, std::span<const uint8_t>(join.ToArray()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Store store(Store::kInMemory);
    store.SaveWorld(StartWorld());
    CheckingTransport transport;
    double now = 1000.0;
    GameConfig config;
    config.hashCost = PasswordHash::Cost::Minimum;
    config.operators = {"fuzzop"};
    config.clock = [&now] { return now; };
    GameServer game(config, Catalog(), store, transport);
    Login(game, 1, "fuzzop");
    Login(game, 2, "fuzzbob");
    // Without both players in the world the input would only meet the
    // refusals of a logged-out connection, and the run would look fine.
    if (game.PlayersIn(kWorldName) != 2) std::abort();
    game.OnConnect(3, "127.0.0.1");
    bool open[4] = {false, true, true, true};

    size_t at = 0;
    while (at + 3 <= size) {
        uint8_t op = data[at] % 6;
        int client = 1 + data[at + 1] % 3;
        size_t length = std::min<size_t>(data[at + 2], size - at - 3);
        std::span<const uint8_t> bytes(data + at + 3, length);
        at += 3 + length;
        // Time passes between messages, as it does for real clients.
        now += 0.02;
        switch (op) {
            case 0:
            case 1: {
                if (!open[client] || bytes.empty()) break;
                Packet p(kIdentifiers[bytes[0] % std::size(kIdentifiers)]);
                p.Write(bytes.subspan(1));
                // A message the server refuses ends that connection, as the network layer does.
                if (!Deliver(game, client, op == 1, std::span<const uint8_t>(p.ToArray()))) {
                    game.OnDisconnect(client);
                    open[client] = false;
                }
                break;
            }
            case 2:
                if (open[client] && !Deliver(game, client, client % 2 == 0, bytes)) {
                    game.OnDisconnect(client);
                    open[client] = false;
                }
                break;
            case 3:
                now += bytes.empty() ? 1.0 : bytes[0] * 0.1;
                game.Tick();
                break;
            case 4:
                game.SaveChanges();
                break;
            default:
                if (open[client]) game.OnDisconnect(client);
                game.OnConnect(client, "127.0.0.1");
                open[client] = true;
                break;
        }
    }
    return 0;
}
