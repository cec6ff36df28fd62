#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

// The components visited in one update phase, in creation order (Component::order_).
// Removing one leaves a hole that keeps its order key, so a list being walked never
// shifts under the walk; holes are dropped before a later walk once they are many.
// A component rejoining during a walk whose hole is gone waits for the next walk.
class PhaseList {
public:
    explicit PhaseList(uint8_t bit) : bit_(bit) {}

    // `c` must be newer than every entry (it was registered last).
    void Append(Component* c);
    void Remove(Component* c);
    // Back in its creation-order place.
    void Rejoin(Component* c);
    void Clear();

    // Calls visit(c) for every entry present when the walk starts; visit returns true when the
    // component reported that its type does not override the phase, which removes it for good.
    template <typename Visit>
    void Walk(Visit&& visit);

    size_t size() const { return entries_.size() - holes_ + pending_.size(); }

private:
    struct Entry {
        uint32_t order;
        Component* component;
    };
    size_t Find(uint32_t order) const;  // first entry with an order not below `order`
    void Insert(Component* c);
    void Prepare();

    std::vector<Entry> entries_;
    std::vector<Component*> pending_;
    size_t holes_ = 0;
    bool walking_ = false;
    uint8_t bit_;
};

template <typename Visit>
void PhaseList::Walk(Visit&& visit) {
    Prepare();
    walking_ = true;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = entries_[i].component;
        if (c == nullptr) continue;
        if (visit(c) && entries_[i].component == c) Remove(c);
    }
    walking_ = false;
}

}  // namespace engine
