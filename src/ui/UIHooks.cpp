#include "ui/UIHooks.h"

namespace tessera {
namespace {

std::string& FallbackWorldName() {
    static std::string name;
    return name;
}

LocalMovement*& CurrentMovement() {
    static LocalMovement* movement = nullptr;
    return movement;
}

}  // namespace

void UIHooks::Reset() {
    getWorldName = {};
    setWorldName = {};
    getWorldValue = {};
    sendIntoGame = {};
    updatePlayer = {};
    toggleChat = {};
    moveChatBubbles = {};
    FallbackWorldName().clear();
}

std::string UIHooks::WorldName() {
    return getWorldName ? getWorldName() : FallbackWorldName();
}

void UIHooks::SetWorldName(const std::string& name) {
    if (setWorldName) {
        setWorldName(name);
    } else {
        FallbackWorldName() = name;
    }
}

int UIHooks::WorldValue() {
    return getWorldValue ? getWorldValue() : 0;
}

LocalMovement* LocalMovement::Current() {
    return CurrentMovement();
}

void LocalMovement::Install(LocalMovement* movement) {
    CurrentMovement() = movement;
}

}  // namespace tessera
