#pragma once

#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// A handle to an object or component that reads as null once the target is
// destroyed. Hold one across frames instead of a raw pointer; re-read it after
// every co_await, since anything may have been destroyed while a routine waited.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(T* target) : id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}  // NOLINT

    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : id_(other.id()) {}  // NOLINT

    T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Lets a Ref stand where a pointer is expected; comparisons go through the pointer.
    operator T*() const { return Get(); }  // NOLINT

    ObjectId id() const { return id_; }
    void Reset() { id_ = {}; }

private:
    ObjectId id_;
};

}  // namespace engine
