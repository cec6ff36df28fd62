#include "engine/core/Object.h"

#include <cstring>
#include <vector>

namespace engine {

namespace {

using detail::ObjectSlot;
using detail::ObjectTable;

// The rest of the registry: what only creating and destroying objects reads.
struct Registry {
    uint32_t pageCapacity = 0;  // length of the table's page array
    std::vector<uint32_t> freeList;
    size_t live = 0;
};

Registry& registry() {
    // Never destroyed, like the table: objects may outlive other statics at exit.
    static Registry* r = new Registry();
    return *r;
}

void AddPage(Registry& r) {
    ObjectTable& t = detail::g_objectTable;
    const uint32_t count = (t.used >> ObjectTable::kPageBits) + 1;
    if (count > r.pageCapacity) {
        const uint32_t capacity = r.pageCapacity == 0 ? 16 : r.pageCapacity * 2;
        auto** pages = new ObjectSlot*[capacity]();
        if (t.pages != nullptr) std::memcpy(pages, t.pages, sizeof(ObjectSlot*) * r.pageCapacity);
        delete[] t.pages;
        t.pages = pages;
        r.pageCapacity = capacity;
    }
    t.pages[count - 1] = new ObjectSlot[ObjectTable::kPageSize];
}

}  // namespace

Object::Object() {
    Registry& r = registry();
    ObjectTable& t = detail::g_objectTable;
    uint32_t index;
    if (!r.freeList.empty()) {
        index = r.freeList.back();
        r.freeList.pop_back();
    } else {
        if ((t.used & (ObjectTable::kPageSize - 1)) == 0) AddPage(r);
        index = t.used++;
    }
    ObjectSlot& slot = t.At(index);
    slot.object = this;
    id_ = {index, slot.generation};
    ++r.live;
}

Object::~Object() {
    Registry& r = registry();
    ObjectSlot& s = detail::g_objectTable.At(id_.index);
    s.object = nullptr;
    // Generation 0 means "null", so skip it when the counter wraps.
    if (++s.generation == 0) s.generation = 1;
    r.freeList.push_back(id_.index);
    --r.live;
}

size_t Object::LiveCount() {
    return registry().live;
}

}  // namespace engine
