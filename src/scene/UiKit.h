#pragma once

#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"

namespace tessera::scene {

// The menu's one look: colours, frames and the few element kinds every
// screen is made of. Sizes are in units of the 1920 x 1080 reference canvas.
namespace Style {
inline const engine::Color kBackdropTop = engine::Color::FromBytes(0x1D, 0x2B, 0x53);
inline const engine::Color kBackdropBottom = engine::Color::FromBytes(0x3E, 0x7C, 0xB1);
inline const engine::Color kPanel = engine::Color::FromBytes(0x1B, 0x22, 0x36);
inline const engine::Color kPanelInner = engine::Color::FromBytes(0x26, 0x30, 0x4A);
inline const engine::Color kField = engine::Color::FromBytes(0xF4, 0xF6, 0xFB);
inline const engine::Color kFieldText = engine::Color::FromBytes(0x1A, 0x1E, 0x2A);
inline const engine::Color kPlaceholder = engine::Color::FromBytes(0x80, 0x88, 0x99);
inline const engine::Color kText = engine::Color::FromBytes(0xEE, 0xF1, 0xF8);
inline const engine::Color kMuted = engine::Color::FromBytes(0xA9, 0xB3, 0xC8);
inline const engine::Color kAccent = engine::Color::FromBytes(0xFF, 0xC8, 0x3C);
inline const engine::Color kButton = engine::Color::FromBytes(0x39, 0xA0, 0x5A);
inline const engine::Color kButtonCancel = engine::Color::FromBytes(0xD0, 0x4B, 0x45);
inline const engine::Color kButtonPlain = engine::Color::FromBytes(0x3B, 0x6E, 0xD8);
constexpr float kTitleSize = 44.0f;
constexpr float kBodySize = 30.0f;
constexpr float kSmallSize = 24.0f;
}  // namespace Style

// The button looks: 0 ordinary (green), 1 cancel (red), 2 plain (blue).
std::shared_ptr<engine::Sprite> ButtonLook(int look);
// A rounded, nine-sliced rectangle; white ones are tinted by their image.
std::shared_ptr<engine::Sprite> RoundedSprite();
std::shared_ptr<engine::Sprite> RoundedSprite(engine::Color color);
// A top-to-bottom gradient.
std::shared_ptr<engine::Sprite> GradientSprite(engine::Color top, engine::Color bottom);

// A rectangle under `parent` with centre anchors at `anchor`, placed at `pos`.
engine::RectTransform* Place(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                             engine::Vector2 size, engine::Vector2 anchor = {0.5f, 0.5f});
// A full-size child of `parent`.
engine::RectTransform* Fill(const std::string& name, engine::Transform* parent, float inset = 0.0f);
// A screen covering `parent` whose content is laid out in at least `needs` units: at an interface
// scale the window cannot hold, the whole screen shrinks to fit instead of running off the window.
engine::RectTransform* FitScreen(const std::string& name, engine::Transform* parent, engine::Vector2 needs);

engine::Image* AddPanel(engine::GameObject* go, engine::Color tint = Style::kPanel);
engine::Text* AddLabel(engine::GameObject* go, const std::string& text, float size, engine::Color color,
                       engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter, bool bold = false);
// A panel with a title line at its top.
engine::RectTransform* TitledPanel(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                                   engine::Vector2 size, const std::string& title);

// A button with a centred label in one of the looks (0 ordinary, 1 cancel,
// 2 plain blue). The label is the button's first Text.
engine::Button* MakeButton(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                           engine::Vector2 size, const std::string& label, int look = 0,
                           float fontSize = Style::kBodySize, engine::Vector2 anchor = {0.5f, 0.5f});
// The rectangle of a component's object.
inline engine::RectTransform* RectOf(const engine::Component* c) {
    return engine::RectTransform::Of(c->gameObject());
}

// A one-line field with a placeholder.
engine::InputField* MakeField(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                              engine::Vector2 size, const std::string& placeholder, bool password = false,
                              engine::Vector2 anchor = {0.5f, 0.5f});
// Anchors at the middle of the parent's top edge.
inline constexpr engine::Vector2 kTop{0.5f, 1.0f};

}  // namespace tessera::scene
