/*
 * Feeds seeded random streams, partly damaged, to the frame cutting and to the dispatch. The first
 * test cuts each stream in reads of random size and compares frames, failure and leftover bytes
 * with a simple model after every read. The second drives the stream and datagram transports with
 * the same bytes and then checks that a new stream still delivers its message. The seeds are
 * fixed, so a failure can be repeated from the seed in its message.
 */
#include <gtest/gtest.h>

#include <random>

#include "NetTestUtil.h"
#include "net/ClientHandle.h"
#include "net/ClientTcp.h"
#include "net/ClientUdp.h"
#include "net/NetworkThread.h"
#include "net/StreamReassembly.h"

namespace tessera {
namespace {

using test::Bytes;
using test::Concat;
using test::Int;
using test::NetState;

// A plain model of the stream cutting rules to compare the real one against.
struct ReferenceStream {
    // Bytes received but not yet cut, starting at a length field whenever any are left.
    Bytes unread;
    bool failed = false;  // a length beyond the limit ends the connection
    // Adds one read and returns the bodies it completes. An example: 04 00 00 00 and two body
    // bytes return nothing and leave 6 bytes unread; two more bytes then complete a body of 4 and
    // leave nothing.
    std::vector<Bytes> Feed(const Bytes& read) {
        unread.insert(unread.end(), read.begin(), read.end());
        std::vector<Bytes> out;
        while (unread.size() >= 4) {
            int32_t length;
            std::memcpy(&length, unread.data(), 4);
            // A length of zero or less throws away all that is buffered, including good frames
            // behind it, but the connection goes on with the next read.
            if (length <= 0) {
                unread.clear();
                break;
            }
            // Comes before the check for a complete body. Otherwise an oversized length would
            // count as an incomplete frame and the model would wait for it.
            if (length > kMaxFrameLength) {
                failed = true;
                break;
            }
            // The size is at least 4 here, so the subtraction cannot wrap, and the length is
            // positive, so the cast keeps its value.
            if (static_cast<size_t>(length) > unread.size() - 4) {
                // An incomplete frame normally stays until the next read. A length of 1 whose body
                // byte has not come yet is dropped instead: after 01 00 00 00 alone, nothing
                // remains unread.
                if (length == 1) unread.clear();
                break;
            }
            out.emplace_back(unread.begin() + 4, unread.begin() + 4 + length);
            unread.erase(unread.begin(), unread.begin() + 4 + length);
        }
        return out;
    }
};

// Streams that are mostly well-formed frames with every kind of damage mixed in.
Bytes RandomStream(std::mt19937& rng, size_t pieces) {
    Bytes out;
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> byte(0, 255);
    for (size_t i = 0; i < pieces; ++i) {
        // Ten equally likely values: six give a good frame, and each of the other four gives one
        // kind of damage.
        const int k = kind(rng);
        if (k < 6) {
            // The length includes the four bytes of the identifier, so a frame carries between 0
            // and 36 bytes after it.
            const int32_t length = std::uniform_int_distribution<int32_t>(4, 40)(rng);
            Bytes frame = Int(length);
            // With the three zeros below this is a little-endian identifier from 1 to 40, so some
            // frames match a handler and others do not.
            frame.push_back(static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 40)(rng)));
            frame.insert(frame.end(), 3, 0);
            for (int32_t b = 4; b < length; ++b)
                frame.push_back(static_cast<uint8_t>(byte(rng)));
            out.insert(out.end(), frame.begin(), frame.end());
        } else if (k == 6) {
            // One to nine loose bytes shift the frame borders, so what follows may be read as
            // lengths that nobody wrote.
            for (int b = std::uniform_int_distribution<int>(1, 9)(rng); b > 0; --b) {
                out.push_back(static_cast<uint8_t>(byte(rng)));
            }
        } else if (k == 7) {
            // Covers negative lengths, zero, and the length 1 that has its own rule.
            const Bytes bad = Int(std::uniform_int_distribution<int32_t>(-3, 1)(rng));
            out.insert(out.end(), bad.begin(), bad.end());
        } else if (k == 8) {
            // A length without a body: it swallows the pieces behind it as its body, or leaves the
            // stream waiting for more.
            const Bytes big = Int(std::uniform_int_distribution<int32_t>(50, 5000)(rng));
            out.insert(out.end(), big.begin(), big.end());
        } else {
            // A frame whose body is too short for its identifier.
            const Bytes tiny = Concat({Int(2), {static_cast<uint8_t>(byte(rng)), 0}});
            out.insert(out.end(), tiny.begin(), tiny.end());
        }
    }
    return out;
}

