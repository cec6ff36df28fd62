#pragma once

#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Button;
class Canvas;
class GameObject;
class Image;
class InputField;
class RectTransform;
class ScrollRect;
class Slider;
class Text;
class Transform;

// Builders for the common widgets with sensible defaults, so screens built in
// code look alike. Every function returns the widget's main component; its
// object carries a RectTransform sized as given (in the canvas's units).
namespace UIFactory {

// A white rounded rectangle to nine-slice (tint it with the image colour).
std::shared_ptr<Sprite> RoundedRectSprite();

Canvas* CreateScreenCanvas(const std::string& name, int sortingOrder = 0);
Image* CreateImage(Transform* parent, const std::string& name, Color color,
                   std::shared_ptr<Sprite> sprite = nullptr);
// A rounded panel or field background.
Image* CreatePanel(Transform* parent, const std::string& name, Color color);
Text* CreateText(Transform* parent, const std::string& name, const std::string& text, float fontSize,
                 Color color = Color::white(), TextAnchor alignment = TextAnchor::UpperLeft);
// A rounded button with a centred bold label (child "Label").
Button* CreateButton(Transform* parent, const std::string& name, const std::string& label, Color color,
                     float fontSize = 36.0f);
// A one-line field: rounded background, "Text" and "Placeholder" children.
InputField* CreateInputField(Transform* parent, const std::string& name, const std::string& placeholder,
                             float fontSize = 32.0f);
// A view port (clipping) with a "Content" child that grows downwards with its
// children (a vertical layout and a fitter), scrolled vertically.
ScrollRect* CreateVerticalScrollView(Transform* parent, const std::string& name, float spacing = 8.0f);
// A track with a "Fill" child; values 0 to 1.
Slider* CreateSlider(Transform* parent, const std::string& name, Color track, Color fill);

}  // namespace UIFactory

}  // namespace engine
