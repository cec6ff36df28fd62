#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// A generational id: index into the object registry plus the generation the
// slot had when the object was registered. A stale id resolves to null.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr bool IsNull() const { return generation == 0; }
};

// Base of everything that lives in a scene: game objects and components.
// Only the main thread creates, reads or destroys objects.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    uint64_t GetInstanceID() const { return (uint64_t{id_.generation} << 32) | id_.index; }
    // True from the moment Destroy was called on this object (or an owner) until it is gone.
    bool IsPendingDestroy() const { return pendingDestroy_; }

    // The live object with this id, or null once it has been destroyed.
    static Object* Resolve(ObjectId id);
    static size_t LiveCount();

protected:
    friend class Scene;
    friend class Transform;
    bool pendingDestroy_ = false;
    bool dead_ = false;  // callbacks are done; memory goes at the end of the destroy flush

private:
    ObjectId id_;
};

}  // namespace engine
