/*
 * Follows received bytes from the transports through the main-thread queue to the handler table,
 * without a connection. Tests hand bytes to a stream or datagram transport, which queues the
 * messages, and ThreadManager::UpdateMain then runs the handlers, which note what they read in a
 * shared list. The table is found through the static Client::packetHandlers, so the client that
 * last installed its table decides which handlers run. Much of the file checks that one bad
 * message is logged and leaves the messages after it intact.
 */
#include <gtest/gtest.h>

#include "NetTestUtil.h"
#include "net/ClientTcp.h"
#include "net/ClientUdp.h"
#include "net/HandlerTable.h"
#include "net/NetworkThread.h"

namespace tessera {
namespace {

using test::Body;
using test::Bytes;
using test::Concat;
using test::Int;
using test::NetState;

// Answers the state checks as a test sets them.
struct FakeSession : SessionState {
    bool loggedIn = true;
    bool inWorld = true;
    bool LoggedIn() const override { return loggedIn; }
    bool InWorld() const override { return inWorld; }
};

// Holds a client that is set up but not connected, a small table of noting handlers and a session
// whose answers a test can change between messages.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override { client.InitializeClientData(); }

    // Runs while the members are being initialised, so it may use only what is declared above the
    // table. The handlers keep a pointer to the fixture and write to its list. The id passed apart
    // from the rows does not become a row: Size() stays 4.
    std::shared_ptr<const HandlerTable> MakeTable() {
        return std::make_shared<const HandlerTable>(
            std::vector<HandlerRow>{
                {ServerPackets::sendChatMessage, "GetChatMessage", HandlerNeeds::Any,
                 [this](Packet& p) { seen.push_back(p.ReadString()); }},
                {ServerPackets::setHealth, "SetHealth", HandlerNeeds::Any,
                 [this](Packet& p) {
                     // Two separate reads, each noted at once, so a message with a single int
                     // leaves one note before the second read fails.
                     seen.push_back("health " + std::to_string(p.ReadInt()));
                     seen.push_back("health " + std::to_string(p.ReadInt()));
                 }},
                {ServerPackets::sendNotification, "GetNotification", HandlerNeeds::LoggedIn,
                 [this](Packet& p) { seen.push_back("notice " + p.ReadString()); }},
                {ServerPackets::signData, "SignData", HandlerNeeds::InWorld,
                 [this](Packet& p) { seen.push_back("sign " + p.ReadString()); }},
            },
            std::vector<ServerPackets>{ServerPackets::sendWorldData}, session);
    }

    // A client that is never started: its stream transport is fed by hand.
    void FeedStream(const Bytes& read) {
        // Made at the first feed and then kept, so every feed of a test goes through the same
        // stream transport.
        if (!tcp) tcp = std::make_shared<ClientTcp>(client, network.context());
        tcp->HandleData(Bytes(read));
    }

    static Bytes Chat(const std::string& text) {
        return Body(static_cast<int32_t>(ServerPackets::sendChatMessage), [&](Packet& p) { p.Write(text); });
    }
    // The length in front counts the body alone, not its own four bytes. Datagrams fed to the
    // client take the same form.
    static Bytes Frame(const Bytes& body) { return Concat({Int(static_cast<int32_t>(body.size())), body}); }

    // The order of these members matters. The state is built first and destroyed last, so the
    // globals are reset after the client is gone. The list and the session must exist before
    // MakeTable() runs for the table, and the network thread must outlive the transport that uses
    // its context.
    NetState state;
    engine::LogCapture log;
    std::vector<std::string> seen;
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    std::shared_ptr<const HandlerTable> table = MakeTable();
    NetworkThread network;
    Client client{{}, table};
    std::shared_ptr<ClientTcp> tcp;
};

TEST_F(Dispatch, InitializeClientDataInstallsTheClientsTableWithoutCopyingIt) {
    EXPECT_TRUE(log.Contains("Initialized packets."));
    // Compares the pointers, not the contents: equal means that it is the very same table object.
    ASSERT_EQ(Client::packetHandlers, table);
    EXPECT_EQ(Client::packetHandlers->Size(), 4u);
    EXPECT_TRUE(Client::packetHandlers->Contains(ServerPackets::sendChatMessage));
    EXPECT_TRUE(Client::packetHandlers->Contains(ServerPackets::setHealth));
    EXPECT_FALSE(Client::packetHandlers->Contains(ServerPackets::sendWorldData));
    client.InitializeClientData();
    EXPECT_EQ(Client::packetHandlers, table) << "every attempt uses the one table";
    {
        // With() yields a table with one row more, 4 + 1 = 5, which replaces the installed one.
        // The inner block ends this client's life before the last check.
        Client other({}, table->With({ServerPackets::welcome, "Welcome", HandlerNeeds::Any, [](Packet&) {}}));
        other.InitializeClientData();
        EXPECT_EQ(Client::packetHandlers->Size(), 5u);
    }
    // The destroyed client clears the static pointer. The fixture's client still exists, but its
    // table does not come back by itself.
    EXPECT_EQ(Client::packetHandlers, nullptr) << "a destroyed client leaves no table behind";
}

TEST_F(Dispatch, AnIdListedTwiceKeepsItsFirstRowAndIsLogged) {
    std::vector<std::string> calls;
    // Both rows carry the same identifier. The first stays and the second is reported, so the size
    // is 1 and not 2.
    const HandlerTable twice(
        {{ServerPackets::reply, "First", HandlerNeeds::Any, [&](Packet&) { calls.push_back("first"); }},
         {ServerPackets::reply, "Second", HandlerNeeds::Any, [&](Packet&) { calls.push_back("second"); }}});
    EXPECT_TRUE(log.Contains("already registered"));
    ASSERT_EQ(twice.Size(), 1u);
    EXPECT_EQ(twice.Rows()[0].name, "First");
}

TEST_F(Dispatch, RowsRunOnlyInTheStateTheyNeedAndTheNextMessageStillRuns) {
    // 23 and 25 are the identifiers of the notification row, which needs a login, and the sign
    // row, which needs a world.
    const Bytes notice = Body(23, [](Packet& p) { p.Write("n"); });
    const Bytes sign = Body(25, [](Packet& p) { p.Write("s"); });
    struct Case {
        bool loggedIn, inWorld;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, true, {"notice n", "sign s", "after"}},
        {true, false, {"notice n", "after"}},
        {false, true, {"sign s", "after"}},
        {false, false, {"after"}},
    };
    for (const Case& c : cases) {
        // The table keeps the shared session object and asks it anew, so changing these flags is
        // enough and no new table is needed for each case.
        session->loggedIn = c.loggedIn;
        session->inWorld = c.inWorld;
        seen.clear();
        // The chat message has no state to meet and comes last, so it shows that a refused message
        // does not hold up the ones behind it.
        FeedStream(Concat({Frame(notice), Frame(sign), Frame(Chat("after"))}));
        ThreadManager::UpdateMain();
        EXPECT_EQ(seen, c.expected) << "logged in " << c.loggedIn << ", in a world " << c.inWorld;
    }
    EXPECT_TRUE(log.Contains("SignData (25) arrived outside its state"));
}

