#include "net/BodyPool.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace tessera {

namespace {

using Buffers = std::vector<std::vector<uint8_t>>;

// Whole stashes, full ones to take and empty ones to fill; a stash changes hands by a move of its
// vector, whatever it holds.
struct Shared {
    Shared(size_t chunks) {
        full.reserve(chunks);
        empty.reserve(chunks + 4);
    }
    std::mutex lock;
    std::vector<Buffers> full;
    std::vector<Buffers> empty;
    // full.size(), readable without the lock: a thread that finds none (or no room) goes on
    // without waiting for it.
    std::atomic<size_t> fullCount{0};
};

Shared& TheShared(size_t chunks) {
    static Shared* shared = new Shared(chunks);  // never destroyed: threads may return buffers during exit
    return *shared;
}

thread_local bool stashGone = false;

}  // namespace

// Frees a thread's stash when the thread ends. Objects of the thread destroyed after it may still
// let go of bodies: those are freed, not pooled.
struct BodyPoolStashOwner {
    std::unique_ptr<Buffers> stash;
    ~BodyPoolStashOwner() {
        BodyPool::stash = nullptr;
        stashGone = true;
    }
};

namespace {
thread_local BodyPoolStashOwner stashOwner;
}  // namespace

BodyPool::Buffers* BodyPool::MakeStash() {
    if (stash == nullptr && !stashGone) {
        stashOwner.stash = std::make_unique<Buffers>();
        stashOwner.stash->reserve(kChunk);
        stash = stashOwner.stash.get();
    }
    return stash;
}

std::vector<uint8_t> BodyPool::TakeSlow() {
    Buffers* stashed = MakeStash();
    if (stashed == nullptr) return {};
    Buffers& mine = *stashed;
    Shared& shared = TheShared(kSharedChunks);
    if (mine.empty() && shared.fullCount.load(std::memory_order_relaxed) > 0) {
        std::lock_guard guard(shared.lock);
        if (!shared.full.empty()) {
            if (shared.empty.size() < shared.empty.capacity()) shared.empty.push_back(std::move(mine));
            mine = std::move(shared.full.back());
            shared.full.pop_back();
            shared.fullCount.store(shared.full.size(), std::memory_order_relaxed);
        }
    }
    if (mine.empty()) return {};
    std::vector<uint8_t> out = std::move(mine.back());
    mine.pop_back();
    return out;
}

void BodyPool::ReturnSlow(std::vector<uint8_t>&& buffer) {
    std::vector<uint8_t> taken = std::move(buffer);
    Buffers* stashed = MakeStash();
    if (stashed == nullptr) return;
    Buffers& mine = *stashed;
    if (mine.size() >= kChunk) {
        Shared& shared = TheShared(kSharedChunks);
        if (shared.fullCount.load(std::memory_order_relaxed) >= kSharedChunks) return;  // all full: freed
        std::lock_guard guard(shared.lock);
        if (shared.full.size() >= kSharedChunks) return;
        shared.full.push_back(std::move(mine));
        shared.fullCount.store(shared.full.size(), std::memory_order_relaxed);
        if (!shared.empty.empty()) {
            mine = std::move(shared.empty.back());
            shared.empty.pop_back();
        } else {
            mine = Buffers();
            mine.reserve(kChunk);
        }
    }
    mine.push_back(std::move(taken));
}

}  // namespace tessera
