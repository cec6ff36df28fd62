/*
 * Exercises the client's connection life cycle over real loopback sockets: connecting, the welcome
 * that assigns an id and opens UDP, frames in both directions, and the disconnects and retries
 * that follow. Network events arrive on another thread and wait in a queue until the scene is
 * stepped, so each test controls when the main thread sees them. Scene time drives the ten-second
 * retry check, while waits on the peer take real time. Most of the state is shared and static,
 * above all Client::myId and Client::isConnected: an id of 0 means no welcome has been accepted,
 * and that is what keeps the retries going.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "NetTestUtil.h"
#include "engine/core/GameObject.h"
#include "net/ClientHandle.h"
#include "net/ClientSend.h"
#include "net/ClientTcp.h"
#include "net/ClientUdp.h"
#include "net/ConnectionHooks.h"
#include "net/NetSim.h"
#include "net/NetStats.h"
#include "net/NetworkObjects.h"
#include "support/ScriptedPeer.h"

namespace tessera {
namespace {

using test::Body;
using test::Bytes;
using test::Concat;
using test::Int;
using test::NetState;
using test::PumpUntil;
using test::ScriptedPeer;
using test::TestScene;

// Builds the body of packet 1, with its fields in the order message, client id, texture address.
Bytes Welcome(int32_t id, const std::string& address = "http://127.0.0.1:26951/atlas.png") {
    return Body(1, [&](Packet& p) {
        p.Write("Welcome to the server!");
        p.Write(id);
        p.Write(address);
    });
}

int CountLines(const engine::LogCapture& log, std::string_view fragment) {
    return static_cast<int>(log.Count(fragment));
}

// A real client in a headless scene, talking to the scripted peer over loopback.
class ClientConnection : public ::testing::Test {
protected:
    // Installs just the two handlers the tests need. A step of zero length then brings the client
    // up without using any of the ten seconds before the first retry check.
    void StartClient(uint16_t port) {
        auto table = std::make_shared<const HandlerTable>(std::vector<HandlerRow>{
            {ServerPackets::welcome, "Welcome", HandlerNeeds::Any, &ClientHandle::Welcome},
            {ServerPackets::sendChatMessage, "GetChatMessage", HandlerNeeds::Any,
             [this](Packet& p) { chat.push_back(p.ReadString()); }},
        });
        client = AddNetworkObjects(NetSettings{"127.0.0.1", port}, std::move(table));
        scene.Step(1, 0.0);
    }

    // The welcome handler runs on the main thread, so the scene has to be stepped while waiting; a
    // plain sleep would never see the id change.
    bool Welcomed(int32_t id) {
        peer.SendFrame(Welcome(id));
        return PumpUntil(scene, [&] { return Client::myId == id; });
    }

    // Members are destroyed in reverse order, so the scene goes before the peer it talks to and
    // before `chat`, which the client's chat handler writes to. Keep `scene` below both.
    NetState state;
    // What the chat row received.
    std::vector<std::string> chat;
    ScriptedPeer peer;
    TestScene scene;
    Client* client = nullptr;
};

TEST_F(ClientConnection, WelcomeOpensUdpOnTheStreamsLocalPortAndFramesFlowBothWays) {
    std::vector<std::string> addresses;
    const engine::Connection heard =
        ConnectionHooks::TextureAddress().Connect([&](const std::string& a) { addresses.push_back(a); });
    StartClient(peer.port());
    EXPECT_TRUE(Client::isConnected);
    EXPECT_TRUE(scene.log.Contains("Initialized packets."));
    ASSERT_TRUE(peer.WaitForConnections(1));
    ASSERT_TRUE(Welcomed(42));
    EXPECT_EQ(addresses, std::vector<std::string>{"http://127.0.0.1:26951/atlas.png"});

    ASSERT_TRUE(peer.WaitForDatagrams(1));
    EXPECT_EQ(peer.Datagrams()[0], Int(42)) << "the first datagram is the client id alone";
    // The client's UDP socket uses the same port number as its stream.
    EXPECT_EQ(peer.ClientUdpPort(), peer.ClientTcpPort());
    EXPECT_EQ(peer.ClientUdpPort(), client->tcp()->LocalPort());

    // Client to server on both transports.
    Packet tcp(18);
    tcp.Write("");
    ClientSend::SendTCPData(tcp);
    ASSERT_TRUE(peer.WaitForFrames(1));
    // The recorded frame has no length prefix: packet id 18 (0x12) in four little-endian bytes,
    // then the empty string as a length of 0.
    EXPECT_EQ(peer.Frames()[0], (Bytes{0x12, 0, 0, 0, 0, 0, 0, 0}));

    Packet udp(2);
    udp.Write(1.5f);
    ClientSend::SendUDPData(udp);
    ASSERT_TRUE(peer.WaitForDatagrams(2));
    // A datagram is the client id, the body length, then the body. Here the length is 8, four
    // bytes of packet id and four of float, and 1.5f is 0x3FC00000, lowest byte first.
    EXPECT_EQ(peer.Datagrams()[1], Concat({Int(42), Int(8), Int(2), {0, 0, 0xC0, 0x3F}}));

    // Server to client on both transports, the stream split inside a length prefix.
    const Bytes one = ScriptedPeer::Frame(Body(13, [](Packet& p) { p.Write("over tcp"); }));
    // The first piece holds one whole frame and two of the four length bytes of the next, so the
    // client has to keep the partial prefix until the rest arrives.
    peer.Send(Concat({one, one}), {one.size() + 2});
    peer.SendDatagram(ScriptedPeer::Frame(Body(13, [](Packet& p) { p.Write("over udp"); })));
    // Nothing orders the datagram against the stream, so the messages are counted rather than
    // compared in sequence.
    EXPECT_TRUE(PumpUntil(scene, [&] { return chat.size() >= 3; }));
    EXPECT_EQ(std::count(chat.begin(), chat.end(), "over tcp"), 2);
    EXPECT_EQ(std::count(chat.begin(), chat.end(), "over udp"), 1);
}

TEST_F(ClientConnection, PeerClosingRunsTheCleanUpInOrderAndReconnects) {
    std::vector<std::string> steps;
    std::vector<engine::Connection> joined;
    using Step = ConnectionHooks::CleanupStep;
    for (Step s : {Step::ShowMenu, Step::ClosePanels, Step::ClearWorld, Step::DestroyPlayers}) {
        // Each entry also records whether the client was connected at that moment. None of the
        // expected entries has the suffix, so the steps must all run before the reconnect.
        joined.push_back(ConnectionHooks::Cleanup(s).Connect([&steps, s] {
            steps.push_back("step " + std::to_string(static_cast<int>(s)) +
                            (Client::isConnected ? " connected" : ""));
        }));
    }
    StartClient(peer.port());
    ASSERT_TRUE(peer.WaitForConnections(1));
    ASSERT_TRUE(Welcomed(7));
    // The first id datagram must be in before the stream closes, because the one from the second
    // connection is looked up at index 1 below.
    ASSERT_TRUE(peer.WaitForDatagrams(1));

    peer.CloseConnection();
    // The wait ends as soon as one step is recorded and all four are expected right after it, so
    // the clean-up has to run in one go and not spread over frames.
    ASSERT_TRUE(PumpUntil(scene, [&] { return !steps.empty(); }));
    EXPECT_EQ(steps, (std::vector<std::string>{"step 0", "step 2", "step 3", "step 8"}));
    EXPECT_EQ(Client::myId, 0);
    EXPECT_TRUE(Client::isConnected) << "the clean-up ends by connecting again";
    EXPECT_EQ(scene.log.Count("You have been disconnected from\nserver!"), 1u);
    EXPECT_EQ(scene.log.Count("Server down.\ntry again later!"), 1u);
    EXPECT_EQ(scene.log.Count("Initialized packets."), 2u);

    ASSERT_TRUE(peer.WaitForConnections(2));
    ASSERT_TRUE(Welcomed(8));
    ASSERT_TRUE(peer.WaitForDatagrams(2));
    EXPECT_EQ(peer.Datagrams()[1], Int(8));
    EXPECT_EQ(peer.ClientUdpPort(), peer.ClientTcpPort());
}

TEST_F(ClientConnection, StreamLostBeforeTheWelcomeQueuesNoCleanUpAndTheCheckReconnects) {
    int cleanups = 0;
    const engine::Connection joined =
        ConnectionHooks::Cleanup(ConnectionHooks::CleanupStep::ClosePanels).Connect([&] { ++cleanups; });
    StartClient(peer.port());
    ASSERT_TRUE(peer.WaitForConnections(1));
    peer.CloseConnection();
    ASSERT_TRUE(PumpUntil(scene, [&] { return !Client::isConnected; }));
    // One more step gives a wrongly queued clean-up the chance to run before the count is checked.
    scene.Step(1, 0.0);
    EXPECT_EQ(cleanups, 0);
    // Without a clean-up nothing reconnects at once; the next attempt comes from the periodic
    // check.
    EXPECT_EQ(peer.Connections(), 1);

    scene.RunFor(10.0, 0.25);
    EXPECT_EQ(CountLines(scene.log, "Cannot connect to the server,\ntrying again!"), 1);
    EXPECT_TRUE(Client::isConnected);
    EXPECT_TRUE(peer.WaitForConnections(2));
    EXPECT_EQ(cleanups, 0);
}

TEST_F(ClientConnection, WithNoServerTheRetryNoticeComesEveryTenSeconds) {
    StartClient(test::UnusedLoopbackPort());
    // The clock reads 9.5, 10.5, 20.5 and 50.5 s after the four runs, so the checks at 10, 20, 30,
    // 40 and 50 s give 0, 1, 2 and 5 notices.
    scene.RunFor(9.5, 0.25);
    EXPECT_EQ(CountLines(scene.log, "Cannot connect to the server,\ntrying again!"), 0);
    scene.RunFor(1.0, 0.25);
    EXPECT_EQ(CountLines(scene.log, "Cannot connect to the server,\ntrying again!"), 1);
    scene.RunFor(10.0, 0.25);
    EXPECT_EQ(CountLines(scene.log, "Cannot connect to the server,\ntrying again!"), 2);
    scene.RunFor(30.0, 0.25);
    EXPECT_EQ(CountLines(scene.log, "Cannot connect to the server,\ntrying again!"), 5);
    // The first attempt plus five retries makes six.
    EXPECT_EQ(CountLines(scene.log, "Initialized packets."), 6) << "one table per attempt";
}

TEST_F(ClientConnection, NoticesGoThroughTheInstalledNotificationWithTheirDurations) {
    struct Notice {
        std::string title, text;
        float seconds;
    };
    struct Recorder final : ConnectionNotices {
        explicit Recorder(std::vector<Notice>& out) : out(out) {}
        void ShowNotification(const std::string& title, const std::string& text, float seconds) override {
            out.push_back({title, text, seconds});
        }
        std::vector<Notice>& out;
    };
    std::vector<Notice> notices;
    ConnectionNotices::Install(std::make_unique<Recorder>(notices));
    StartClient(test::UnusedLoopbackPort());
    scene.RunFor(10.0, 0.25);
    // The recorder refers to the local `notices`, so it has to be removed before that goes out of
    // scope, and before an assertion can leave the test early.
    ConnectionNotices::Install(nullptr);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "<color=red>Error");
    EXPECT_EQ(notices[0].text, "Cannot connect to the server,\ntrying again!");
    EXPECT_EQ(notices[0].seconds, 5.0f);
    EXPECT_FALSE(scene.log.Contains("[Notification]")) << "an installed notification replaces the log line";
}

TEST_F(ClientConnection, WelcomedClientIsNotRetried) {
    StartClient(peer.port());
    ASSERT_TRUE(peer.WaitForConnections(1));
    ASSERT_TRUE(Welcomed(3));
    // Long enough to pass the checks at 10 and 20 s.
    scene.RunFor(25.0, 0.25);
    EXPECT_EQ(CountLines(scene.log, "Cannot connect to the server"), 0);
    EXPECT_EQ(peer.Connections(), 1);
}

TEST_F(ClientConnection, BadDatagramsDisconnect) {
    StartClient(peer.port());
    ASSERT_TRUE(peer.WaitForConnections(1));
    ASSERT_TRUE(Welcomed(5));
    ASSERT_TRUE(peer.WaitForDatagrams(1));
    // Three bytes are too few even for the four-byte length.
    peer.SendDatagram({1, 2, 3});
    ASSERT_TRUE(PumpUntil(scene, [&] { return scene.log.Contains("You have been disconnected"); }));
    EXPECT_TRUE(peer.WaitForConnections(2)) << "and the clean-up connects again";

    ASSERT_TRUE(Welcomed(6));
    ASSERT_TRUE(peer.WaitForDatagrams(2));
    // The length is readable this time but claims 100 bytes, far more than the datagram carries.
    peer.SendDatagram(Concat({Int(100), Body(13)}));
    ASSERT_TRUE(PumpUntil(scene, [&] { return scene.log.Count("You have been disconnected") == 2; }));
    EXPECT_TRUE(peer.WaitForConnections(3));
}

TEST_F(ClientConnection, OverlayFiguresReadTheStreamsRoundTripAndCountEveryIncomingDatagramLost) {
    // Clears a round trip left by an earlier test, so that the value awaited below has to come
    // from this stream.
    NetStats::PublishRoundTrip(std::nullopt);
    StartClient(peer.port());
    ASSERT_TRUE(peer.WaitForConnections(1));
    ASSERT_TRUE(Welcomed(9));
    ASSERT_TRUE(peer.WaitForDatagrams(1));
    EXPECT_TRUE(PumpUntil(scene, [] { return NetStats::figures().roundTripMicros >= 0; }))
        << "the network thread publishes the established stream's round trip";

    // The counters keep running across tests, so only differences from this snapshot mean
    // anything.
    const NetStats::Figures before = NetStats::figures();
    const Bytes chatDatagram = ScriptedPeer::Frame(Body(13, [](Packet& p) { p.Write("over udp"); }));
    NetSim::Configure({0, 0, 100});
    for (int i = 0; i < 3; ++i)
        peer.SendDatagram(chatDatagram);
    // Waits until all three have been counted before the simulation stops; one still on its way
    // would otherwise be delivered as chat.
    ASSERT_TRUE(PumpUntil(scene, [&] { return NetStats::figures().arrived - before.arrived == 3; }));
    NetSim::Stop();
    NetSim::Configure({});
    peer.SendDatagram(chatDatagram);
    // Exactly one message: the three dropped ones count as arrived but never reach the handler.
    ASSERT_TRUE(PumpUntil(scene, [&] { return chat.size() == 1; }));

    peer.SendDatagram(Concat({Int(100), Body(13)}));
    ASSERT_TRUE(PumpUntil(scene, [&] { return scene.log.Contains("You have been disconnected"); }));
    const NetStats::Figures after = NetStats::figures();
    // Three dropped by the simulation, one delivered and one malformed make five arrivals.
    EXPECT_EQ(after.arrived - before.arrived, 5u);
    EXPECT_EQ(after.simulationDropped - before.simulationDropped, 3u);
    EXPECT_EQ(after.malformed - before.malformed, 1u);
    EXPECT_EQ(after.kernelDropped, before.kernelDropped);
}

TEST_F(ClientConnection, SecondClientDestroysItself) {
    StartClient(peer.port());
    engine::GameObject::Create("Client 2")->AddComponent<Client>(NetSettings{"127.0.0.1", peer.port()});
    scene.Step(1, 0.0);
    EXPECT_TRUE(scene.log.Contains("Instance already exists, destroying object!"));
    EXPECT_EQ(Client::instance, client);
    ASSERT_TRUE(peer.WaitForConnections(1));
    // Further steps show that the second client opened no connection of its own before it was
    // destroyed.
    scene.Step(3, 0.0);
    EXPECT_EQ(peer.Connections(), 1);
}

TEST_F(ClientConnection, SilentServerIsRetriedOnANewStreamAndTheOldOneIsClosed) {
    StartClient(peer.port());
    ASSERT_TRUE(peer.WaitForConnections(1));
    // The stream is open the whole time, but without a welcome the id stays 0, so the check treats
    // the attempt as failed.
    scene.RunFor(10.0, 0.25);
    EXPECT_EQ(CountLines(scene.log, "Cannot connect to the server,\ntrying again!"), 1);
    ASSERT_TRUE(peer.WaitForConnections(2));
    ASSERT_TRUE(Welcomed(9));
    ASSERT_TRUE(peer.WaitForDatagrams(1));
    // UDP opens only on a welcome, so the silent first stream sent no datagram and index 0 belongs
    // to the second.
    EXPECT_EQ(peer.Datagrams()[0], Int(9));
    EXPECT_EQ(peer.ClientUdpPort(), peer.ClientTcpPort());
    // Passes the next check as well, which must now leave the welcomed client alone.
    scene.RunFor(12.0, 0.25);
    EXPECT_EQ(CountLines(scene.log, "Cannot connect to the server,\ntrying again!"), 1);
    EXPECT_EQ(peer.Connections(), 2);
}

TEST_F(ClientConnection, CleanUpClosesAnAttemptThatTheCheckStartedMeanwhile) {
    StartClient(peer.port());
    ASSERT_TRUE(peer.WaitForConnections(1));
    ASSERT_TRUE(Welcomed(4));
    // The stream drops just before the check's ten seconds are up: the check
    // sees no id and connects again before the queued clean-up has run.
    client->Disconnect();
    client->ConnectToServer();
    ASSERT_TRUE(peer.WaitForConnections(2));
    // This step runs the clean-up queued by Disconnect. It has to close the second stream, which
    // opened in the meantime, before it opens the third.
    scene.Step(1, 0.0);
    ASSERT_TRUE(peer.WaitForConnections(3)) << "the clean-up connects again";
    EXPECT_TRUE(peer.WaitForClientClose(0));
    EXPECT_TRUE(peer.WaitForClientClose(1)) << "only the clean-up's stream stays open";
    ASSERT_TRUE(Welcomed(5));
    EXPECT_EQ(client->tcp()->LocalPort(), peer.ClientTcpPort());
}

TEST_F(ClientConnection, WelcomeOfAStreamThatIsAlreadyGoneIsIgnoredAndTheCheckReconnects) {
    StartClient(peer.port());
    ASSERT_TRUE(peer.WaitForConnections(1));
    // The stream ends right behind the welcome: the disconnect happens on the
    // network thread while the welcome still waits for the main thread.
    peer.SendFrame(Welcome(12));
    peer.CloseConnection();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Sleeps instead of using PumpUntil, because stepping the scene would run the queued welcome
    // while the client is still connected. The deadline keeps a failure from hanging the test.
    while (Client::isConnected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(Client::isConnected);
    // The queued welcome runs now, after its stream has gone, and must not set the id.
    scene.Step(1, 0.0);
    EXPECT_EQ(Client::myId, 0) << "a client id without a connection would stop the retries";
    scene.RunFor(10.0, 0.25);
    EXPECT_EQ(CountLines(scene.log, "Cannot connect to the server,\ntrying again!"), 1);
    ASSERT_TRUE(peer.WaitForConnections(2));
    ASSERT_TRUE(Welcomed(13));
    ASSERT_TRUE(peer.WaitForDatagrams(1));
    EXPECT_EQ(peer.Datagrams()[0], Int(13));
}

TEST_F(ClientConnection, WelcomeOfAnEarlierAttemptIsIgnoredWhileTheNewOneIsNotConnected) {
    StartClient(peer.port());
    ASSERT_TRUE(peer.WaitForConnections(1));
    peer.SendFrame(Welcome(21));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits without stepping the scene, so the welcome stays in the queue while the attempt is
    // replaced below.
    while (ThreadManager::PendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(ThreadManager::PendingCount(), 1u);
    // The check gives up on that stream just as its welcome comes in, and the
    // new attempt finds no server.
    client->port = test::UnusedLoopbackPort();
    // Closes the stream that sent the welcome and tries a port where nobody listens, so the queued
    // welcome finds neither its own stream nor a new one.
    client->ConnectToServer();
    scene.Step(1, 0.0);
    EXPECT_EQ(Client::myId, 0) << "the welcome belongs to a stream that is closed";
    // With the real port back, the next check can reach the peer. The failed attempt went
    // elsewhere, so the peer counts this as its second connection.
    client->port = peer.port();
    scene.RunFor(10.0, 0.25);
    EXPECT_EQ(CountLines(scene.log, "Cannot connect to the server,\ntrying again!"), 1);
    ASSERT_TRUE(peer.WaitForConnections(2));
    ASSERT_TRUE(Welcomed(22));
    ASSERT_TRUE(peer.WaitForDatagrams(1));
    EXPECT_EQ(peer.ClientUdpPort(), peer.ClientTcpPort());
}

}  // namespace
}  // namespace tessera
