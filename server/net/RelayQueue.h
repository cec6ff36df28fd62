#pragma once

#include <asio/ip/udp.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "server/game/Transport.h"
#include "server/net/DatagramBatch.h"

namespace tessera::server {

// The datagrams the game thread relays during one turn of its loop, queued
// per receiver and sent together at the end of the turn: each receiver's
// datagrams leave back to back, so a run of equal sizes to one address goes
// down as one segmented send, and the payload of a relay is shared by all of
// its receivers (one reference per relay, an index per receiver).
//
// Receivers and the owners of states are named by slots, small integers the
// caller takes with AddReceiver and gives back with RemoveReceiver, so the
// hot path indexes arrays instead of looking anything up.
//
// A state (a player's position) replaces the one before it. Whenever a
// receiver's queue holds more than `coalesceAbove` datagrams it is behind:
// of the states of one owner only the newest is kept (the older ones are
// counted as superseded), and past `maxQueued` the oldest datagrams are
// dropped (counted as lost), so neither memory nor latency grows without end.
// Below that every datagram goes out, in the order it was queued.
//
// Everything but the counters belongs to one thread.
class RelayQueue {
public:
    struct Limits {
        size_t coalesceAbove = 256;
        size_t maxQueued = 1024;
    };
    explicit RelayQueue(Limits limits);
    RelayQueue() : RelayQueue(Limits{}) {}

    static constexpr int kEvent = -1;  // a key that is never coalesced

    int AddReceiver();
    // Its queued datagrams are forgotten; the slot may be handed out again.
    void RemoveReceiver(int slot);
    // Where the receiver's datagrams go; until it is set, none is queued.
    void SetEndpoint(int slot, const asio::ip::udp::endpoint& to);

    // Queues `frame` for the receivers added until the next Begin. `key` is
    // the slot of the state's owner, or kEvent.
    void Begin(const Frame& frame, int key = kEvent);
    void Add(int slot);
    bool Empty() const { return dirty.empty(); }

    // Sends everything queued from `fd` and empties the queues; returns how
    // many datagrams the kernel took.
    size_t Flush(int fd, SendMode mode = SendMode::Segmented);

    uint64_t Sent() const { return sent.load(std::memory_order_relaxed); }
    uint64_t Superseded() const { return superseded.load(std::memory_order_relaxed); }
    // Dropped from a full queue or refused by the kernel.
    uint64_t Lost() const { return lost.load(std::memory_order_relaxed); }

private:
    struct Entry {
        uint32_t frame;  // index into `frames`
        int32_t key;
    };
    struct Receiver {
        asio::ip::udp::endpoint to;
        std::vector<Entry> queue;
        bool used = false;
        bool hasEndpoint = false;
    };

    // Brings one behind queue back within the limits.
    void Trim(Receiver& r);

    Limits limits;
    std::vector<Receiver> receivers;
    std::vector<int> freeSlots;
    std::vector<int> dirty;     // receivers with a non-empty queue
    std::vector<Frame> frames;  // the payloads of this turn
    int32_t currentKey = kEvent;
    // Per key slot: the Trim pass that last saw it, so one pass keeps only
    // the newest state of each owner.
    std::vector<uint32_t> seenInPass;
    uint32_t pass = 0;
    std::vector<OutgoingDatagram> outgoing;
    std::atomic<uint64_t> sent{0};
    std::atomic<uint64_t> superseded{0};
    std::atomic<uint64_t> lost{0};
};

}  // namespace tessera::server
