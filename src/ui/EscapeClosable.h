#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace tessera {

class UIController;

// Marks a menu or panel that the Escape key closes when it is the topmost one
// open. It joins when it first becomes active and leaves when it is destroyed.
class EscapeClosable : public engine::Component {
public:
    // How the menu closes; when empty, the menu's own "Close", "Cancel" or
    // "Back" button is pressed, so whatever that button does (a request to
    // the server, a clean-up) happens as it would by the pointer, and a menu
    // without one is hidden.
    std::function<void()> close;

    void Awake() override;
    void Close();

    static engine::Registry<EscapeClosable*>& All();

private:
    engine::Connection joined_;
};

// Closes the open chat input (dropping what was typed), else the open dialog,
// else the open menu drawn topmost among the menus over the dark screen and
// those marked EscapeClosable. A dialog closes through its cancel-look button
// when it has one, else without running any action. False when nothing was
// open.
bool CloseTopmost(UIController& ui);

}  // namespace tessera
