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

std::function<bool(int id, const std::string& bio, int role, int level)> UIHooks::updatePlayer;

bool UIHooks::UpdatePlayer(int id, const std::string& bio, int role, int level) {
    return updatePlayer && updatePlayer(id, bio, role, level);
}

UIHooks& UIHooks::Current() {
    return *Slot();
}

std::unique_ptr<UIHooks> UIHooks::Install(std::unique_ptr<UIHooks> hooks) {
    return std::exchange(Slot(), hooks ? std::move(hooks) : std::make_unique<UIHooks>());
}

LocalMovement* LocalMovement::Current() {
    LocalMovement* const* last = Movements().Last();
    return last != nullptr ? *last : nullptr;
}

engine::Connection LocalMovement::Join(LocalMovement& movement) {
    return Movements().Add(&movement);
}

void LocalMovement::Install(LocalMovement* movement) {
    static engine::Connection installed;
    installed = movement != nullptr ? Join(*movement) : engine::Connection();
}

}  // namespace tessera
