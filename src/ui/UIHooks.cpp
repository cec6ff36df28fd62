/*
 * Keeps the installed hooks and the list of joined movement controllers in function-local statics
 * that are built on first use and reached through the static accessors.
 */
#include "ui/UIHooks.h"

#include <utility>

namespace tessera {
namespace {

std::unique_ptr<UIHooks>& Slot() {
    static std::unique_ptr<UIHooks> hooks = std::make_unique<UIHooks>();
    return hooks;
}

engine::Registry<LocalMovement*>& Movements() {
    static engine::Registry<LocalMovement*> movements;
    return movements;
}

}  // namespace

UIHooks& UIHooks::Current() {
    return *Slot();
}

std::unique_ptr<UIHooks> UIHooks::Install(std::unique_ptr<UIHooks> hooks) {
    // A null argument becomes a fresh default object, so the slot stays filled and Current can
    // dereference it unchecked.
    return std::exchange(Slot(), hooks ? std::move(hooks) : std::make_unique<UIHooks>());
}

LocalMovement* LocalMovement::Current() {
    LocalMovement* const* last = Movements().Last();
    return last != nullptr ? *last : nullptr;
}

engine::Connection LocalMovement::Join(LocalMovement& movement) {
    return Movements().Add(&movement);
}

}  // namespace tessera
