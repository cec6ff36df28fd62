/*
 * Keeps entries sorted by creation order, so a component is found by binary search, and marks
 * membership with one bit in its listedPhases_. Remove empties an entry in place and Rejoin
 * refills it; during a walk, a component with no hole left waits in pending_. Prepare merges those
 * and compacts before the next walk.
 */
#include "engine/core/PhaseList.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace engine {

size_t PhaseList::Find(uint32_t order) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), order,
                               [](const Entry& e, uint32_t o) { return e.order < o; });
    return static_cast<size_t>(it - entries_.begin());
}

void PhaseList::Append(Component* c) {
    // The bit makes a repeated call harmless, here and in Remove and Rejoin.
    if (c->listedPhases_ & bit_) return;
    c->listedPhases_ |= bit_;
    entries_.push_back({c->order_, c});
}

void PhaseList::Remove(Component* c) {
    if (!(c->listedPhases_ & bit_)) return;
    c->listedPhases_ &= static_cast<uint8_t>(~bit_);
    const size_t i = Find(c->order_);
    if (i < entries_.size() && entries_[i].component == c) {
        entries_[i].component = nullptr;
        ++holes_;
        return;
    }
    // Listed but not found in entries_, so it is still waiting in pending_.
    std::erase(pending_, c);
}

void PhaseList::Rejoin(Component* c) {
    if (c->listedPhases_ & bit_) return;
    c->listedPhases_ |= bit_;
    const size_t i = Find(c->order_);
    if (i < entries_.size() && entries_[i].order == c->order_ && entries_[i].component == nullptr) {
        entries_[i].component = c;
        --holes_;
    } else if (walking_) {
        pending_.push_back(c);
    } else {
        Insert(c);
    }
}

void PhaseList::Insert(Component* c) {
    const size_t i = Find(c->order_);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(i), Entry{c->order_, c});
}

void PhaseList::Prepare() {
    if (!pending_.empty()) {
        // Merged ahead of the early return below, which would otherwise leave them waiting.
        for (Component* c : pending_)
            Insert(c);
        pending_.clear();
    }
    // Compacting is linear, so it waits for at least 64 holes making up half the list: 64 of 200
    // stay, 100 of 200 go.
    if (holes_ < 64 || holes_ * 2 < entries_.size()) return;
    std::erase_if(entries_, [](const Entry& e) { return e.component == nullptr; });
    holes_ = 0;
}

// Clears the membership bits too; otherwise a later Append or Rejoin would take the component as
// listed and do nothing.
void PhaseList::Clear() {
    for (const Entry& e : entries_) {
        if (e.component) e.component->listedPhases_ &= static_cast<uint8_t>(~bit_);
    }
    for (Component* c : pending_)
        c->listedPhases_ &= static_cast<uint8_t>(~bit_);
    entries_.clear();
    pending_.clear();
    holes_ = 0;
}

}  // namespace engine
