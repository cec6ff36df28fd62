/*
 * Drives the client's network code by hand from a test scene and checks what crosses the wire in
 * each direction. The fixture holds a running server, a scene and a handler table whose lambdas
 * store incoming values in its fields. The test sends a packet, then pumps the scene until a field
 * changes, so each step proves the last one was answered. Login comes first, then entering the
 * world, and only then does the bot join and trade a position and a chat line.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "ServerHarness.h"
#include "net/Client.h"
#include "net/ClientHandle.h"
#include "net/ClientSend.h"
#include "net/NetworkObjects.h"
#include "net/ThreadManager.h"
#include "support/TestScene.h"

namespace tessera::server::test {
namespace {

// The client's own network layer (transports, framing, dispatch on the main
// thread) against the real server, with a bot as the second player.
class RealClient : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        using N = HandlerNeeds;
        // Apart from the welcome row, which is the client's real handler, the rows capture this
        // fixture and write to its fields.
        table = std::make_shared<const HandlerTable>(std::vector<HandlerRow>{
            {ServerPackets::welcome, "Welcome", N::Any, &ClientHandle::Welcome},
            {ServerPackets::authUser, "AuthUser", N::Any,
             [this](Packet& p) {
                 p.ReadString();
                 p.ReadString();
                 authCode = p.ReadInt();
             }},
            {ServerPackets::tempWorldData, "GetWorldData", N::Any,
             [this](Packet& p) { worldName = p.ReadString(); }},
            {ServerPackets::playerPosition, "PlayerPosition", N::Any,
             [this](Packet& p) {
                 // The id is read in its own statement because the order in which function
                 // arguments are evaluated is unspecified, and the packet must be read front to
                 // back.
                 int id = p.ReadInt();
                 positions.emplace_back(id, p.ReadVector2());
             }},
            {ServerPackets::sendChatMessage, "GetChatMessage", N::Any,
             [this](Packet& p) { lines.push_back(p.ReadString()); }},
        });
    }
    void TearDown() override { Reset(); }
    // These are statics that outlive a fixture, so they are cleared both before and after a test.
    // A leftover id would satisfy the first wait at once.
    static void Reset() {
        ThreadManager::ClearPending();
        Client::myId = 0;
        Client::isConnected = false;
        Client::packetHandlers.reset();
    }
    // Steps the scene until `done` holds, or returns false after ten seconds of real time. The
    // scene is stepped before each check, so even a condition that already holds costs one step.
    template <typename Pred>
    bool Pump(Pred done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            scene.Step(1, 0.0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Declared before the server, which is built from its path. Members are destroyed in reverse,
    // so the server has stopped before the directory object goes.
    TempDir dir;
    ServerHarness server{dir.Str()};
    ClientThread botThread;
    tessera::test::TestScene scene;
    // The messages this test watches, recorded as they arrive.
    std::shared_ptr<const HandlerTable> table;
    // -1 means no answer yet; the test waits for zero or more and expects 0.
    int authCode = -1;
    std::string worldName;
    std::vector<std::pair<int, engine::Vector2>> positions;
    std::vector<std::string> lines;
};

TEST_F(RealClient, LogsInJoinsAndTradesPositionsAndChatWithABot) {
    Client* client = AddNetworkObjects(NetSettings{"127.0.0.1", server.Port()}, table);
    ASSERT_NE(client, nullptr);
    scene.Step(1, 0.0);
    // Entering the world sends this id back, so it must have arrived first.
    ASSERT_TRUE(Pump([] { return Client::myId != 0; }));

    Packet auth(ClientPackets::authUser);
    auth.Write(std::string_view("realplayer"));
    auth.Write(std::string_view("secret-real"));
    auth.Write(std::string_view("me@example.invalid"));
    auth.Write(false);
    auth.Write(std::string_view("KRV16"));
    auth.Write(std::string_view("device"));
    ClientSend::SendTCPData(auth);
    ASSERT_TRUE(Pump([&] { return authCode >= 0; }));
    EXPECT_EQ(authCode, 0);

    Packet enter(ClientPackets::welcomeReceived);
    enter.Write(static_cast<int32_t>(Client::myId));
    enter.Write(std::string_view("realplayer"));
    enter.Write(std::string_view("meet"));
    enter.Write(std::string_view("en-US"));
    ClientSend::SendTCPData(enter);
    ASSERT_TRUE(Pump([&] { return !worldName.empty(); }));
    EXPECT_EQ(worldName, "MEET");

    bot::BotClient bot(botThread.io);
    bot.Connect("127.0.0.1", server.Port());
    bot.OpenUdp();
    ASSERT_EQ(bot.Auth("botplayer", "bot-password", false), 0);
    // The client asked for "meet" and was told "MEET", so this names the same world.
    bot.RequestWorld("MEET");
    ASSERT_TRUE(bot.WaitFor(static_cast<int>(ServerPackets::tempWorldData)).has_value());
    // Both stand at the world's door; the server believes only moves a walk
    // could make, so both step from there.
    std::optional<engine::Vector2> door;
    while (!door) {
        auto spawn = bot.WaitFor(static_cast<int>(ServerPackets::spawnPlayer));
        ASSERT_TRUE(spawn.has_value());
        Packet p = spawn->Open();
        // Spawns of other players, such as the client's, are skipped.
        if (p.ReadInt() != bot.myId) continue;
        // These three reads only move past the fields ahead of the position.
        p.ReadString();
        p.ReadInt();
        p.ReadString();
        door = p.ReadVector2();
    }

    // Bot to client over datagrams.
    Packet move(ClientPackets::playerMovement);
    move.Write(engine::Vector3(door->x + 0.25f, door->y, 0.0f));
    bot.SendUdp(move);
    ASSERT_TRUE(Pump([&] { return !positions.empty(); }));
    EXPECT_EQ(positions[0].first, bot.myId);
    EXPECT_FLOAT_EQ(positions[0].second.x, door->x + 0.25f);

    // Client to bot: the client's datagram and stream senders.
    ClientSend::PlayerMovement(engine::Vector3(door->x + 1.5f, door->y, 0.0f));
    auto seen = bot.WaitFor(static_cast<int>(ServerPackets::playerPosition));
    ASSERT_TRUE(seen.has_value());
    EXPECT_TRUE(seen->udp);
    Packet s = seen->Open();
    EXPECT_EQ(s.ReadInt(), Client::myId.load());
    EXPECT_FLOAT_EQ(s.ReadVector2().x, door->x + 1.5f);

    ClientSend::SendChatMessage("hello bot");
    auto line = bot.WaitFor(static_cast<int>(ServerPackets::sendChatMessage));
    ASSERT_TRUE(line.has_value());
    // Only the text is searched for, so anything the server adds around it is allowed.
    EXPECT_NE(line->Open().ReadString().find("hello bot"), std::string::npos);
    // The sender gets its own chat line back too.
    ASSERT_TRUE(Pump([&] { return !lines.empty(); }));
    EXPECT_NE(lines[0].find("hello bot"), std::string::npos);
}

}  // namespace
}  // namespace tessera::server::test
