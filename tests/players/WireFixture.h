#pragma once

#include <cstring>

#include "PlayersFixture.h"
#include "net/ClientSend.h"
#include "net/NetTestUtil.h"
#include "net/NetworkObjects.h"
#include "protocol/ClientPackets.h"
#include "support/ScriptedPeer.h"

namespace tessera::test {

// The players fixture connected to a scripted server that records what the
// client sends; the welcome gives the client the local player's id.
class WireFixture : public PlayersFixture {
protected:
    bool Connects() const override { return true; }

    void SetUp() override {
        NetState::Reset();
        PlayersFixture::SetUp();
        Client::myId = 0;  // the welcome sets it
        AddNetworkObjects(NetSettings{"127.0.0.1", peer.port()});
        scene.Step(1, 0.0);
        ASSERT_TRUE(peer.WaitForConnections(1));
        peer.SendFrame(Body(1, [](Packet& p) {
            p.Write("hi");
            p.Write(static_cast<int32_t>(kLocal));
            p.Write("");
        }));
        ASSERT_TRUE(PumpUntil(scene, [] { return Client::myId == kLocal; }));
        ASSERT_TRUE(PumpUntil(scene, [this] { return !peer.Datagrams().empty(); }));
    }

    void TearDown() override {
        PlayersFixture::TearDown();
        NetState::Reset();
    }

    // The identifier of a frame or datagram body (datagrams carry the
    // client id and the length first).
    static int32_t IdOf(const Bytes& body, size_t at = 0) {
        int32_t id = 0;
        if (body.size() >= at + 4) std::memcpy(&id, body.data() + at, 4);
        return id;
    }
    static float FloatAt(const Bytes& body, size_t at) {
        float f = 0;
        if (body.size() >= at + 4) std::memcpy(&f, body.data() + at, 4);
        return f;
    }

    // Sends a marker of each transport and waits until both arrived, so
    // everything sent before them has arrived too.
    void Flush() {
        const size_t frames = peer.Frames().size(), datagrams = peer.Datagrams().size();
        ClientSend::ButtonClick(-99);
        ClientSend::PlayerMovement({-99.0f, -99.0f, 0.0f});
        ASSERT_TRUE(peer.WaitForFrameFrom(frames, [](const Bytes& f) {
            return IdOf(f) == static_cast<int32_t>(ClientPackets::buttonClick) && IdOf(f, 4) == -99;
        }));
        ASSERT_TRUE(peer.WaitForDatagramFrom(datagrams, [](const Bytes& d) {
            return IdOf(d, 8) == static_cast<int32_t>(ClientPackets::playerMovement) &&
                   FloatAt(d, 12) == -99.0f;
        }));
    }
    // Frames with identifier `id` since frame `from`, markers excluded.
    std::vector<Bytes> FramesOf(ClientPackets id, size_t from = 0) const {
        std::vector<Bytes> out;
        const auto all = peer.Frames();
        for (size_t i = from; i < all.size(); ++i) {
            if (IdOf(all[i]) == static_cast<int32_t>(id)) out.push_back(all[i]);
        }
        return out;
    }
    // Position datagrams since datagram `from`, markers excluded.
    std::vector<Bytes> MovesSince(size_t from) const {
        std::vector<Bytes> out;
        const auto all = peer.Datagrams();
        for (size_t i = from; i < all.size(); ++i) {
            if (IdOf(all[i], 8) == static_cast<int32_t>(ClientPackets::playerMovement) &&
                FloatAt(all[i], 12) != -99.0f)
                out.push_back(all[i]);
        }
        return out;
    }

    NetState state;
    ScriptedPeer peer;
};

}  // namespace tessera::test
