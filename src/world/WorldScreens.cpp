/*
 * Holds the process-wide screens object, built on first use and never null.
 */
#include "world/WorldScreens.h"

namespace tessera {
namespace {

std::unique_ptr<WorldScreens>& Slot() {
    static std::unique_ptr<WorldScreens> screens = std::make_unique<WorldScreens>();
    return screens;
}

}  // namespace

WorldScreens& WorldScreens::Current() {
    return *Slot();
}

// Destroys the previous object, so references from Current end here.
void WorldScreens::Install(std::unique_ptr<WorldScreens> screens) {
    Slot() = screens ? std::move(screens) : std::make_unique<WorldScreens>();
}

}  // namespace tessera
