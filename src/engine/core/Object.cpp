#include "engine/core/Object.h"

#include <memory>
#include <vector>

namespace engine {

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Slots live in fixed pages, so the registry grows by a page at a time instead of
// doubling (and copying) one array as a large world is built.
constexpr uint32_t kPageBits = 12;
constexpr uint32_t kPageSize = 1u << kPageBits;

struct Registry {
    std::vector<std::unique_ptr<Slot[]>> pages;
    uint32_t used = 0;  // slots handed out so far
    std::vector<uint32_t> freeList;
    size_t live = 0;

    Slot& At(uint32_t index) { return pages[index >> kPageBits][index & (kPageSize - 1)]; }
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

Object::Object() {
    Registry& r = registry();
    uint32_t index;
    if (!r.freeList.empty()) {
        index = r.freeList.back();
        r.freeList.pop_back();
    } else {
        index = r.used++;
        if ((index >> kPageBits) >= r.pages.size()) r.pages.push_back(std::make_unique<Slot[]>(kPageSize));
    }
    Slot& slot = r.At(index);
    slot.object = this;
    id_ = {index, slot.generation};
    ++r.live;
}

Object::~Object() {
    Registry& r = registry();
    Slot& s = r.At(id_.index);
    s.object = nullptr;
    // Generation 0 means "null", so skip it when the counter wraps.
    if (++s.generation == 0) s.generation = 1;
    r.freeList.push_back(id_.index);
    --r.live;
}

Object* Object::Resolve(ObjectId id) {
    if (id.generation == 0) return nullptr;
    Registry& r = registry();
    if (id.index >= r.used) return nullptr;
    const Slot& s = r.At(id.index);
    return s.generation == id.generation ? s.object : nullptr;
}

size_t Object::LiveCount() {
    return registry().live;
}

}  // namespace engine
