#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessera {

// Message bodies are cut out of stream reads on the network thread and freed on the main thread
// once handled, thousands a second. Their buffers go round through this pool instead of through
// the allocator each time. Any thread; each thread keeps a stash of up to kChunk buffers and
// trades whole stashes with a shared list under one lock per chunk.
class BodyPool {
public:
    // Bodies below this size cost less to allocate than to pool; buffers above the capacity are
    // freed, not kept, so the pool stays a few MiB at most.
    static constexpr size_t kMinPooledSize = 256;
    static constexpr size_t kMaxPooledCapacity = 4096;

    // A buffer holding a copy of `bytes`, reusing a returned one when there is any.
    static std::vector<uint8_t> Copy(std::span<const uint8_t> bytes) {
        std::vector<uint8_t> out;
        if (bytes.size() >= kMinPooledSize && bytes.size() <= kMaxPooledCapacity) out = Take();
        out.assign(bytes.begin(), bytes.end());
        return out;
    }

    // Takes a buffer back for reuse (its contents are dropped).
    static void Return(std::vector<uint8_t>&& buffer) {
        std::vector<uint8_t> taken = std::move(buffer);
        if (taken.capacity() < kMinPooledSize || taken.capacity() > kMaxPooledCapacity) return;
        taken.clear();
        if (Buffers* mine = stash; mine != nullptr && mine->size() < kChunk) {
            mine->push_back(std::move(taken));
            return;
        }
        ReturnSlow(std::move(taken));
    }

private:
    using Buffers = std::vector<std::vector<uint8_t>>;
    static constexpr size_t kChunk = 256;
    static constexpr size_t kSharedChunks = 16;

    static std::vector<uint8_t> Take() {
        if (Buffers* mine = stash; mine != nullptr && !mine->empty()) {
            std::vector<uint8_t> out = std::move(mine->back());
            mine->pop_back();
            return out;
        }
        return TakeSlow();
    }
    static std::vector<uint8_t> TakeSlow();
    static void ReturnSlow(std::vector<uint8_t>&& buffer);
    // Null once the thread's stash has gone, during the thread's exit.
    static Buffers* MakeStash();
    friend struct BodyPoolStashOwner;

    // This thread's stash, made on first use and freed when the thread ends; a plain pointer so
    // the hot paths above need no first-use check.
    static inline thread_local Buffers* stash = nullptr;
};

// A body held by a queued action: taken by its handler, or handed back to the pool when the
// action is dropped without running.
class PooledBody {
public:
    explicit PooledBody(std::vector<uint8_t>&& bytes) noexcept : bytes_(std::move(bytes)) {}
    PooledBody(PooledBody&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }
    PooledBody& operator=(PooledBody&&) = delete;
    ~PooledBody() { BodyPool::Return(std::move(bytes_)); }

    std::vector<uint8_t> Take() noexcept { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace tessera
