/*
 * Supplies the building blocks the screens are made from: sprites painted in code, rectangles
 * placed or stretched under a parent, and the panels, labels, buttons and input fields put
 * together from them. Place and Fill create the rectangles, AddPanel and AddLabel add the visible
 * components, and TitledPanel, MakeButton and MakeField combine these. The white rounded sprite
 * and the three button sprites are built once, on first use, and then shared, so changing one of
 * them would change each widget that shows it.
 */
#include "scene/UiKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/ScaleToFit.h"

namespace tessera::scene {

namespace {

// Clamping comes first because lit colours can pass 1, and a value above 255 would not fit the
// byte: 1.12 gives 255, 0.5 gives 128.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// Paints a new texture on each call, so keep the result instead of calling it repeatedly;
// ButtonLook and the overload without arguments do so.
std::shared_ptr<engine::Sprite> RoundedSprite(engine::Color color) {
    {
        const int size = 32;
        const float radius = 9.0f;
        std::vector<uint8_t> rgba(size * size * 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Measures from the pixel's centre, which keeps the shape symmetrical.
                const float px = x + 0.5f, py = y + 0.5f;
                // The nearest point of the inner square from 9 to 23. Along a straight edge just
                // one coordinate differs from the pixel's; in a corner both do, which makes the
                // corner round.
                const float cx = std::clamp(px, radius, size - radius),
                            cy = std::clamp(py, radius, size - radius);
                // Signed distance to the outline, negative inside. With an opaque colour, alpha
                // falls from 1 to 0 between half a pixel inside and half a pixel outside, which
                // smooths the curve. Pixel (2, 2) is 9.19 from the corner's centre, so d is 0.19
                // and its alpha 0.31; pixel (0, 0) has d of about 3 and is clear.
                const float d = std::hypot(px - cx, py - cy) - radius;
                uint8_t* p = &rgba[static_cast<size_t>(y * size + x) * 4];
                // A soft top light keeps flat shapes from looking pasted on.
                const float light = 1.0f + 0.12f * (1.0f - 2.0f * py / size);
                // The light runs from about 1.12 in row 0 to 0.88 in row 31. Byte cuts off what
                // exceeds 1, so a white sprite shows the shading in its lower half alone.
                p[0] = Byte(color.r * light);
                p[1] = Byte(color.g * light);
                p[2] = Byte(color.b * light);
                p[3] = Byte((0.5f - d) * color.a);
            }
        }
        auto texture = engine::Texture::FromRGBA(size, size, rgba);
        // The border of 10 is wider than the radius of 9, so a sliced image keeps its corners
        // whole and stretches just the straight parts.
        return engine::Sprite::Create(texture, engine::Rect(0, 0, size, size), {0.5f, 0.5f}, 100.0f,
                                      engine::SpriteBorder{10, 10, 10, 10});
    }
}

// White, so that an image's own colour can tint it; one texture then serves panels of any colour.
std::shared_ptr<engine::Sprite> RoundedSprite() {
    static std::shared_ptr<engine::Sprite> sprite = RoundedSprite(engine::Color::white());
    return sprite;
}

// One pixel wide, since the colour changes from top to bottom only; the image that shows it
// stretches it sideways.
std::shared_ptr<engine::Sprite> GradientSprite(engine::Color top, engine::Color bottom) {
    const int h = 64;
    std::vector<uint8_t> rgba(static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        // Dividing by h - 1 makes the last row exactly the bottom colour: row 63 gives 63 / 63 =
        // 1.
        const float t = static_cast<float>(y) / (h - 1);
        uint8_t* p = &rgba[static_cast<size_t>(y) * 4];
        p[0] = Byte(top.r + (bottom.r - top.r) * t);
        p[1] = Byte(top.g + (bottom.g - top.g) * t);
        p[2] = Byte(top.b + (bottom.b - top.b) * t);
        // Always opaque; the alpha of the two colours is not used.
        p[3] = 255;
    }
    auto texture = engine::Texture::FromRGBA(1, h, rgba);
    return engine::Sprite::Create(texture, {0.5f, 0.5f}, 100.0f);
}

// The colours are painted into the sprites. Look 0 is the normal button, 1 cancel and 2 plain;
// other numbers are clamped, so -1 gives 0 and 7 gives 2.
std::shared_ptr<engine::Sprite> ButtonLook(int look) {
    static std::shared_ptr<engine::Sprite> looks[3] = {RoundedSprite(Style::kButton),
                                                       RoundedSprite(Style::kButtonCancel),
                                                       RoundedSprite(Style::kButtonPlain)};
    return looks[std::clamp(look, 0, 2)];
}

// Both anchors are the same point, so the size is fixed and pos counts from that point: with a top
// anchor, y = -44 lies 44 below the parent's top edge. The pivot is left as created; a caller that
// needs another sets it afterwards, as the shop's coin count does.
engine::RectTransform* Place(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                             engine::Vector2 size, engine::Vector2 anchor) {
    engine::RectTransform* rt = engine::CreateUIRect(name, parent);
    rt->SetAnchors(anchor, anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

// Follows the parent when it is resized, keeping the same inset on all four sides.
engine::RectTransform* Fill(const std::string& name, engine::Transform* parent, float inset) {
    engine::RectTransform* rt = engine::CreateUIRect(name, parent);
    rt->Stretch(inset, inset, inset, inset);
    return rt;
}

// The needed size goes to the ScaleToFit component alone; the rectangle itself still fills its
// parent.
engine::RectTransform* FitScreen(const std::string& name, engine::Transform* parent, engine::Vector2 needs) {
    engine::RectTransform* rt = Fill(name, parent);
    rt->gameObject()->AddComponent<engine::ScaleToFit>()->referenceSize = needs;
    return rt;
}

// Leaves raycastTarget as it is, so a caller adding a purely decorative panel turns it off on the
// returned image.
engine::Image* AddPanel(engine::GameObject* go, engine::Color tint) {
    auto* image = go->AddComponent<engine::Image>();
    image->sprite = RoundedSprite();
    image->type = engine::Image::Type::Sliced;
    image->color = tint;
    return image;
}

engine::Text* AddLabel(engine::GameObject* go, const std::string& text, float size, engine::Color color,
                       engine::TextAnchor alignment, bool bold) {
    auto* label = go->AddComponent<engine::Text>();
    label->SetText(text);
    label->fontSize = size;
    label->color = color;
    label->alignment = alignment;
    label->bold = bold;
    // Text would otherwise catch the pointer in front of the button or slot it labels.
    label->raycastTarget = false;
    return label;
}

// Returns the whole panel and not an area below the heading, so callers must keep their content
// clear of roughly the top 85 units, where the title and the rule sit.
engine::RectTransform* TitledPanel(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                                   engine::Vector2 size, const std::string& title) {
    engine::RectTransform* panel = Place(name, parent, pos, size);
    AddPanel(panel->gameObject());
    engine::RectTransform* heading =
        Place("Title", panel->transform(), {0, -44}, {size.x - 60, 64}, {0.5f, 1.0f});
    engine::Text* text = AddLabel(heading->gameObject(), title, Style::kTitleSize, Style::kText,
                                  engine::TextAnchor::MiddleCenter, true);
    text->outlineWidth = 0.08f;
    engine::RectTransform* rule = Place("Rule", panel->transform(), {0, -84}, {size.x - 80, 3}, {0.5f, 1.0f});
    auto* line = rule->gameObject()->AddComponent<engine::Image>();
    line->color = engine::Color(Style::kAccent.r, Style::kAccent.g, Style::kAccent.b, 0.6f);
    line->raycastTarget = false;
    return panel;
}

// Returns the button without a listener. Its text is on a child, so callers reach it through the
// children, as the pack card does for its price.
engine::Button* MakeButton(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                           engine::Vector2 size, const std::string& label, int look, float fontSize,
                           engine::Vector2 anchor) {
    engine::RectTransform* rt = Place(name, parent, pos, size, anchor);
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->type = engine::Image::Type::Sliced;
    // The sprite already carries the colour, which is why AddPanel with its tint is not used here.
    image->sprite = ButtonLook(look);
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    engine::RectTransform* text = Fill("Label", rt->transform(), 6);
    engine::Text* t = AddLabel(text->gameObject(), label, fontSize, engine::Color::white(),
                               engine::TextAnchor::MiddleCenter, true);
    t->outlineWidth = 0.1f;
    t->outlineColor = engine::Color(0, 0, 0, 0.45f);
    return button;
}

engine::InputField* MakeField(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                              engine::Vector2 size, const std::string& placeholder, bool password,
                              engine::Vector2 anchor) {
    engine::RectTransform* rt = Place(name, parent, pos, size, anchor);
    AddPanel(rt->gameObject(), Style::kField);
    auto* field = rt->gameObject()->AddComponent<engine::InputField>();
    if (password) field->contentType = engine::InputField::ContentType::Password;
    engine::RectTransform* textRt = Fill("Text", rt->transform());
    // Replaces the zero inset from Fill with 22 at the sides and 8 above and below. The
    // placeholder uses the same numbers, so typed text starts where the hint stood.
    textRt->Stretch(22, 8, 22, 8);
    engine::Text* text = AddLabel(textRt->gameObject(), "", Style::kBodySize, Style::kFieldText,
                                  engine::TextAnchor::MiddleLeft);
    text->enableWordWrapping = false;
    // Typed tags must show as plain characters and not change how the text looks.
    text->richText = false;
    field->textComponent = text;
    engine::RectTransform* hintRt = Fill("Placeholder", rt->transform());
    hintRt->Stretch(22, 8, 22, 8);
    engine::Text* hint = AddLabel(hintRt->gameObject(), placeholder, Style::kBodySize, Style::kPlaceholder,
                                  engine::TextAnchor::MiddleLeft);
    hint->italic = true;
    field->placeholder = hint;
    return field;
}

}  // namespace tessera::scene
