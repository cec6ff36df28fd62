#include <gtest/gtest.h>

#include <asio.hpp>

#include <poll.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/net/DatagramBatch.h"
#include "server/net/RelaySender.h"

namespace tessera::server {
namespace {

using asio::ip::udp;

// Loopback sockets that receive what the code under test sends.
class Receivers {
public:
    explicit Receivers(int count) : sender(io, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        for (int i = 0; i < count; ++i) {
            sockets.emplace_back(io, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
            sockets.back().set_option(asio::socket_base::receive_buffer_size(1 << 20));
            endpoints.push_back(sockets.back().local_endpoint());
        }
    }

    // The next datagram on socket `i`; nothing after a generous wait means it
    // never came (the wait only keeps a broken sender from hanging the test).
    std::optional<std::vector<uint8_t>> Next(size_t i) {
        pollfd p{sockets[i].native_handle(), POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return std::nullopt;
        std::vector<uint8_t> buffer(70000);
        size_t n = sockets[i].receive(asio::buffer(buffer));
        buffer.resize(n);
        return buffer;
    }
    // True when a datagram is already waiting on socket `i`.
    bool Pending(size_t i) {
        pollfd p{sockets[i].native_handle(), POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }
    int SenderFd() { return sender.native_handle(); }

    asio::io_context io;
    udp::socket sender;
    std::vector<udp::socket> sockets;
    std::vector<udp::endpoint> endpoints;
};

std::vector<uint8_t> Payload(int tag, size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(tag * 31 + static_cast<int>(i));
    return bytes;
}

class DatagramBatchTest : public ::testing::TestWithParam<SendMode> {};

// Runs to one address (longer than one segmented send may carry), payloads of
// mixed sizes and interleaved addresses: every receiver gets exactly its own
// datagrams, separately, whole and in order, whatever the mode.
TEST_P(DatagramBatchTest, EveryDatagramArrivesSeparatelyAndInOrder) {
    Receivers r(3);
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<size_t> to;
    auto add = [&](size_t receiver, size_t size) {
        payloads.push_back(Payload(static_cast<int>(payloads.size()), size));
        to.push_back(receiver);
    };
    for (int i = 0; i < 150; ++i)
        add(0, 20);  // one long run of equal sizes
    add(0, 7);       // a shorter tail to the same address
    for (int i = 0; i < 30; ++i) {
        add(1, 20);
        add(2, 20);
    }
    add(1, 20);
    add(1, 33);  // a size change inside a run
    add(1, 20);
    add(2, 1400);
    add(2, 1400);

    std::vector<OutgoingDatagram> datagrams;
    for (size_t i = 0; i < payloads.size(); ++i)
        datagrams.push_back(OutgoingDatagram{payloads[i].data(), payloads[i].size(), &r.endpoints[to[i]]});
    EXPECT_EQ(SendDatagrams(r.SenderFd(), datagrams, GetParam()), datagrams.size());

    for (size_t receiver = 0; receiver < 3; ++receiver) {
        for (size_t i = 0; i < payloads.size(); ++i) {
            if (to[i] != receiver) continue;
            auto got = r.Next(receiver);
            ASSERT_TRUE(got.has_value()) << "receiver " << receiver << " datagram " << i;
            ASSERT_EQ(*got, payloads[i]) << "receiver " << receiver << " datagram " << i;
        }
        EXPECT_FALSE(r.Pending(receiver)) << "receiver " << receiver;
    }
}

TEST_P(DatagramBatchTest, AnEmptyListSendsNothing) {
    Receivers r(1);
    EXPECT_EQ(SendDatagrams(r.SenderFd(), {}, GetParam()), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, DatagramBatchTest,
                         ::testing::Values(SendMode::Segmented, SendMode::Batched, SendMode::OneByOne));

// Relays to six recipients from several threads: each recipient gets every
// relay once, in the order they were committed, and only the ones meant for it.
TEST(RelaySender, EachRecipientGetsItsRelaysInOrder) {
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        Receivers r(6);
        RelaySender relay(r.SenderFd(), threads);
        EXPECT_EQ(relay.Threads(), threads);
        std::map<size_t, std::vector<std::vector<uint8_t>>> expected;
        for (int n = 0; n < 40; ++n) {
            auto frame = std::make_shared<const std::vector<uint8_t>>(Payload(n, 20));
            relay.Begin(frame);
            for (size_t i = 0; i < r.endpoints.size(); ++i) {
                // Every relay skips one recipient, as the mover's own position is not sent back.
                if (i == static_cast<size_t>(n) % r.endpoints.size()) continue;
                relay.Add(static_cast<int>(i) + 1, r.endpoints[i]);
                expected[i].push_back(*frame);
            }
            relay.Commit();
        }
        relay.Stop();
        EXPECT_EQ(relay.Sent(), 40u * 5u);
        EXPECT_EQ(relay.Dropped(), 0u);
        for (size_t i = 0; i < r.endpoints.size(); ++i) {
            for (size_t k = 0; k < expected[i].size(); ++k) {
                auto got = r.Next(i);
                ASSERT_TRUE(got.has_value()) << "recipient " << i << " relay " << k;
                ASSERT_EQ(*got, expected[i][k]) << "recipient " << i << " relay " << k;
            }
            EXPECT_FALSE(r.Pending(i));
        }
    }
}

// Stop() sends what was queued before it; relays committed afterwards are
// counted as dropped instead of reaching a socket that may be closing.
TEST(RelaySender, RelaysAfterStopAreDroppedNotSent) {
    Receivers r(2);
    RelaySender relay(r.SenderFd(), 2);
    auto frame = std::make_shared<const std::vector<uint8_t>>(Payload(1, 12));
    relay.Begin(frame);
    relay.Add(1, r.endpoints[0]);
    relay.Add(2, r.endpoints[1]);
    relay.Commit();
    relay.Stop();
    EXPECT_EQ(relay.Sent(), 2u);
    relay.Begin(frame);
    relay.Add(1, r.endpoints[0]);
    relay.Add(2, r.endpoints[1]);
    relay.Commit();
    EXPECT_EQ(relay.Dropped(), 2u);
    EXPECT_EQ(relay.Sent(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto got = r.Next(i);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, *frame);
        EXPECT_FALSE(r.Pending(i));
    }
    // The frame is released once sent or dropped: the sender keeps no payload alive.
    EXPECT_EQ(frame.use_count(), 1);
}

}  // namespace
}  // namespace tessera::server
