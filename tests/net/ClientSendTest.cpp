/*
 * Checks the exact bytes that the client's send functions put on the wire, against a scripted peer
 * on the loopback address. The fixture first plays a welcome, so the client holds id 77 and one
 * datagram has already gone out. The tests then call the static senders and compare what the peer
 * collected with bytes built by hand. Stream messages are compared without their length prefix,
 * the datagram whole. The last test needs no peer and looks at the packet itself.
 */
#include "net/ClientSend.h"

#include <gtest/gtest.h>

#include <functional>

#include "NetTestUtil.h"
#include "net/NetworkObjects.h"
#include "support/ScriptedPeer.h"

namespace tessera {
namespace {

using test::Bytes;
using test::Concat;
using test::Int;
using test::NetState;
using test::PumpUntil;
using test::ScriptedPeer;
using test::TestScene;

Bytes Float(float f) {
    Bytes b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}

// The count is in bytes, not characters: "n\xC3\xA9w" shows three characters but is written with a
// count of 4.
Bytes Str(const std::string& s) {
    return Concat({Int(static_cast<int32_t>(s.size())), Bytes(s.begin(), s.end())});
}

class ClientSendWire : public ::testing::Test {
protected:
    void SetUp() override {
        AddNetworkObjects(NetSettings{"127.0.0.1", peer.port()});
        scene.Step(1, 0.0);
        ASSERT_TRUE(peer.WaitForConnections(1));
        // Plays the server's welcome: a text, the id given to this client, and an empty string.
        // The tests rely on the 77 coming back in what they send.
        peer.SendFrame(test::Body(1, [](Packet& p) {
            p.Write("hi");
            p.Write(int32_t{77});
            p.Write("");
        }));
        ASSERT_TRUE(PumpUntil(scene, [] { return Client::myId == 77; }));
        // Waiting for the client's first datagram here fixes it at index 0, so the datagram a test
        // sends itself is at index 1.
        ASSERT_TRUE(peer.WaitForDatagrams(1));
    }

    // Declared first, so it is destroyed last and resets the globals after the scene and the peer
    // are gone.
    NetState state;
    ScriptedPeer peer;
    TestScene scene;
};

TEST_F(ClientSendWire, TcpSendersWriteLengthIdentifierAndFields) {
    struct Case {
        const char* name;
        std::function<void()> send;
        Bytes body;
    };
    const Case cases[] = {
        {"CraftRequest", [] { ClientSend::CraftRequest(1, 2); }, Concat({Int(20), Int(1), Int(2)})},
        {"FishingLineStart shares 20",
         [] {
             ClientSend::FishingLineStart({1.0f, 2.0f});
         },
         Concat({Int(20), Float(1.0f), Float(2.0f)})},
        {"LeaveFromWorld", [] { ClientSend::LeaveFromWorld(); }, Concat({Int(8), Int(1)})},
        {"ChangeAuthData", [] { ClientSend::ChangeAuthData("old", "n\xC3\xA9w", 1); },
         Concat({Int(19), Str("old"), Str("n\xC3\xA9w"), Int(1)})},
        {"SendGoldParticleEffect adds the own id",
         [] {
             ClientSend::SendGoldParticleEffect({0.5f, -1.0f});
         },
         Concat({Int(45), Float(0.5f), Float(-1.0f), Int(77)})},
        {"EditSignText",
         [] {
             ClientSend::EditSignText({3.5f, 4.5f}, "hi");
         },
         Concat({Int(14), Float(3.5f), Float(4.5f), Str("hi")})},
        {"SendCelestialEffect",
         [] {
             ClientSend::SendCelestialEffect({1.0f, 0.0f}, {2.0f, 0.0f}, true);
         },
         Concat({Int(88), Float(1.0f), Float(0.0f), Float(2.0f), Float(0.0f), Bytes{1}})},
        {"QuestSkip", [] { ClientSend::QuestSkip(); }, Concat({Int(68), Int(0)})},
        {"DisplayBlockSetItem sends quantity 1",
         [] {
             ClientSend::DisplayBlockSetItem({2.0f, 3.0f}, 9);
         },
         Concat({Int(71), Float(2.0f), Float(3.0f), Int(9), Int(1)})},
        {"PlayerSize",
         [] {
             ClientSend::PlayerSize({-1.0f, 1.0f, 1.0f});
         },
         Concat({Int(13), Float(-1.0f), Float(1.0f), Float(1.0f)})},
        {"FishingLineStop", [] { ClientSend::FishingLineStop(); }, Concat({Int(21), Int(0)})},
        {"SendFishingRequest", [] { ClientSend::SendFishingRequest(23, 4, 5, 211); },
         Concat({Int(38), Int(23), Int(4), Int(5), Int(211)})},
    };
    // All messages go out before the first comparison. Frames are matched to cases by index, so
    // this also checks that the stream keeps the order of the calls.
    for (const auto& c : cases)
        c.send();
    ASSERT_TRUE(peer.WaitForFrames(std::size(cases)));
    const auto frames = peer.Frames();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(frames[i], cases[i].body) << cases[i].name;
}

TEST_F(ClientSendWire, PlayerMovementGoesOverUdpWithIdAndLength) {
    ClientSend::PlayerMovement({1.0f, 2.0f, 0.0f});
    ASSERT_TRUE(peer.WaitForDatagrams(2));
    // The length 16 covers the identifier and three floats, 4 + 3 * 4. The client's own id in
    // front is not counted.
    EXPECT_EQ(peer.Datagrams()[1], Concat({Int(77), Int(16), Int(2), Float(1.0f), Float(2.0f), Float(0.0f)}));
    EXPECT_TRUE(peer.Frames().empty());
}

TEST(ClientSend, SendTcpDataOfAnEmptyStringMessage) {
    // Without a client the transport is skipped, but the framing is the same.
    Packet packet(18);
    packet.Write("");
    ClientSend::SendTCPData(packet);
    // The length 8 counts the identifier and the string's count, 4 + 4, but not itself. 0x12 is
    // the identifier 18, and the last four bytes are the zero count of the empty string.
    EXPECT_EQ(packet.ToArray(), (Bytes{8, 0, 0, 0, 0x12, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace tessera
