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
        const uint64_t id = ++core_->nextId;
        auto& entries = core_->entries;
        // After every entry of the same or a lower order.
        const auto at = std::upper_bound(entries.begin(), entries.end(), order,
                                         [](int o, const std::shared_ptr<Entry>& e) { return o < e->order; });
        entries.insert(at, std::make_shared<Entry>(Entry{id, order, std::move(value), core_->walking > 0}));
        return Connection(core_, id);
    }

    template <typename Fn>
    void ForEach(Fn&& fn) {
        // `core` stays alive even if an entry destroys the registry's owner.
        const std::shared_ptr<Core> core = core_;
        ++core->walking;
        for (size_t i = 0; i < core->entries.size(); ++i) {
            // Held: the call may add entries and move the vector.
            const std::shared_ptr<Entry> e = core->entries[i];
            if (e->removed || e->added) continue;
            fn(e->value);
        }
        if (--core->walking == 0) core->Compact();
    }

    // The entry added last among those of the highest order, or null.
    const T* Last() const {
        for (auto it = core_->entries.rbegin(); it != core_->entries.rend(); ++it)
            if (!(*it)->removed) return &(*it)->value;
        return nullptr;
    }
    bool Empty() const { return Last() == nullptr; }
    size_t Size() const {
        return static_cast<size_t>(
            std::count_if(core_->entries.begin(), core_->entries.end(),
                          [](const std::shared_ptr<Entry>& e) { return !e->removed; }));
    }

private:
    struct Entry {
        uint64_t id;
        int order;
        T value;
        // Added during a walk: not visited by that walk.
        bool added = false;
        bool removed = false;
    };
    struct Core final : detail::RegistryCore {
        std::vector<std::shared_ptr<Entry>> entries;
        uint64_t nextId = 0;
        int walking = 0;

        void Remove(uint64_t id) override {
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i]->id != id) continue;
                if (walking > 0) {
                    entries[i]->removed = true;
                } else {
                    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return;
            }
        }
        void Compact() {
            std::erase_if(entries, [](const std::shared_ptr<Entry>& e) { return e->removed; });
            for (const std::shared_ptr<Entry>& e : entries)
                e->added = false;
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
