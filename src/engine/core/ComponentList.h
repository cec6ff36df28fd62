#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/SlabHeap.h"

namespace engine {

// A game object's components, in order, behind one pointer: tens of thousands of
// tile objects each hold two to four components, and the three words of a vector
// are a fifth of such an object. The block holds the count and capacity before
// the elements. Indices stay valid while components are added (callers that may
// add during a walk index instead of holding iterators).
class ComponentList {
public:
    using value_type = ComponentPtr;
    using iterator = ComponentPtr*;
    using const_iterator = const ComponentPtr*;

    ComponentList() = default;
    ~ComponentList() { Release(); }
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;

    iterator begin() { return block_ ? Items() : nullptr; }
    iterator end() { return begin() + size(); }
    const_iterator begin() const { return block_ ? Items() : nullptr; }
    const_iterator end() const { return begin() + size(); }
    size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return size() == 0; }
    ComponentPtr& operator[](size_t i) { return Items()[i]; }
    const ComponentPtr& operator[](size_t i) const { return Items()[i]; }
    ComponentPtr& back() { return Items()[size() - 1]; }
    const ComponentPtr& back() const { return Items()[size() - 1]; }

    void push_back(ComponentPtr&& component) {
        const uint32_t count = block_ ? block_->size : 0;
        if (block_ == nullptr || count == block_->capacity) Grow(count < 2 ? 2 : count * 2);
        new (Items() + count) ComponentPtr(std::move(component));
        block_->size = count + 1;
    }

    // Destroys the elements in [first, last) and closes the gap, like a vector.
    iterator erase(iterator first, iterator last) {
        iterator out = first;
        for (iterator in = last; in != end(); ++in)
            *out++ = std::move(*in);
        for (iterator dead = out; dead != end(); ++dead)
            dead->~ComponentPtr();
        if (block_) block_->size = static_cast<uint32_t>(out - Items());
        return first;
    }

private:
    struct Header {
        uint32_t size;
        uint32_t capacity;
    };
    static_assert(sizeof(Header) % alignof(ComponentPtr) == 0);

    ComponentPtr* Items() const { return reinterpret_cast<ComponentPtr*>(block_ + 1); }

    void Grow(uint32_t capacity) {
        // From the slab heap, like the objects: a block per object, in two or three sizes.
        void* raw = detail::SlabAllocate(BlockBytes(capacity));
        auto* grown = static_cast<Header*>(raw);
        grown->capacity = capacity;
        grown->size = 0;
        auto* items = reinterpret_cast<ComponentPtr*>(grown + 1);
        const uint32_t count = block_ ? block_->size : 0;
        for (uint32_t i = 0; i < count; ++i) {
            new (items + i) ComponentPtr(std::move(Items()[i]));
            Items()[i].~ComponentPtr();
        }
        grown->size = count;
        Free(block_);
        block_ = grown;
    }

    static size_t BlockBytes(uint32_t capacity) { return sizeof(Header) + sizeof(ComponentPtr) * capacity; }
    static void Free(Header* block) {
        if (block != nullptr) detail::SlabFree(block, BlockBytes(block->capacity));
    }

    void Release() {
        if (block_ == nullptr) return;
        for (uint32_t i = 0; i < block_->size; ++i)
            Items()[i].~ComponentPtr();
        Free(block_);
        block_ = nullptr;
    }

    Header* block_ = nullptr;
};

}  // namespace engine
