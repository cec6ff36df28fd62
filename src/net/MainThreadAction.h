/*
 * Stores a callable of any suitable type behind one fixed-size, move-only object. The constructor
 * picks inline or heap storage and records the choice in a pointer to a static table of functions,
 * which later calls, moves and destruction go through. That pointer is also the only mark of
 * emptiness, so it must be set exactly while the storage holds something.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tessera {

// A move-only `void()` callable for the main-thread queue. Callables up to
// kInlineSize bytes (a message body's vector plus a little) live inside the
// action, so queueing a message costs no allocation beyond its body.
class MainThreadAction {
public:
    static constexpr size_t kInlineSize = 48;

    MainThreadAction() = default;
    MainThreadAction(std::nullptr_t) {}

    // Excluding MainThreadAction itself keeps a move from wrapping one action inside another.
    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, MainThreadAction> &&
             std::is_invocable_r_v<void, std::decay_t<F>&>) MainThreadAction(F&& f) {
        using Fn = std::decay_t<F>;
        // An empty std::function or a null function pointer becomes an empty action, so the bool
        // test tells the truth about it.
        if constexpr (std::is_same_v<Fn, std::function<void()>>) {
            if (!f) return;
        } else if constexpr (std::is_pointer_v<Fn>) {
            if (f == nullptr) return;
        }
        // The nothrow condition lets the move operations be noexcept. A 40-byte lambda that meets
        // it stays inline; a 56-byte one goes to the heap, with just its pointer in the storage.
        if constexpr (sizeof(Fn) <= kInlineSize && alignof(Fn) <= alignof(std::max_align_t) &&
                      std::is_nothrow_move_constructible_v<Fn>) {
            ::new (static_cast<void*>(storage_)) Fn(std::forward<F>(f));
            ops_ = &InlineOps<Fn>::ops;
        } else {
            ::new (static_cast<void*>(storage_)) Fn*(new Fn(std::forward<F>(f)));
            ops_ = &HeapOps<Fn>::ops;
        }
    }

    MainThreadAction(MainThreadAction&& other) noexcept { MoveFrom(other); }
    MainThreadAction& operator=(MainThreadAction&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    MainThreadAction(const MainThreadAction&) = delete;
    MainThreadAction& operator=(const MainThreadAction&) = delete;
    ~MainThreadAction() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    // The action must not be empty: ops_ is dereferenced unchecked. The callable stays stored
    // after the call.
    void operator()() { ops_->call(storage_); }

private:
    // A move ends with nothing left to destroy at the source.
    struct Ops {
        void (*call)(void*);
        void (*move)(void* to, void* from);
        void (*destroy)(void*);
    };
    template <typename Fn>
    struct InlineOps {
        static void Call(void* p) { (*static_cast<Fn*>(p))(); }
        static void Move(void* to, void* from) {
            ::new (to) Fn(std::move(*static_cast<Fn*>(from)));
            static_cast<Fn*>(from)->~Fn();
        }
        static void Destroy(void* p) { static_cast<Fn*>(p)->~Fn(); }
        static constexpr Ops ops{&Call, &Move, &Destroy};
    };
    template <typename Fn>
    struct HeapOps {
        static void Call(void* p) { (**static_cast<Fn**>(p))(); }
        // Copying the pointer hands over ownership, because MoveFrom then clears the source's ops_
        // and its destructor deletes nothing.
        static void Move(void* to, void* from) { ::new (to) Fn*(*static_cast<Fn**>(from)); }
        static void Destroy(void* p) { delete *static_cast<Fn**>(p); }
        static constexpr Ops ops{&Call, &Move, &Destroy};
    };

    // This action must hold nothing on entry, or its old callable would leak; assignment calls
    // Reset first.
    void MoveFrom(MainThreadAction& other) {
        if (other.ops_ == nullptr) return;
        other.ops_->move(storage_, other.storage_);
        ops_ = std::exchange(other.ops_, nullptr);
    }
    void Reset() {
        if (ops_ != nullptr) ops_->destroy(storage_);
        ops_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char storage_[kInlineSize];
    const Ops* ops_ = nullptr;
};

}  // namespace tessera
