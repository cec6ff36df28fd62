#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/core/SlabHeap.h"

namespace engine {

// A generational id: index into the object registry plus the generation the
// slot had when the object was registered. A stale id resolves to null.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr bool IsNull() const { return generation == 0; }
};

class Object;

namespace detail {

struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// The part of the object registry that resolving an id reads. Slots live in
// fixed pages, so the registry grows by a page at a time and a slot never
// moves. Constant-initialised and never destroyed, so ids resolve (to null)
// even while statics are torn down at exit.
struct ObjectTable {
    static constexpr uint32_t kPageBits = 12;
    static constexpr uint32_t kPageSize = 1u << kPageBits;
    ObjectSlot** pages = nullptr;
    uint32_t used = 0;  // slots handed out so far

    ObjectSlot& At(uint32_t index) const { return pages[index >> kPageBits][index & (kPageSize - 1)]; }
};

inline constinit ObjectTable g_objectTable;

}  // namespace detail

// Base of everything that lives in a scene: game objects and components.
// Only the main thread creates, reads or destroys objects.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects and components live in the slab heap: a world makes them by the
    // ten thousand, and a block there costs no allocator header. Over-aligned
    // types keep the global heap.
    static void* operator new(size_t size) { return detail::SlabAllocate(size); }
    static void operator delete(void* block, size_t size) noexcept { detail::SlabFree(block, size); }
    static void* operator new(size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

    ObjectId id() const { return id_; }
    uint64_t GetInstanceID() const { return (uint64_t{id_.generation} << 32) | id_.index; }
    // True from the moment Destroy was called on this object (or an owner) until it is gone.
    bool IsPendingDestroy() const { return pendingDestroy_; }

    // The live object with this id, or null once it has been destroyed. Inline:
    // every Ref read on a hot path goes through it.
    static Object* Resolve(ObjectId id) {
        const detail::ObjectTable& t = detail::g_objectTable;
        if (id.generation == 0 || id.index >= t.used) return nullptr;
        const detail::ObjectSlot& s = t.At(id.index);
        return s.generation == id.generation ? s.object : nullptr;
    }
    static size_t LiveCount();

private:
    // Before the flags, so that the flags end the base and derived classes
    // (components, objects) start their fields in the same word.
    ObjectId id_;

protected:
    friend class Scene;
    friend class Transform;
    bool pendingDestroy_ : 1 = false;
    bool dead_ : 1 = false;  // callbacks are done; memory goes at the end of the destroy flush
};

}  // namespace engine
