#pragma once

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

// The managers' singleton rule: the first instance claims `instance` in its
// Awake; a second one logs and destroys itself.
template <typename T>
bool ClaimInstance(T*& instance, T* self) {
    if (instance != nullptr && instance != self) {
        Log::Info("Instance already exists, destroying object!");
        Destroy(self);
        return false;
    }
    instance = self;
    return true;
}

template <typename T>
void ReleaseInstance(T*& instance, const T* self) {
    if (instance == self) instance = nullptr;
}

}  // namespace engine
