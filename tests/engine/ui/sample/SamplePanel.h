#pragma once

#include <memory>

#include "engine/render/Sprite.h"

namespace engine {
class Button;
class Canvas;
class InputField;
class Text;
}  // namespace engine

namespace tessera::test {

// A panel showing the interface toolkit at work: a title, a wrapped rich text
// with an inline coin, a name field and a button that reports what was typed,
// plus an in-world name tag on a world canvas.
struct SamplePanel {
    engine::Canvas* canvas = nullptr;
    engine::Text* title = nullptr;
    engine::Text* body = nullptr;
    engine::InputField* field = nullptr;
    engine::Button* button = nullptr;
    engine::Text* status = nullptr;
    engine::Canvas* worldCanvas = nullptr;
    engine::Text* nameTag = nullptr;
    int purchases = 0;
};

// Builds the panel (and a main camera for the world canvas) in the current scene.
// The coin becomes sprite 0 of the "default" set unless one is registered.
SamplePanel& BuildSamplePanel();

// A gold coin drawn in code.
std::shared_ptr<engine::Sprite> CoinSprite();

}  // namespace tessera::test
