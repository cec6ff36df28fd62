#include "engine/core/SlabHeap.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

namespace engine::detail {

namespace {

constexpr size_t kChunkBytes = 32 * 1024;
constexpr size_t kGranule = 8;
constexpr size_t kClasses = kSlabMaxSize / kGranule;

struct FreeBlock {
    FreeBlock* next;
};

// The head of a chunk; its blocks follow from kDataOffset on. Chunks with a
// free block are linked in their size's list; full ones are in no list.
struct Chunk {
    Chunk* prev = nullptr;
    Chunk* next = nullptr;
    FreeBlock* free = nullptr;  // blocks given back
    uint32_t live = 0;          // blocks handed out and not given back
    uint32_t carved = 0;        // blocks handed out at least once; the rest were never touched
    uint32_t capacity = 0;
    uint32_t blockSize = 0;
    bool listed = false;
};
// A multiple of 16, so blocks whose size is a multiple of 16 stay 16-aligned.
constexpr size_t kDataOffset = (sizeof(Chunk) + 15) / 16 * 16;

struct SizeClass {
    Chunk* partial = nullptr;  // chunks with room, most recently touched first
};

struct Heap {
    SizeClass classes[kClasses];
    // Every chunk by address, to find the one a freed block belongs to.
    std::vector<Chunk*> chunks;
    size_t live = 0;
};

Heap& TheHeap() {
    // Never destroyed: objects may be freed while other statics go at exit.
    static Heap* heap = new Heap();
    return *heap;
}

unsigned char* Data(Chunk* c) {
    return reinterpret_cast<unsigned char*>(c) + kDataOffset;
}

void Link(SizeClass& sc, Chunk* c) {
    c->prev = nullptr;
    c->next = sc.partial;
    if (sc.partial) sc.partial->prev = c;
    sc.partial = c;
    c->listed = true;
}

void Unlink(SizeClass& sc, Chunk* c) {
    if (c->prev) c->prev->next = c->next;
    if (c->next) c->next->prev = c->prev;
    if (sc.partial == c) sc.partial = c->next;
    c->prev = c->next = nullptr;
    c->listed = false;
}

Chunk* NewChunk(Heap& heap, size_t blockSize) {
    void* raw = ::operator new(kChunkBytes);
    auto* c = new (raw) Chunk();
    c->blockSize = static_cast<uint32_t>(blockSize);
    c->capacity = static_cast<uint32_t>((kChunkBytes - kDataOffset) / blockSize);
    const auto at = std::upper_bound(heap.chunks.begin(), heap.chunks.end(), c, std::less<Chunk*>());
    heap.chunks.insert(at, c);
    return c;
}

void ReleaseChunk(Heap& heap, Chunk* c) {
    const auto at = std::lower_bound(heap.chunks.begin(), heap.chunks.end(), c, std::less<Chunk*>());
    if (at != heap.chunks.end() && *at == c) heap.chunks.erase(at);
    c->~Chunk();
    ::operator delete(static_cast<void*>(c));
}

// The chunk holding `block`: the last one starting at or before it.
Chunk* Owner(Heap& heap, void* block) {
    auto* key = static_cast<Chunk*>(block);
    const auto at = std::upper_bound(heap.chunks.begin(), heap.chunks.end(), key, std::less<Chunk*>());
    if (at == heap.chunks.begin()) return nullptr;
    Chunk* c = *(at - 1);
    const auto* p = static_cast<unsigned char*>(block);
    if (p < Data(c) || p >= reinterpret_cast<unsigned char*>(c) + kChunkBytes) return nullptr;
    return c;
}

}  // namespace

void* SlabAllocate(size_t size) {
    if constexpr (!kSlabInUse) return ::operator new(size);
    if (size == 0) size = 1;
    if (size > kSlabMaxSize) return ::operator new(size);
    const size_t index = (size + kGranule - 1) / kGranule - 1;
    Heap& heap = TheHeap();
    SizeClass& sc = heap.classes[index];
    Chunk* c = sc.partial;
    if (c == nullptr) {
        c = NewChunk(heap, (index + 1) * kGranule);
        Link(sc, c);
    }
    void* block;
    if (c->free != nullptr) {
        block = c->free;
        c->free = c->free->next;
    } else {
        block = Data(c) + static_cast<size_t>(c->carved) * c->blockSize;
        ++c->carved;
    }
    if (++c->live == c->capacity) Unlink(sc, c);
    ++heap.live;
    return block;
}

void SlabFree(void* block, size_t size) noexcept {
    if constexpr (!kSlabInUse) {
        ::operator delete(block);
        return;
    }
    if (block == nullptr) return;
    if (size == 0) size = 1;
    if (size > kSlabMaxSize) {
        ::operator delete(block);
        return;
    }
    Heap& heap = TheHeap();
    Chunk* c = Owner(heap, block);
    if (c == nullptr) return;  // not ours: never handed out here, so nothing to give back
    SizeClass& sc = heap.classes[(size + kGranule - 1) / kGranule - 1];
    --heap.live;
    if (--c->live == 0) {
        if (c->listed) Unlink(sc, c);
        ReleaseChunk(heap, c);
        return;
    }
    auto* f = static_cast<FreeBlock*>(block);
    f->next = c->free;
    c->free = f;
    if (!c->listed) Link(sc, c);
}

size_t SlabChunkCount() {
    return TheHeap().chunks.size();
}

size_t SlabLiveBlocks() {
    return TheHeap().live;
}

}  // namespace engine::detail
