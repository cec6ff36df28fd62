#include <gtest/gtest.h>

#include <asio.hpp>

#include <poll.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/net/RelayQueue.h"

namespace tessera::server {
namespace {

using asio::ip::udp;

// Loopback sockets that receive what the queue sends from `sender`.
struct Sockets {
    explicit Sockets(int count) : sender(io, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        for (int i = 0; i < count; ++i) {
            sockets.emplace_back(io, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
            sockets.back().set_option(asio::socket_base::receive_buffer_size(1 << 20));
        }
    }
    // The datagrams that arrive on socket `i`, as text: `expected` of them
    // given a generous wait each, then whatever else comes in a short while,
    // so a surplus shows too.
    std::vector<std::string> Take(size_t i, size_t expected) {
        std::vector<std::string> got;
        pollfd p{sockets[i].native_handle(), POLLIN, 0};
        while (::poll(&p, 1, got.size() < expected ? 5000 : 20) == 1) {
            std::vector<char> buffer(2048);
            size_t n = sockets[i].receive(asio::buffer(buffer));
            got.emplace_back(buffer.data(), n);
        }
        return got;
    }
    udp::endpoint At(size_t i) { return sockets[i].local_endpoint(); }

    asio::io_context io;
    udp::socket sender;
    std::vector<udp::socket> sockets;
};

Frame Text(const std::string& text) {
    return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

using Texts = std::vector<std::string>;

// Below the limits nothing is merged: each receiver gets all of its own
// datagrams, states and events alike, in the order they were queued, and one
// queued relay reaches every receiver it was added for.
TEST(RelayQueue, BelowTheLimitsEveryDatagramLeavesInOrder) {
    Sockets s(3);
    RelayQueue queue;
    std::vector<int> slots;
    for (size_t i = 0; i < 3; ++i) {
        slots.push_back(queue.AddReceiver());
        queue.SetEndpoint(slots.back(), s.At(i));
    }
    const int owner = slots[0];
    Texts toAll, toSecond;
    for (int n = 0; n < 100; ++n) {
        // Equal sizes, so runs to one receiver leave as segmented sends.
        std::string state = "pos" + std::to_string(100 + n);
        queue.Begin(Text(state), owner);
        queue.Add(slots[1]);
        queue.Add(slots[2]);
        toAll.push_back(state);
        if (n % 10 == 0) {
            std::string event = "event" + std::to_string(n);
            queue.Begin(Text(event));
            queue.Add(slots[1]);
            toSecond.push_back(event);
        }
    }
    EXPECT_FALSE(queue.Empty());
    EXPECT_EQ(queue.Flush(s.sender.native_handle()), 2 * toAll.size() + toSecond.size());
    EXPECT_TRUE(queue.Empty());

    Texts second;
    for (int n = 0; n < 100; ++n) {
        second.push_back(toAll[static_cast<size_t>(n)]);
        if (n % 10 == 0) second.push_back(toSecond[static_cast<size_t>(n / 10)]);
    }
    EXPECT_EQ(s.Take(0, 0), Texts{});
    EXPECT_EQ(s.Take(1, second.size()), second);
    EXPECT_EQ(s.Take(2, toAll.size()), toAll);
    EXPECT_EQ(queue.Superseded(), 0u);
    EXPECT_EQ(queue.Lost(), 0u);
    EXPECT_EQ(queue.Sent(), 2 * toAll.size() + toSecond.size());
    // A flush empties the queues: the next sends only what came after it.
    queue.Begin(Text("late"));
    queue.Add(slots[2]);
    EXPECT_EQ(queue.Flush(s.sender.native_handle()), 1u);
    EXPECT_EQ(s.Take(2, 1), Texts{"late"});
}

// A receiver that is behind gets only the newest state of each owner, where
// that newest one stood, and every event; past the bound the oldest go.
TEST(RelayQueue, ABehindReceiverGetsTheNewestStateOfEachOwner) {
    struct Case {
        const char* name;
        RelayQueue::Limits limits;
        Texts queued;  // "aN" / "bN" are states of owners a and b, "eN" events
        Texts expected;
        uint64_t superseded, lost;
    };
    const Texts burst{"a1", "b1", "a2", "e1", "a3", "b2", "a4", "a5"};
    const Case cases[] = {
        {"within the limit nothing is merged", {8, 16}, burst, burst, 0, 0},
        {"behind: the newest of each owner", {4, 16}, burst, {"e1", "b2", "a5"}, 5, 0},
        {"events are never merged", {2, 16}, {"e1", "e2", "e3", "a1", "a2"}, {"e1", "e2", "e3", "a2"}, 1, 0},
        {"past the bound the oldest are lost",
         {2, 3},
         {"e1", "e2", "e3", "e4", "e5"},
         {"e3", "e4", "e5"},
         0,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sockets s(3);
        RelayQueue queue(c.limits);
        const int a = queue.AddReceiver(), b = queue.AddReceiver(), watcher = queue.AddReceiver();
        queue.SetEndpoint(watcher, s.At(2));
        for (const std::string& text : c.queued) {
            const int key = text[0] == 'a' ? a : text[0] == 'b' ? b : RelayQueue::kEvent;
            queue.Begin(Text(text), key);
            queue.Add(watcher);
            // Receivers without an address get nothing queued at all.
            queue.Add(a);
        }
        queue.Flush(s.sender.native_handle());
        EXPECT_EQ(s.Take(2, c.expected.size()), c.expected);
        EXPECT_EQ(queue.Superseded(), c.superseded);
        EXPECT_EQ(queue.Lost(), c.lost);
        EXPECT_EQ(queue.Sent(), c.expected.size());
    }
}

// A receiver that leaves takes its queued datagrams with it, even when its
// slot goes to a newcomer before the flush.
TEST(RelayQueue, ARemovedReceiversDatagramsAreForgotten) {
    Sockets s(2);
    RelayQueue queue;
    const int leaving = queue.AddReceiver();
    queue.SetEndpoint(leaving, s.At(0));
    queue.Begin(Text("for the one leaving"));
    queue.Add(leaving);
    queue.RemoveReceiver(leaving);
    const int newcomer = queue.AddReceiver();
    EXPECT_EQ(newcomer, leaving);
    queue.SetEndpoint(newcomer, s.At(1));
    queue.Begin(Text("for the newcomer"));
    queue.Add(newcomer);
    EXPECT_EQ(queue.Flush(s.sender.native_handle()), 1u);
    EXPECT_EQ(s.Take(0, 0), Texts{});
    EXPECT_EQ(s.Take(1, 1), Texts{"for the newcomer"});
}

}  // namespace
}  // namespace tessera::server
