#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The parts the block panels are made of, in the look of the inventory and
// crafting panels. Sizes are in units of the 1920 x 1080 reference canvas.
namespace tessera::scene {

// The place where the block panels open: left of the inventory panel, so an
// item can be picked from it while the panel is shown.
inline constexpr engine::Vector2 kBlockPanelPos{-330, 90};

// A view of a block panel: a full-size child below the title, shown one at a
// time by its controller.
engine::GameObject* MakePanelView(const std::string& name, engine::Transform* panel);

// An item box: a rounded frame that is a button, with the icon inside it
// (no picture and transparent until an item is shown). Returns the button.
engine::Button* MakeItemBox(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                            float size, engine::Ref<engine::Image>& icon);

// A line of text of the panel body.
engine::Text* MakePanelLine(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                            engine::Vector2 size, float fontSize, engine::Color color, bool bold = false);

}  // namespace tessera::scene