TEST_F(Dispatch, StreamMessagesReachTheirHandlersInOrderOnTheMainThread) {
    FeedStream(Concat({Frame(Chat("one")), Frame(Chat("two"))}));
    // Feeding only queues the messages; no handler has run before UpdateMain().
    EXPECT_TRUE(seen.empty());
    ThreadManager::UpdateMain();
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
}

TEST_F(Dispatch, UnknownIdentifierOverTcpIsLoggedAndTheNextMessageRuns) {
    // The table has no row for 7. The message is well framed, so the cut after it is still right
    // and the chat message is found.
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
    // "health 5" stays: the handler had noted its first int before the second read threw, and
    // nothing is rolled back.
    EXPECT_EQ(seen, (std::vector<std::string>{"health 5", "next"}));
}

TEST_F(Dispatch, BodyTooShortForItsIdentifierIsLoggedAndTheNextMessageRuns) {
    // The frame is cut correctly at its length of 2, but an identifier takes four bytes, so the
    // failure comes when the identifier is read and not in the framing.
    FeedStream(Concat({Frame({1, 2}), Frame(Chat("after"))}));
    ThreadManager::UpdateMain();
    EXPECT_TRUE(log.Contains("Could not read value of type 'int'!"));
    EXPECT_EQ(seen, std::vector<std::string>{"after"});
}

TEST_F(Dispatch, FailingDatagramDoesNotDropTheStreamMessagesOfTheSameFrame) {
    auto udp = std::make_shared<ClientUdp>(client, network.context(), "127.0.0.1", 26950);
    // Three messages from two transports wait in one queue, the failing one in front. The handlers
    // run in the order of arrival, whichever transport a message came by.
    udp->HandleDatagram(Frame(Body(7)));
    FeedStream(Frame(Chat("same frame")));
    udp->HandleDatagram(Frame(Chat("datagram")));
    ThreadManager::UpdateMain();
    EXPECT_TRUE(log.Contains("No handler for message id 7."));
    EXPECT_EQ(seen, (std::vector<std::string>{"same frame", "datagram"}));
}

TEST_F(Dispatch, ShortOrOversizedDatagramDisconnects) {
    auto udp = std::make_shared<ClientUdp>(client, network.context(), "127.0.0.1", 26950);
    // Three bytes cannot hold the length itself. The second datagram claims 50 bytes but carries a
    // body of 9: identifier 4, string count 4 and one character.
    const Bytes cases[] = {{1, 2, 3}, Concat({Int(50), Chat("x")})};
    for (const Bytes& datagram : cases) {
        // Set again for each case, as the previous datagram has already cleared it.
        Client::isConnected = true;
        udp->HandleDatagram(Bytes(datagram));
        EXPECT_FALSE(Client::isConnected) << datagram.size() << "-byte datagram";
        // A refused datagram must not leave a message behind for the next frame.
        EXPECT_EQ(ThreadManager::PendingCount(), 0u);
    }
}

TEST_F(Dispatch, WorldDataMessageReachesItsHandler) {
    bool reached = false;
    // The stream transport belongs to the fixture's client, whose table has no such row. The
    // message still arrives because dispatch uses the table installed last, the one of this second
    // client.
    Client withWorld({}, table->With({ServerPackets::tempWorldData, "GetWorldData", HandlerNeeds::Any,
                                      [&](Packet& p) { reached = p.ReadString() == "world"; }}));
    withWorld.InitializeClientData();
    FeedStream(Frame(Body(30, [](Packet& p) { p.Write("world"); })));
    ThreadManager::UpdateMain();
    EXPECT_TRUE(reached);
}

}  // namespace
}  // namespace tessera