TEST(RandomInput, StreamCuttingMatchesTheReferenceForSeededStreams) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        const Bytes stream = RandomStream(rng, 60);
        Packet accumulator;
        ReferenceStream reference;
        size_t pos = 0;
        while (pos < stream.size()) {
            // Reads of 1 to 64 bytes split both lengths and bodies, so frames have to be put
            // together across reads.
            const size_t n = std::min(stream.size() - pos, std::uniform_int_distribution<size_t>(1, 64)(rng));
            const Bytes read(stream.begin() + static_cast<std::ptrdiff_t>(pos),
                             stream.begin() + static_cast<std::ptrdiff_t>(pos + n));
            pos += n;
            std::vector<Bytes> got;
            bool failed = false;
            // Bodies found before a bad length have already been handed over when the exception
            // comes, and they stay in the list. That is why the frames are compared even after a
            // failure.
            try {
                CutFrames(accumulator, Bytes(read), [&](Bytes&& body) { got.push_back(std::move(body)); });
            } catch (const std::length_error&) {
                failed = true;
            }
            ASSERT_EQ(got, reference.Feed(read)) << "seed " << seed << " at byte " << pos;
            ASSERT_EQ(failed, reference.failed) << "seed " << seed << " at byte " << pos;
            if (failed) break;  // the client disconnects; nothing more is read
            // Equal frames are not enough: a different leftover would show only in some later
            // read, far from its cause.
            ASSERT_EQ(accumulator.UnreadLength(), static_cast<int32_t>(reference.unread.size()))
                << "seed " << seed;
        }
    }
}

TEST(RandomInput, DispatchSurvivesGarbageAndLaterMessagesAreIntact) {
    NetState state;
    engine::LogCapture log;
    std::vector<std::string> chat;
    // Handlers that read a mix of field types, as real ones do.
    std::vector<HandlerRow> rows;
    // This row alone leaves a trace. The others just read their fields, and with random bodies
    // those reads may fail at any point.
    rows.push_back({ServerPackets::sendChatMessage, "GetChatMessage", HandlerNeeds::Any,
                    [&](Packet& p) { chat.push_back(p.ReadString()); }});
    rows.push_back({ServerPackets::spawnPlayer, "SpawnPlayer", HandlerNeeds::Any, [](Packet& p) {
                        p.ReadInt();
                        p.ReadString();
                        p.ReadInt();
                        p.ReadString();
                        p.ReadVector2();
                        p.ReadVector2();
                        p.ReadVector2();
                        p.ReadString();
                    }});
    rows.push_back({ServerPackets::editWorldData, "EditWorldData", HandlerNeeds::Any, [](Packet& p) {
                        p.ReadInt();
                        p.ReadInt();
                        p.ReadVector2();
                        p.ReadInt();
                        p.ReadInt();
                    }});
    rows.push_back(
        {ServerPackets::sendOrbelCount, "GetOrbelCount", HandlerNeeds::Any, [](Packet& p) { p.ReadLong(); }});

    NetworkThread network;
    Client client({}, std::make_shared<const HandlerTable>(std::move(rows)));
    client.InitializeClientData();
    // Identifier 13, the count 6 and the text make a body of 4 + 4 + 6 = 14 bytes.
    const Bytes chatBody = Concat({Int(13), Int(6), Bytes{'i', 'n', 't', 'a', 'c', 't'}});
    const Bytes chatFrame = Concat({Int(static_cast<int32_t>(chatBody.size())), chatBody});
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        std::mt19937 rng(seed);
        // New transports for each seed, so bytes left over from one stream cannot change the next.
        // The client and its table are shared by all seeds.
        auto tcp = std::make_shared<ClientTcp>(client, network.context());
        auto udp = std::make_shared<ClientUdp>(client, network.context(), "127.0.0.1", 26950);
        const Bytes stream = RandomStream(rng, 40);
        // Both transports get the same pieces of at most 50 bytes. For the datagram side each
        // piece is a message of its own, for the stream side a part of one.
        for (size_t pos = 0; pos < stream.size(); pos += 50) {
            const auto end = stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), pos + 50));
            const Bytes read(stream.begin() + static_cast<std::ptrdiff_t>(pos), end);
            udp->HandleDatagram(Bytes(read));
            try {
                tcp->HandleData(Bytes(read));
            } catch (const std::length_error&) {
                // Messages cut before the bad length may already be queued. They are run here, or
                // they would add to the list after it is cleared below.
                ThreadManager::UpdateMain();
                break;  // the read loop disconnects on this; the stream is over
            }
            ThreadManager::UpdateMain();
        }
        // A fresh stream after the damage delivers its message exactly.
        chat.clear();
        auto fresh = std::make_shared<ClientTcp>(client, network.context());
        fresh->HandleData(Bytes(chatFrame));
        ThreadManager::UpdateMain();
        ASSERT_EQ(chat, std::vector<std::string>{"intact"}) << "seed " << seed;
    }
}

}  // namespace
}  // namespace tessera
