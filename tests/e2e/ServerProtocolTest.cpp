/*
 * Plays the server over the network with bot clients and checks the packets that come back. The
 * fixture runs one ServerHarness on a temporary data directory and one ClientThread whose io the
 * bots share. A typical test calls Enter, which connects, registers and joins a world, then Door,
 * which reads the world that Enter left in `decoded`, and aims its moves, punches and placements
 * from that tile. Door therefore needs an earlier Enter. Replies are taken with WaitFor by packet
 * id, and their fields must be read in the order they were written.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ServerHarness.h"

namespace tessera::server::test {
namespace {

using bot::BotClient;
using bot::BotMessage;

// Repacks a bot's message as the type GameHarness::DecodeWorld takes, so worlds received over the
// network go through that decoder.
Sent AsSent(const BotMessage& m) {
    return Sent{m.id, m.body, m.udp};
}

constexpr int kId(ServerPackets id) {
    return static_cast<int>(id);
}

// GoogleTest builds a new fixture for each test, so each starts with its own directory and server,
// and names such as "alice" can be registered again.
class ServerProtocol : public ::testing::Test {
protected:
    // Returns a connected client that is not logged in. The port is asked for on each call, so
    // after a test replaces `server` the next client reaches the new one.
    std::unique_ptr<BotClient> Connect() {
        auto client = std::make_unique<BotClient>(clientThread.io);
        client->Connect("127.0.0.1", server->Port());
        return client;
    }
    // A connected, registered client standing in `world`, its world decoded.
    std::unique_ptr<BotClient> Enter(const std::string& name, const std::string& world, bool udp = true) {
        auto client = Connect();
        if (udp) client->OpenUdp();
        // The third argument is the login flag, and false registers the name. The password is
        // derived from the name, so a later login has to build the same string.
        EXPECT_EQ(client->Auth(name, "password-" + name, false), 0);
        client->RequestWorld(world);
        auto data = client->WaitFor(kId(ServerPackets::tempWorldData));
        // An ASSERT macro cannot be used here because it returns without a value. On failure the
        // test goes on and `decoded` keeps its earlier contents.
        EXPECT_TRUE(data.has_value());
        if (data) decoded = GameHarness::DecodeWorld(AsSent(*data));
        // Our own spawn is the last thing the join sends.
        while (auto spawn = client->WaitFor(kId(ServerPackets::spawnPlayer))) {
            // Players already in the world are announced too, so spawns with other ids are read
            // and passed over. A wait that yields nothing also ends the loop.
            if (spawn->Open().ReadInt() == client->myId) break;
        }
        return client;
    }
    // Tiles are stored row by row, so with a width of 100 index 2305 is x 5, y 23. Gives the first
    // main door in the world last decoded, or (-1, -1) if it has none.
    std::pair<int, int> Door() {
        int door = *server->catalog.FindByName("Main Door");
        for (size_t i = 0; i < decoded.fg.size(); ++i) {
            if (decoded.fg[i].first == door) {
                return {static_cast<int>(i) % decoded.width, static_cast<int>(i) / decoded.width};
            }
        }
        return {-1, -1};
    }
    // Aims at the middle of the tile: (12, 30) is sent as (12.5, 30.5). With a block's id in place
    // of the fist the same packet places that block.
    static void Punch(BotClient& c, int x, int y, int item = ItemCatalog::kFist) {
        Packet p(ClientPackets::editWorldData);
        p.Write(static_cast<int32_t>(item));
        p.Write(engine::Vector2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        c.Send(p);
    }
    static void Move(BotClient& c, float x, float y) {
        Packet p(ClientPackets::playerMovement);
        p.Write(engine::Vector3(x, y, 0.0f));
        c.SendUdp(p);
    }
    static void Chat(BotClient& c, const std::string& text) {
        Packet p(ClientPackets::sendChatMessage);
        p.Write(text);
        c.Send(p);
    }

    // Members are built in this order and destroyed in reverse: the server needs `dir` to exist
    // first, and the directory outlives it.
    TempDir dir;
    std::unique_ptr<ServerHarness> server = std::make_unique<ServerHarness>(dir.Str());
    ClientThread clientThread;
    GameHarness::ClientWorld decoded;
};

// Alice registers first and stays connected: the later cases need her account to exist, and the
// last needs her still in the game.
TEST_F(ServerProtocol, EveryLoginReplyCode) {
    auto alice = Connect();
    // The id and the atlas address are already known here, before any login.
    ASSERT_NE(alice->myId, 0);
    EXPECT_EQ(alice->atlasUrl, "http://127.0.0.1:26951/atlas.png");
    ASSERT_EQ(alice->Auth("alice", "password-1", false), 0);
    // Since alice is online throughout, codes 3, 4 and 5 also show that a wrong password, version
    // or empty password is reported ahead of "in game". "Alice" counts as taken although "alice"
    // was registered, so case does not make a new name.
    struct Case {
        const char* what;
        const char* name;
        const char* password;
        bool isLogin;
        const char* version;
        int code;
    } cases[] = {
        {"taken", "Alice", "x", false, "KRV16", 1},
        {"missing", "zed", "x", true, "KRV16", 2},
        {"bad password", "alice", "no", true, "KRV16", 3},
        {"version", "alice", "password-1", true, "KRV1", 4},
        {"empty", "alice", "", true, "KRV16", 5},
        {"in game", "alice", "password-1", true, "KRV16", 6},
    };
    for (const auto& c : cases) {
        auto other = Connect();  // a fresh connection each time, clear of rate limits
        EXPECT_EQ(other->Auth(c.name, c.password, c.isLogin, c.version), c.code) << c.what;
    }
}

TEST_F(ServerProtocol, AWorldJoinYieldsWorldDataAndSpawns) {
    auto alice = Enter("alice", "START");
    EXPECT_EQ(decoded.name, "START");
    EXPECT_EQ(static_cast<int>(decoded.fg.size()), decoded.width * decoded.height);
    auto [doorX, doorY] = Door();
    ASSERT_GE(doorX, 0);

    auto bob = Connect();
    ASSERT_EQ(bob->Auth("bob", "password-bob", false), 0);
    // The lower-case name must lead to the same world, or alice's spawn would not be among those
    // bob receives.
    bob->RequestWorld("start");
    ASSERT_TRUE(bob->WaitFor(kId(ServerPackets::tempWorldData)).has_value());
    std::vector<int> spawned;
    for (int i = 0; i < 2; ++i) {
        auto spawn = bob->WaitFor(kId(ServerPackets::spawnPlayer));
        ASSERT_TRUE(spawn.has_value());
        Packet p = spawn->Open();
        spawned.push_back(p.ReadInt());
        EXPECT_EQ(p.ReadString(), spawned.back() == alice->myId ? "alice" : "bob");
        // These two fields are not checked, but they must be read to reach the position behind
        // them.
        p.ReadInt();
        p.ReadString();
        auto pos = p.ReadVector2();
        EXPECT_FLOAT_EQ(pos.x, static_cast<float>(doorX));
        EXPECT_FLOAT_EQ(pos.y, static_cast<float>(doorY));
    }
    // Order matters: the player already present comes first and the newcomer's own spawn last,
    // which is what Enter relies on to know the join is complete.
    EXPECT_EQ(spawned, (std::vector<int>{alice->myId, bob->myId}));
    auto seen = alice->WaitFor(kId(ServerPackets::spawnPlayer));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->Open().ReadInt(), bob->myId);

    bob->Close();
    auto gone = alice->WaitFor(kId(ServerPackets::disconnectUser));
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->Open().ReadInt(), bob->myId);
}

TEST_F(ServerProtocol, TwoClientsSeeEachOthersMovesEditsAndChat) {
    auto alice = Enter("alice", "START");
    auto [doorX, doorY] = Door();
    auto bob = Enter("bob", "START");
    // Clears what bob's arrival queued, so the search at the end sees only what follows.
    alice->Drain();

    Move(*alice, static_cast<float>(doorX) + 0.25f, static_cast<float>(doorY));
    auto moved = bob->WaitFor(kId(ServerPackets::playerPosition));
    ASSERT_TRUE(moved.has_value());
    EXPECT_TRUE(moved->udp);
    Packet m = moved->Open();
    EXPECT_EQ(m.ReadInt(), alice->myId);
    EXPECT_FLOAT_EQ(m.ReadVector2().x, static_cast<float>(doorX) + 0.25f);

    Punch(*alice, doorX + 1, doorY - 1);
    auto edit = bob->WaitFor(kId(ServerPackets::editWorldData));
    ASSERT_TRUE(edit.has_value());
    Packet e = edit->Open();
    EXPECT_EQ(e.ReadInt(), *server->catalog.FindByName("Grass"));
    // One punch takes one point of health, so a block with health 3 is reported with 2.
    EXPECT_EQ(e.ReadInt(), server->catalog.HealthOf(*server->catalog.FindByName("Grass")) - 1);

    Chat(*alice, "hello bob");
    auto line = bob->WaitFor(kId(ServerPackets::sendChatMessage));
    ASSERT_TRUE(line.has_value());
    EXPECT_NE(line->Open().ReadString().find("hello bob"), std::string::npos);
    auto bubble = bob->WaitFor(kId(ServerPackets::sendChatBubble));
    ASSERT_TRUE(bubble.has_value());
    EXPECT_EQ(bubble->Open().ReadInt(), alice->myId);
    // The mover never hears its own position back.
    EXPECT_TRUE(alice->WaitFor(kId(ServerPackets::sendChatMessage)).has_value());
    // Alice's own chat line does come back, and she sent it after moving. Waiting for it first
    // gives an echo of the move time to arrive before the queue is searched.
    for (const auto& msg : alice->Drain())
        EXPECT_NE(msg.id, kId(ServerPackets::playerPosition));
}

TEST_F(ServerProtocol, ABlockBrokenByPunchesDropsAndIsPickedUp) {
    auto alice = Enter("alice", "START");
    auto [doorX, doorY] = Door();
    int grass = *server->catalog.FindByName("Grass");
    // One punch per point of health, so the last one breaks the block.
    for (int i = 0; i < server->catalog.HealthOf(grass); ++i)
        Punch(*alice, doorX + 1, doorY - 1);
    auto drop = alice->WaitFor(kId(ServerPackets::createDroppedItem));
    ASSERT_TRUE(drop.has_value());
    Packet d = drop->Open();
    // What a broken block leaves can vary, so the item and quantity are read from the drop and
    // sent back unchanged.
    int dropID = d.ReadInt();
    int item = d.ReadInt();
    int quantity = d.ReadInt();
    engine::Vector2 at = d.ReadVector2();

    Packet take(ClientPackets::takeDroppedItem);
    take.Write(static_cast<int32_t>(dropID));
    take.Write(static_cast<int32_t>(item));
    take.Write(static_cast<int32_t>(quantity));
    take.Write(at);
    alice->Send(take);
    auto count = alice->WaitFor(kId(ServerPackets::editInventoryData));
    ASSERT_TRUE(count.has_value());
    Packet c = count->Open();
    EXPECT_EQ(c.ReadInt(), item);
    // The packet carries the new total, not the increase, and alice may have held some of this
    // item before.
    EXPECT_GE(c.ReadInt(), quantity);
    auto removed = alice->WaitFor(kId(ServerPackets::removeDroppedItem));
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->Open().ReadInt(), dropID);
}

TEST_F(ServerProtocol, ARestartKeepsAccountsWorldsAndInventories) {
    int dirt = *server->catalog.FindByName("Dirt");
    int stone = *server->catalog.FindByName("Stone");
    int doorX = 0, doorY = 0;
    {
        auto alice = Enter("alice", "KEEP");
        std::tie(doorX, doorY) = Door();
        Punch(*alice, doorX + 2, doorY, dirt);
        ASSERT_TRUE(alice->WaitFor(kId(ServerPackets::editWorldData)).has_value());
        Packet trash(ClientPackets::itemAction);
        trash.Write(static_cast<int32_t>(1));
        trash.Write(static_cast<int32_t>(stone));
        trash.Write(static_cast<int32_t>(5));
        alice->Send(trash);
        // Placing the dirt and trashing the stone each change the inventory. Both changes must be
        // seen before the client goes, or the server could be stopped before it handled the
        // second.
        int seen = 0;
        while (seen < 2) {
            auto change = alice->WaitFor(kId(ServerPackets::editInventoryData));
            ASSERT_TRUE(change.has_value());
            ++seen;
        }
        alice.reset();
        server->Stop();
    }
    // The new harness is built before the assignment destroys the old one, so the Stop above is
    // what ends the first server before another opens the directory.
    server = std::make_unique<ServerHarness>(dir.Str());
    auto again = Connect();
    ASSERT_EQ(again->Auth("alice", "password-alice", true), 0);
    auto inventory = again->WaitFor(kId(ServerPackets::sendInventoryData));
    ASSERT_TRUE(inventory.has_value());
    auto json = nlohmann::json::parse(Compress::DecompressString(inventory->Open().ReadString()));
    // Both stacks begin at 20: one dirt was placed, leaving 19, and five stone were trashed,
    // leaving 15.
    EXPECT_EQ(json["items"][dirt]["quantity"], 19);
    EXPECT_EQ(json["items"][stone]["quantity"], 15);
    again->RequestWorld("KEEP");
    auto data = again->WaitFor(kId(ServerPackets::tempWorldData));
    ASSERT_TRUE(data.has_value());
    auto world = GameHarness::DecodeWorld(AsSent(*data));
    EXPECT_EQ(world.fg[static_cast<size_t>(doorY * world.width + doorX + 2)].first, dirt);
}

TEST_F(ServerProtocol, ForgedDatagramIdsAreIgnored) {
    auto alice = Enter("alice", "START");
    auto [doorX, doorY] = Door();
    auto bob = Enter("bob", "START");
    alice->Drain();
    // Builds a movement datagram under a chosen id. The length is written first and the id then
    // inserted ahead of it, so the id stays outside the framed part.
    auto forged = [](int id, float x) {
        Packet p(ClientPackets::playerMovement);
        p.Write(engine::Vector3(x, 30.0f, 0.0f));
        p.WriteLength();
        p.InsertInt(id);
        return p.ToArray();
    };
    // A stranger claims to be alice, and alice claims to be bob.
    alice->SendUdpFromStranger({static_cast<uint8_t>(alice->myId), 0, 0, 0});
    alice->SendUdpFromStranger(forged(alice->myId, 77.0f));
    alice->SendUdpRaw(forged(bob->myId, 55.0f));
    // Garbage that is not even a frame.
    alice->SendUdpRaw({1, 2});
    // Announces 65535 bytes with only one behind it.
    alice->SendUdpRaw({static_cast<uint8_t>(alice->myId), 0, 0, 0, 0xFF, 0xFF, 0, 0, 1});
    Move(*alice, static_cast<float>(doorX) + 0.5f, static_cast<float>(doorY));
    Move(*bob, static_cast<float>(doorX) - 0.5f, static_cast<float>(doorY));

    // The genuine moves were sent last, so a forged one that got through would show up as x 77
    // here, or as x 55 in alice's wait below.
    auto atBob = bob->WaitFor(kId(ServerPackets::playerPosition));
    ASSERT_TRUE(atBob.has_value());
    Packet b = atBob->Open();
    EXPECT_EQ(b.ReadInt(), alice->myId);
    EXPECT_FLOAT_EQ(b.ReadVector2().x, static_cast<float>(doorX) + 0.5f);
    auto atAlice = alice->WaitFor(kId(ServerPackets::playerPosition));
    ASSERT_TRUE(atAlice.has_value());
    Packet a = atAlice->Open();
    EXPECT_EQ(a.ReadInt(), bob->myId);
    EXPECT_FLOAT_EQ(a.ReadVector2().x, static_cast<float>(doorX) - 0.5f);
}

TEST_F(ServerProtocol, MalformedAndOversizedFramesCloseOnlyTheirConnection) {
    auto alice = Enter("alice", "START");
    auto bob = Enter("bob", "START");
    alice->Drain();
    // Each frame starts with a little-endian length that counts the identifier and body but not
    // itself. 00 00 10 00 is therefore 0x100000, or 1048576 bytes, and FF FF FF FF is -1 when read
    // as signed.
    std::vector<std::vector<uint8_t>> frames = {
        {0x00, 0x00, 0x10, 0x00, 6, 0, 0, 0},   // 1 MiB body announced
        {0, 0, 0, 0},                           // length 0
        {2, 0, 0, 0, 6, 0},                     // shorter than an identifier
        {0xFF, 0xFF, 0xFF, 0xFF},               // negative length
        {8, 0, 0, 0, 6, 0, 0, 0, 50, 0, 0, 0},  // authUser whose name runs past the end
    };
    for (const auto& frame : frames) {
        // Each frame needs its own connection, because the server is expected to close it.
        auto bad = Connect();
        bad->SendRaw(frame);
        EXPECT_TRUE(bad->WaitClosed());
    }
    // Bob, logged in, sends a broken chat message: he goes, alice stays.
    bob->SendRaw({8, 0, 0, 0, 5, 0, 0, 0, 100, 0, 0, 0});
    EXPECT_TRUE(bob->WaitClosed());
    auto gone = alice->WaitFor(kId(ServerPackets::disconnectUser));
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->Open().ReadInt(), bob->myId);
    // Getting her own line back shows that the server still handles alice's packets, not merely
    // that her socket is open.
    Chat(*alice, "still here");
    auto line = alice->WaitFor(kId(ServerPackets::sendChatMessage));
    ASSERT_TRUE(line.has_value());
    EXPECT_NE(line->Open().ReadString().find("still here"), std::string::npos);
    EXPECT_FALSE(alice->IsClosed());
}

}  // namespace
}  // namespace tessera::server::test
