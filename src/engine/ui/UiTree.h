#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Vector2.h"

namespace engine {

// The interface as scripts and tools see it: every element of the screen
// canvases with its name, its rectangle in output pixels (top-left origin, as
// in a screenshot), whether it is shown, its text and whether it is a button.
namespace UiTree {

// The whole tree as JSON: one object per root canvas, children in hierarchy order.
std::string Json();
// Writes Json() to `path`; false (and a log line) when the file cannot be written.
bool Write(const std::string& path);

// Where a click lands on the shown element called `label`: an element whose
// object name is `label`, else a button whose text (without rich-text tags)
// reads `label`. Of several, the one drawn on top wins. Nothing when no shown
// element matches.
std::optional<Vector2> Locate(std::string_view label);

}  // namespace UiTree
}  // namespace engine
