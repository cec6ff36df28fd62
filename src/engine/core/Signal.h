#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {

// What a Connection needs of the registry it belongs to, whatever its entries.
class RegistryCore {
public:
    virtual ~RegistryCore() = default;
    virtual void Remove(uint64_t id) = 0;
};

}  // namespace detail

// One entry in a Registry or Signal. The entry ends when its Connection is
// destroyed, disconnected or assigned over, so a listener that keeps its
// connection as a member is forgotten when the listener goes. Ending a
// connection whose registry is already gone does nothing. Main thread only.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept
        : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            core_ = std::move(other.core_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (auto core = core_.lock()) core->Remove(id_);
        core_.reset();
        id_ = 0;
    }
    // False once disconnected or once its registry is gone.
    bool Connected() const { return id_ != 0 && !core_.expired(); }

private:
    template <typename T>
    friend class Registry;
    Connection(std::weak_ptr<detail::RegistryCore> core, uint64_t id) : core_(std::move(core)), id_(id) {}

    std::weak_ptr<detail::RegistryCore> core_;
    uint64_t id_ = 0;
};

// An ordered list of entries, each held by the Connection that Add returned:
// the panels a world closes when it is left, the steps of a clean-up. Entries
// run in ascending `order`, and in the order they were added within one order.
// Entries added while ForEach runs wait for the next ForEach; entries removed
// while it runs are skipped if they have not run yet.
template <typename T>
class Registry {
public:
    Registry() : core_(std::make_shared<Core>()) {}
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    [[nodiscard]] Connection Add(T value, int order = 0) {
        Core& core = *core_;
        auto entry = std::make_shared<Entry>(Entry{++core.nextId, order, std::move(value)});
        // Held back while a walk runs: inserting in place would shift the
        // entries under the walk's index.
        if (core.walking > 0) {
            core.pending.push_back(std::move(entry));
        } else {
            core.Insert(std::move(entry));
        }
        return Connection(core_, core.nextId);
    }

    template <typename Fn>
    void ForEach(Fn&& fn) {
        // `core` stays alive even if an entry destroys the registry's owner.
        const std::shared_ptr<Core> core = core_;
        ++core->walking;
        for (size_t i = 0; i < core->entries.size(); ++i) {
            // Held: the call may end the entry.
            const std::shared_ptr<Entry> e = core->entries[i];
            if (!e->removed) fn(e->value);
        }
        if (--core->walking == 0) core->Settle();
    }

    // The entry added last among those of the highest order, or null.
    const T* Last() const {
        const Entry* best = nullptr;
        for (const auto* list : {&core_->entries, &core_->pending}) {
            for (const std::shared_ptr<Entry>& e : *list) {
                if (!e->removed && (best == nullptr || e->order >= best->order)) best = e.get();
            }
        }
        return best != nullptr ? &best->value : nullptr;
    }
    bool Empty() const { return Last() == nullptr; }
    size_t Size() const {
        const auto live = [](const std::shared_ptr<Entry>& e) { return !e->removed; };
        return static_cast<size_t>(std::count_if(core_->entries.begin(), core_->entries.end(), live) +
                                   std::count_if(core_->pending.begin(), core_->pending.end(), live));
    }

private:
    struct Entry {
        uint64_t id;
        int order;
        T value;
        bool removed = false;
    };
    struct Core final : detail::RegistryCore {
        // Sorted by order, then by id.
        std::vector<std::shared_ptr<Entry>> entries;
        // Added during a walk, in id order; joined to `entries` when it ends.
        std::vector<std::shared_ptr<Entry>> pending;
        uint64_t nextId = 0;
        int walking = 0;

        void Insert(std::shared_ptr<Entry> entry) {
            // After every entry of the same or a lower order.
            const auto at =
                std::upper_bound(entries.begin(), entries.end(), entry->order,
                                 [](int o, const std::shared_ptr<Entry>& e) { return o < e->order; });
            entries.insert(at, std::move(entry));
        }
        void Remove(uint64_t id) override {
            for (auto* list : {&entries, &pending}) {
                for (size_t i = 0; i < list->size(); ++i) {
                    if ((*list)[i]->id != id) continue;
                    if (walking > 0) {
                        (*list)[i]->removed = true;
                    } else {
                        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                    }
                    return;
                }
            }
        }
        void Settle() {
            std::erase_if(entries, [](const std::shared_ptr<Entry>& e) { return e->removed; });
            for (std::shared_ptr<Entry>& e : pending)
                if (!e->removed) Insert(std::move(e));
            pending.clear();
        }
    };

    std::shared_ptr<Core> core_;
};

// A notification: listeners connect a function and keep the Connection; Emit
// calls every connected function in order (see Registry).
template <typename... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    [[nodiscard]] Connection Connect(Slot slot, int order = 0) { return slots_.Add(std::move(slot), order); }

    void Emit(Args... args) {
        slots_.ForEach([&](Slot& slot) {
            if (slot) slot(args...);
        });
    }

    size_t ListenerCount() const { return slots_.Size(); }

private:
    Registry<Slot> slots_;
};

}  // namespace engine
