/*
 * Keeps the installed PlayerTemplates in one slot; installing another destroys the former, so a
 * reference from Current must not outlive it.
 */
#include "players/PlayerTemplates.h"

namespace tessera {
namespace {

std::unique_ptr<PlayerTemplates>& Slot() {
    static std::unique_ptr<PlayerTemplates> slot;
    return slot;
}

}  // namespace

PlayerTemplates& PlayerTemplates::Current() {
    static PlayerTemplates silent;
    return Slot() ? *Slot() : silent;
}

void PlayerTemplates::Install(std::unique_ptr<PlayerTemplates> templates) {
    Slot() = std::move(templates);
}

}  // namespace tessera
