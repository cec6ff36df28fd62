/*
 * Hands relayed datagrams from the calling thread to worker threads, one per lane. Begin keeps the
 * frame, Add sorts targets into the lanes' staging batches without a lock, and Commit copies each
 * staged batch into its lane's inbox under the mutex and wakes the worker. Serve swaps the whole
 * inbox out and sends it with the mutex released, so a slow send does not hold up Commit. Stop
 * lets the workers drain their inboxes before joining them.
 */
#include "server/net/RelaySender.h"

#if defined(__linux__)
#include <pthread.h>
#endif

#include <algorithm>

#include "server/net/DatagramBatch.h"

namespace tessera::server {

RelaySender::RelaySender(int fd_, int threads, size_t maxQueued_, SendMode mode_)
    : fd(fd_), maxQueued(maxQueued_), mode(mode_) {
    for (int i = 0; i < std::max(1, threads); ++i)
        lanes.push_back(std::make_unique<Lane>());
    for (auto& lane : lanes) {
        Lane* l = lane.get();
        l->thread = std::thread([this, l] { Serve(*l); });
#if defined(__linux__)
        // Named so profilers and the load benchmark can tell its CPU apart.
        ::pthread_setname_np(l->thread.native_handle(), "tessera-relay");
#endif
    }
}

RelaySender::~RelaySender() {
    Stop();
}

void RelaySender::Begin(const Frame& frame) {
    current = frame;
}

void RelaySender::Add(int key, const asio::ip::udp::endpoint& to) {
    // The unsigned cast keeps the index in range for a negative key. Key 10 with 4 lanes lands in
    // lane 2 each time, which keeps one recipient's order.
    size_t index = static_cast<size_t>(static_cast<unsigned>(key)) % lanes.size();
    lanes[index]->staging.targets.push_back(Target{to, key});
}

void RelaySender::Commit() {
    for (auto& lane : lanes) {
        Batch& staging = lane->staging;
        if (staging.targets.empty()) continue;
        size_t count = staging.targets.size();
        bool queued = false;
        {
            std::lock_guard lock(lane->mutex);
            Batch& inbox = lane->inbox;
            // A lane's share of a relay is taken whole or dropped whole: with a bound of 65536 and
            // 65530 waiting, 10 more are refused.
            if (!lane->stop && inbox.targets.size() + count <= maxQueued) {
                // The job records where its targets will start, so it has to be added before they
                // are.
                inbox.jobs.push_back(Job{current, inbox.targets.size(), count});
                inbox.targets.insert(inbox.targets.end(), staging.targets.begin(), staging.targets.end());
                queued = true;
            }
        }
        if (queued) {
            lane->wake.notify_one();
        } else {
            dropped.fetch_add(count, std::memory_order_relaxed);
        }
        staging.targets.clear();
    }
    current.reset();
}

void RelaySender::Stop() {
    for (auto& lane : lanes) {
        {
            std::lock_guard lock(lane->mutex);
            // Set under the mutex, so a worker between testing its condition and going to sleep
            // cannot miss the wake-up.
            lane->stop = true;
        }
        lane->wake.notify_one();
    }
    for (auto& lane : lanes) {
        if (lane->thread.joinable()) lane->thread.join();
    }
}

void RelaySender::Serve(Lane& lane) {
    struct Entry {
        int key;
        const Job* job;
        const asio::ip::udp::endpoint* to;
    };
    Batch work;
    std::vector<Entry> entries;
    std::vector<OutgoingDatagram> datagrams;
    std::unique_lock lock(lane.mutex);
    for (;;) {
        lane.wake.wait(lock, [&] { return lane.stop || !lane.inbox.jobs.empty(); });
        // An empty inbox here means stop is set; jobs still queued at that time are sent first.
        if (lane.inbox.jobs.empty()) return;
        // Take everything queued at once; the game thread refills an empty inbox meanwhile.
        std::swap(work, lane.inbox);
        lock.unlock();
        entries.clear();
        for (const Job& job : work.jobs) {
            for (size_t i = 0; i < job.count; ++i) {
                const Target& t = work.targets[job.first + i];
                entries.push_back(Entry{t.key, &job, &t.to});
            }
        }
        // Stable, so each recipient's datagrams keep their queued order.
        if (work.jobs.size() > 1)
            std::stable_sort(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return a.key < b.key; });
        datagrams.clear();
        for (const Entry& e : entries)
            datagrams.push_back(OutgoingDatagram{e.job->frame->data(), e.job->frame->size(), e.to});
        size_t n = SendDatagrams(fd, datagrams, mode);
        sent.fetch_add(n, std::memory_order_relaxed);
        dropped.fetch_add(datagrams.size() - n, std::memory_order_relaxed);
        // entries and datagrams point into work, so it is cleared after the send; its emptied
        // vectors become the next inbox and keep their capacity.
        work.Clear();
        lock.lock();
    }
}

}  // namespace tessera::server
