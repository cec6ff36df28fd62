/*
 * Collects one turn's datagrams per receiver and sends them in a single pass. Begin stores the
 * payload once and Add appends its index to a receiver's queue, so Begin has to come first and the
 * indexes stay valid until Flush clears the payload list. Trim shortens a queue that has fallen
 * behind, both while Add fills it and just before Flush sends it. A slot number serves as receiver
 * index and as owner key, which is why seenInPass grows together with receivers.
 */
#include "server/net/RelayQueue.h"

#include <algorithm>
#include <limits>

namespace tessera::server {
namespace {

constexpr uint32_t kRemoved = std::numeric_limits<uint32_t>::max();

}  // namespace

RelayQueue::RelayQueue(Limits limits_) : limits(limits_) {
    // At least one datagram may wait, and coalescing starts no later than the hard bound, so
    // Trim's early return cannot skip a queue that is over maxQueued.
    limits.maxQueued = std::max<size_t>(1, limits.maxQueued);
    limits.coalesceAbove = std::min(limits.coalesceAbove, limits.maxQueued);
}

int RelayQueue::AddReceiver() {
    int slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = static_cast<int>(receivers.size());
        receivers.emplace_back();
        seenInPass.push_back(0);
    }
    Receiver& r = receivers[static_cast<size_t>(slot)];
    r.used = true;
    r.hasEndpoint = false;
    return slot;
}

void RelayQueue::RemoveReceiver(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= receivers.size()) return;
    Receiver& r = receivers[static_cast<size_t>(slot)];
    if (!r.used) return;
    r.used = false;
    r.hasEndpoint = false;
    // Still listed in `dirty` when it had a queue; Flush skips an empty one.
    r.queue.clear();
    freeSlots.push_back(slot);
}

void RelayQueue::SetEndpoint(int slot, const asio::ip::udp::endpoint& to) {
    if (slot < 0 || static_cast<size_t>(slot) >= receivers.size()) return;
    Receiver& r = receivers[static_cast<size_t>(slot)];
    if (!r.used) return;
    r.to = to;
    r.hasEndpoint = true;
}

void RelayQueue::Begin(const Frame& frame, int key) {
    frames.push_back(frame);
    // A key that names no slot turns into kEvent, so Trim can index seenInPass with any key that
    // is not negative.
    currentKey = key >= 0 && static_cast<size_t>(key) < seenInPass.size() ? key : kEvent;
}

void RelayQueue::Add(int slot) {
    if (frames.empty() || slot < 0 || static_cast<size_t>(slot) >= receivers.size()) return;
    Receiver& r = receivers[static_cast<size_t>(slot)];
    if (!r.used || !r.hasEndpoint) return;
    if (r.queue.empty()) dirty.push_back(slot);
    r.queue.push_back(Entry{static_cast<uint32_t>(frames.size() - 1), currentKey});
    // A turn that queues without end (a flood) is trimmed as it goes, so the
    // queue never holds much more than its bound.
    if (r.queue.size() >= 2 * limits.maxQueued) Trim(r);
}

void RelayQueue::Trim(Receiver& r) {
    if (r.queue.size() <= limits.coalesceAbove) return;
    // Newest first: the first state of an owner met is the one kept.
    if (++pass == 0) {
        // After the counter wraps, marks from earlier passes could equal a new pass number, so all
        // are cleared; 0 stays reserved for never seen.
        std::fill(seenInPass.begin(), seenInPass.end(), 0);
        pass = 1;
    }
    uint64_t replaced = 0;
    for (auto it = r.queue.rbegin(); it != r.queue.rend(); ++it) {
        if (it->key < 0) continue;
        uint32_t& seen = seenInPass[static_cast<size_t>(it->key)];
        if (seen == pass) {
            // With 300 queued, 200 of them states of one owner, 199 are marked here and 101
            // remain.
            it->frame = kRemoved;
            ++replaced;
        } else {
            seen = pass;
        }
    }
    if (replaced > 0) {
        std::erase_if(r.queue, [](const Entry& e) { return e.frame == kRemoved; });
        superseded.fetch_add(replaced, std::memory_order_relaxed);
    }
    if (r.queue.size() > limits.maxQueued) {
        const size_t excess = r.queue.size() - limits.maxQueued;
        r.queue.erase(r.queue.begin(), r.queue.begin() + static_cast<long>(excess));
        lost.fetch_add(excess, std::memory_order_relaxed);
    }
}

size_t RelayQueue::Flush(int fd, SendMode mode) {
    outgoing.clear();
    for (int slot : dirty) {
        Receiver& r = receivers[static_cast<size_t>(slot)];
        if (r.queue.empty()) continue;
        Trim(r);
        for (const Entry& e : r.queue) {
            const Frame& f = frames[e.frame];
            // Points into frames and receivers, so neither may change until SendDatagrams has
            // returned.
            outgoing.push_back(OutgoingDatagram{f->data(), f->size(), &r.to});
        }
        r.queue.clear();
    }
    dirty.clear();
    size_t n = outgoing.empty() ? 0 : SendDatagrams(fd, outgoing, mode);
    sent.fetch_add(n, std::memory_order_relaxed);
    lost.fetch_add(outgoing.size() - n, std::memory_order_relaxed);
    frames.clear();
    return n;
}

}  // namespace tessera::server
