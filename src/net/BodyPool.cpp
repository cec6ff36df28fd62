#include "net/BodyPool.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>

namespace tessera {

namespace {

struct Shared {
    explicit Shared(size_t bound) { buffers.reserve(bound); }
    std::mutex lock;
    std::vector<std::vector<uint8_t>> buffers;
    // buffers.size(), readable without the lock: a thread that finds the list empty (or full)
    // goes on without waiting for it.
    std::atomic<size_t> count{0};
};

// Moves up to `count` buffers from the back of `from` to the back of `to`.
void MoveBack(std::vector<std::vector<uint8_t>>& from, std::vector<std::vector<uint8_t>>& to, size_t count) {
    count = std::min(count, from.size());
    const auto first = from.end() - static_cast<std::ptrdiff_t>(count);
    to.insert(to.end(), std::make_move_iterator(first), std::make_move_iterator(from.end()));
    from.erase(first, from.end());
}

}  // namespace

namespace {
Shared& TheShared(size_t bound) {
    static Shared* shared = new Shared(bound);  // never destroyed: threads may return buffers during exit
    return *shared;
}

// Frees a thread's stash when the thread ends.
struct StashOwner {
    std::unique_ptr<std::vector<std::vector<uint8_t>>> stash;
};
thread_local StashOwner stashOwner;
}  // namespace

BodyPool::Buffers& BodyPool::MakeStash() {
    if (stash == nullptr) {
        stashOwner.stash = std::make_unique<Buffers>();
        stashOwner.stash->reserve(kStashBound);
        stash = stashOwner.stash.get();
    }
    return *stash;
}

std::vector<uint8_t> BodyPool::TakeSlow() {
    Buffers& mine = MakeStash();
    Shared& shared = TheShared(kSharedBound);
    if (shared.count.load(std::memory_order_relaxed) > 0) {
        std::lock_guard guard(shared.lock);
        MoveBack(shared.buffers, mine, kStashBound / 2);
        shared.count.store(shared.buffers.size(), std::memory_order_relaxed);
    }
    if (mine.empty()) return {};
    std::vector<uint8_t> out = std::move(mine.back());
    mine.pop_back();
    return out;
}

void BodyPool::ReturnSlow(std::vector<uint8_t>&& buffer) {
    std::vector<uint8_t> taken = std::move(buffer);
    Buffers& mine = MakeStash();
    if (mine.size() >= kStashBound) {
        Shared& shared = TheShared(kSharedBound);
        if (shared.count.load(std::memory_order_relaxed) >= kSharedBound) return;  // all full: freed
        std::lock_guard guard(shared.lock);
        MoveBack(mine, shared.buffers, std::min(kStashBound / 2, kSharedBound - shared.buffers.size()));
        shared.count.store(shared.buffers.size(), std::memory_order_relaxed);
        if (mine.size() >= kStashBound) return;
    }
    mine.push_back(std::move(taken));
}

}  // namespace tessera
