#include <gtest/gtest.h>

#include "NetTestUtil.h"
#include "net/ClientHandle.h"
#include "net/ClientTcp.h"
#include "net/ClientUdp.h"
#include "net/NetworkThread.h"

namespace tessera {
namespace {

using test::Body;
using test::Bytes;
using test::Concat;
using test::Int;
using test::NetState;

// Registers test handlers for the duration of a test.
struct ScopedHandlers {
    std::vector<ServerPackets> ids;
    void Add(ServerPackets id, PacketHandler h) {
        ASSERT_TRUE(ClientHandle::Register(id, std::move(h)));
        ids.push_back(id);
    }
    ~ScopedHandlers() {
        for (ServerPackets id : ids)
            ClientHandle::Unregister(id);
    }
};

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        handlers.Add(ServerPackets::sendChatMessage, [this](Packet& p) { seen.push_back(p.ReadString()); });
        handlers.Add(ServerPackets::setHealth, [this](Packet& p) {
            seen.push_back("health " + std::to_string(p.ReadInt()));
            seen.push_back("health " + std::to_string(p.ReadInt()));
        });
        Client::InitializeClientData();
    }

    // A client that is never started: its stream transport is fed by hand.
    void FeedStream(const Bytes& read) {
        if (!tcp) tcp = std::make_shared<ClientTcp>(client, network.context());
        tcp->HandleData(Bytes(read));
    }

    static Bytes Chat(const std::string& text) {
        return Body(static_cast<int32_t>(ServerPackets::sendChatMessage), [&](Packet& p) { p.Write(text); });
    }
    static Bytes Frame(const Bytes& body) { return Concat({Int(static_cast<int32_t>(body.size())), body}); }

    NetState state;
    engine::LogCapture log;
    ScopedHandlers handlers;
    std::vector<std::string> seen;
    NetworkThread network;
    Client client;
    std::shared_ptr<ClientTcp> tcp;
};

TEST_F(Dispatch, InitializeClientDataBuildsTheTableFromRegisteredHandlers) {
    EXPECT_TRUE(log.Contains("Initialized packets."));
    EXPECT_EQ(Client::packetHandlers.size(), ClientHandle::Registered().size());
    EXPECT_TRUE(Client::packetHandlers.contains(13));
    EXPECT_TRUE(Client::packetHandlers.contains(28));
    Client::packetHandlers.erase(13);
    Client::InitializeClientData();
    EXPECT_TRUE(Client::packetHandlers.contains(13)) << "every attempt starts from the full table";
}

TEST_F(Dispatch, RegisteringAnIdTwiceIsRefused) {
    EXPECT_FALSE(ClientHandle::Register(ServerPackets::sendChatMessage, [](Packet&) {}));
    EXPECT_TRUE(log.Contains("already registered"));
}

TEST_F(Dispatch, StreamMessagesReachTheirHandlersInOrderOnTheMainThread) {
    FeedStream(Concat({Frame(Chat("one")), Frame(Chat("two"))}));
    EXPECT_TRUE(seen.empty());
    ThreadManager::UpdateMain();
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
}

TEST_F(Dispatch, UnknownIdentifierOverTcpIsLoggedAndTheNextMessageRuns) {
    FeedStream(Concat({Frame(Body(7)), Frame(Chat("after"))}));
    ThreadManager::UpdateMain();
    EXPECT_TRUE(log.Contains("No handler for message id 7."));
    EXPECT_EQ(seen, std::vector<std::string>{"after"});
}

TEST_F(Dispatch, HandlerErrorOverTcpIsLoggedKeepsEarlierEffectsAndTheNextMessageRuns) {
    // setHealth reads two ints; this message carries one.
    const Bytes shortHealth = Body(28, [](Packet& p) { p.Write(5); });
    FeedStream(Concat({Frame(shortHealth), Frame(Chat("next"))}));
    ThreadManager::UpdateMain();
    EXPECT_TRUE(log.Contains("tessera::PacketError: Could not read value of type 'int'!"));
    EXPECT_EQ(seen, (std::vector<std::string>{"health 5", "next"}));
}

TEST_F(Dispatch, BodyTooShortForItsIdentifierIsLoggedAndTheNextMessageRuns) {
    FeedStream(Concat({Frame({1, 2}), Frame(Chat("after"))}));
    ThreadManager::UpdateMain();
    EXPECT_TRUE(log.Contains("Could not read value of type 'int'!"));
    EXPECT_EQ(seen, std::vector<std::string>{"after"});
}

TEST_F(Dispatch, FailingDatagramDoesNotDropTheStreamMessagesOfTheSameFrame) {
    auto udp = std::make_shared<ClientUdp>(client, network.context(), "127.0.0.1", 26950);
    udp->HandleDatagram(Frame(Body(7)));
    FeedStream(Frame(Chat("same frame")));
    udp->HandleDatagram(Frame(Chat("datagram")));
    ThreadManager::UpdateMain();
    EXPECT_TRUE(log.Contains("No handler for message id 7."));
    EXPECT_EQ(seen, (std::vector<std::string>{"same frame", "datagram"}));
}

TEST_F(Dispatch, ShortOrOversizedDatagramDisconnects) {
    auto udp = std::make_shared<ClientUdp>(client, network.context(), "127.0.0.1", 26950);
    const Bytes cases[] = {{1, 2, 3}, Concat({Int(50), Chat("x")})};
    for (const Bytes& datagram : cases) {
        Client::isConnected = true;
        udp->HandleDatagram(Bytes(datagram));
        EXPECT_FALSE(Client::isConnected) << datagram.size() << "-byte datagram";
        EXPECT_EQ(ThreadManager::PendingCount(), 0u);
    }
}

TEST_F(Dispatch, WorldDataMessageReachesItsHandler) {
    bool reached = false;
    handlers.Add(ServerPackets::tempWorldData, [&](Packet& p) { reached = p.ReadString() == "world"; });
    Client::InitializeClientData();
    FeedStream(Frame(Body(30, [](Packet& p) { p.Write("world"); })));
    ThreadManager::UpdateMain();
    EXPECT_TRUE(reached);
}

}  // namespace
}  // namespace tessera
