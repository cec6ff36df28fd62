#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// A set of scene objects kept as a dense array of handles, with insert, erase and
// membership in constant time through the objects' registry indices. Erasing moves
// the last member into the gap, so iteration order is not insertion order. A member
// destroyed without being erased reads as null in the array until it is erased; a
// member should erase itself when it goes (OnDestroy), which also frees its place.
//
// The index is paged: a set of a few members among many objects allocates only the
// pages its members' indices fall in.
template <typename T>
class DenseSet {
public:
    using iterator = typename std::vector<Ref<T>>::const_iterator;

    // False when already a member.
    bool Insert(T* object) {
        if (!object) return false;
        const ObjectId id = static_cast<const Object*>(object)->id();
        uint32_t& slot = SlotFor(id.index);
        if (slot != 0 && dense_[slot - 1].id() == id) return false;
        dense_.emplace_back(object);
        slot = static_cast<uint32_t>(dense_.size());
        return true;
    }
    // False when not a member.
    bool Erase(const T* object) { return object && Erase(static_cast<const Object*>(object)->id()); }
    bool Erase(ObjectId id) {
        uint32_t* slot = FindSlot(id.index);
        if (!slot || *slot == 0 || dense_[*slot - 1].id() != id) return false;
        const size_t at = *slot - 1;
        *slot = 0;
        if (at + 1 != dense_.size()) {
            dense_[at] = dense_.back();
            *FindSlot(dense_[at].id().index) = static_cast<uint32_t>(at + 1);
        }
        dense_.pop_back();
        return true;
    }
    bool Contains(const T* object) const {
        if (!object) return false;
        const ObjectId id = static_cast<const Object*>(object)->id();
        const uint32_t* slot = const_cast<DenseSet*>(this)->FindSlot(id.index);
        return slot && *slot != 0 && dense_[*slot - 1].id() == id;
    }

    size_t size() const { return dense_.size(); }
    bool empty() const { return dense_.empty(); }
    const Ref<T>& operator[](size_t i) const { return dense_[i]; }
    iterator begin() const { return dense_.begin(); }
    iterator end() const { return dense_.end(); }

    void Clear() {
        dense_.clear();
        pages_.clear();
    }
    void swap(DenseSet& other) noexcept {
        dense_.swap(other.dense_);
        pages_.swap(other.pages_);
    }

private:
    static constexpr size_t kPageBits = 10;
    static constexpr size_t kPageSize = size_t{1} << kPageBits;
    using Page = std::array<uint32_t, kPageSize>;  // position + 1 in dense_, 0 for none

    uint32_t* FindSlot(uint32_t index) {
        const size_t page = index >> kPageBits;
        if (page >= pages_.size() || !pages_[page]) return nullptr;
        return &(*pages_[page])[index & (kPageSize - 1)];
    }
    uint32_t& SlotFor(uint32_t index) {
        const size_t page = index >> kPageBits;
        if (page >= pages_.size()) pages_.resize(page + 1);
        if (!pages_[page]) pages_[page] = std::make_unique<Page>(Page{});
        return (*pages_[page])[index & (kPageSize - 1)];
    }

    std::vector<Ref<T>> dense_;
    std::vector<std::unique_ptr<Page>> pages_;
};

}  // namespace engine
