#pragma once

#include <asio/ip/udp.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/game/Transport.h"
#include "server/net/DatagramBatch.h"

namespace tessera::server {

// Sends relayed datagrams from a UDP socket on threads of its own, so the
// kernel's work of delivering them (a copy and a receiver wake-up per
// datagram) runs beside the game thread instead of inside it.
//
// Recipients are split over the threads by a key (the client id), so all
// datagrams to one recipient leave one thread in the order they were queued.
// What piled up while a thread was sending goes out grouped by recipient:
// one wake-up of a receiver then serves several datagrams, and runs to one
// address leave as one segmented send.
// The payload is shared: each queued relay holds one reference to its frame
// per thread, never a copy per recipient.
//
// Begin/Add/Commit are called from one thread (the game thread). The socket
// must stay open until Stop() has returned.
class RelaySender {
public:
    // `maxQueued` bounds the datagrams waiting per thread; beyond it new ones
    // are dropped, as a stale position is worth nothing.
    RelaySender(int fd, int threads, size_t maxQueued = 1 << 16, SendMode mode = SendMode::Segmented);
    ~RelaySender();
    RelaySender(const RelaySender&) = delete;
    RelaySender& operator=(const RelaySender&) = delete;

    void Begin(const Frame& frame);
    void Add(int key, const asio::ip::udp::endpoint& to);
    void Commit();
    // Sends what is queued, then ends the threads. Idempotent.
    void Stop();

    int Threads() const { return static_cast<int>(lanes.size()); }
    // Datagrams handed to the kernel and dropped (queue full or refused).
    uint64_t Sent() const { return sent.load(std::memory_order_relaxed); }
    uint64_t Dropped() const { return dropped.load(std::memory_order_relaxed); }

private:
    struct Job {
        Frame frame;
        size_t first = 0;
        size_t count = 0;
    };
    struct Target {
        asio::ip::udp::endpoint to;
        int key = 0;
    };
    struct Batch {
        std::vector<Job> jobs;
        std::vector<Target> targets;
        void Clear() {
            jobs.clear();
            targets.clear();
        }
    };
    struct Lane {
        std::mutex mutex;
        std::condition_variable wake;
        Batch inbox;    // guarded by mutex
        Batch staging;  // the game thread's relay being built
        bool stop = false;
        std::thread thread;
    };

    void Serve(Lane& lane);

    int fd;
    size_t maxQueued;
    SendMode mode;
    std::vector<std::unique_ptr<Lane>> lanes;
    Frame current;
    std::atomic<uint64_t> sent{0};
    std::atomic<uint64_t> dropped{0};
};

}  // namespace tessera::server
