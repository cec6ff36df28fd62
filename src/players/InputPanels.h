#pragma once

#include <functional>
#include <string>

#include "engine/core/Vector2.h"

namespace tessera {

// The panels a wrench press opens, filled in by each panel's subsystem as it
// lands. An opener stays until the id Register returned is removed; a block
// without an opener does nothing. Main thread.
class InputPanels {
public:
    // Called with the pressed tile.
    using Opener = std::function<void(int tileX, int tileY)>;
    // The sign editor: the edit position (the pointer point plus one half)
    // and the sign's current text.
    using SignEditor = std::function<void(engine::Vector2 editPosition, const std::string& text)>;

    static int Register(int blockID, Opener opener);
    static int RegisterSignEditor(SignEditor editor);
    static void Remove(int registration);

    // False when no opener is registered for the block.
    static bool Open(int blockID, int tileX, int tileY);
    static bool OpenSignEditor(engine::Vector2 editPosition, const std::string& text);
};

}  // namespace tessera
