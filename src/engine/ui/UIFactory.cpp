/*
 * Builds the standard widgets out of game objects, with the larger builders resting on the smaller
 * ones. Buttons, input fields and sliders each start as a panel, which is an image showing one
 * shared rounded sprite in sliced mode. The behaviour component then goes on that same object, and
 * labels, hints or fills become children stretched over it. Each builder finishes by returning the
 * component the caller needs to adjust. Since the sprite is shared, changing it changes every
 * panel; tint the image instead.
 */
#include "engine/ui/UIFactory.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine::UIFactory {

namespace {

// Text inset inside fields and buttons.
constexpr float kInsetX = 22.0f;
constexpr float kInsetY = 10.0f;

}  // namespace

// The static's initialiser runs on the first call and paints the texture; later calls return
// another reference to the same sprite.
std::shared_ptr<Sprite> RoundedRectSprite() {
    // Never destroyed, like the glyph textures.
    static auto* sprite = new std::shared_ptr<Sprite>([] {
        const int size = 48;
        const float radius = 14.0f;
        std::vector<uint8_t> rgba(size * size * 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                // The nearest point of the inner rectangle, 14 to 34 on both axes. Along the
                // straight sides only one axis differs from it; in the corners both do, which
                // makes the curve. Pixel (3, 4) lies 14.16 from its point (14, 14), so coverage is
                // 0.34 and alpha 87, while pixel (0, 0) is 19.09 away and stays clear.
                float cx = std::clamp(px, radius, size - radius), cy = std::clamp(py, radius, size - radius);
                // Coverage of the pixel by the rounded shape, for a smooth edge.
                float coverage = std::clamp(0.5f - (std::hypot(px - cx, py - cy) - radius), 0.0f, 1.0f);
                uint8_t* p = &rgba[(y * size + x) * 4];
                // Colour stays white even where alpha is 0, so the shape lives in alpha alone and
                // blending neighbouring pixels brings in no dark fringe.
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(std::lround(coverage * 255.0f));
            }
        }
        auto texture = Texture::FromRGBA(size, size, rgba);
        texture->name = "rounded";
        // The border of 16 must stay above the radius of 14, so that the whole curve falls in the
        // corner slices and only the straight 16 pixels between them stretch.
        return Sprite::Create(texture, Rect(0, 0, size, size), {0.5f, 0.5f}, 100.0f,
                              SpriteBorder{16, 16, 16, 16});
    }());
    return *sprite;
}

Canvas* CreateScreenCanvas(const std::string& name, int sortingOrder) {
    auto* canvas = GameObject::Create(name)->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    return canvas;
}

Image* CreateImage(Transform* parent, const std::string& name, Color color, std::shared_ptr<Sprite> sprite) {
    auto* image = CreateUIObject(name, parent)->AddComponent<Image>();
    image->color = color;
    image->sprite = std::move(sprite);
    return image;
}

Image* CreatePanel(Transform* parent, const std::string& name, Color color) {
    Image* image = CreateImage(parent, name, color, RoundedRectSprite());
    // Without slicing, a 240 by 84 button would stretch the 48 pixel sprite 5 times across but
    // 1.75 times up, and its corners would turn oval.
    image->type = Image::Type::Sliced;
    return image;
}

Text* CreateText(Transform* parent, const std::string& name, const std::string& text, float fontSize,
                 Color color, TextAnchor alignment) {
    auto* t = CreateUIObject(name, parent)->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = alignment;
    return t;
}

Button* CreateButton(Transform* parent, const std::string& name, const std::string& label, Color color,
                     float fontSize) {
    Image* background = CreatePanel(parent, name, color);
    RectTransform::Of(background->gameObject())->SetSizeDelta({240, 84});
    auto* button = background->gameObject()->AddComponent<Button>();
    Text* text = CreateText(background->transform(), "Label", label, fontSize, Color::white(),
                            TextAnchor::MiddleCenter);
    text->bold = true;
    // 11 units are kept free on each side, which leaves the label 218 of the default 240.
    RectTransform::Of(text->gameObject())->Stretch(kInsetX * 0.5f, 0, kInsetX * 0.5f, 0);
    return button;
}

InputField* CreateInputField(Transform* parent, const std::string& name, const std::string& placeholder,
                             float fontSize) {
    Image* background = CreatePanel(parent, name, Color(0.96f, 0.97f, 1.0f));
    RectTransform::Of(background->gameObject())->SetSizeDelta({480, 84});
    auto* field = background->gameObject()->AddComponent<InputField>();
    Text* text = CreateText(background->transform(), "Text", "", fontSize, Color(0.10f, 0.12f, 0.16f),
                            TextAnchor::MiddleLeft);
    // At the default size the text area is 436 by 64. The placeholder below gets the same insets
    // and alignment, so the hint sits where typed text begins.
    RectTransform::Of(text->gameObject())->Stretch(kInsetX, kInsetY, kInsetX, kInsetY);
    field->textComponent = text;
    Text* hint = CreateText(background->transform(), "Placeholder", placeholder, fontSize,
                            Color(0.45f, 0.48f, 0.55f), TextAnchor::MiddleLeft);
    hint->italic = true;
    hint->enableWordWrapping = false;
    RectTransform::Of(hint->gameObject())->Stretch(kInsetX, kInsetY, kInsetX, kInsetY);
    field->placeholder = hint;
    return field;
}

ScrollRect* CreateVerticalScrollView(Transform* parent, const std::string& name, float spacing) {
    GameObject* view = CreateUIObject(name, parent);
    RectTransform::Of(view)->SetSizeDelta({600, 400});
    // A clear image makes the whole view port catch the wheel and drags.
    view->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    RectTransform* content = CreateUIRect("Content", view->transform());
    // Anchored along the view's top edge with the pivot there too, so added height extends
    // downwards and the first row stays in place. A zero size delta makes the width follow the
    // view.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    content->SetAnchoredPosition({0, 0});
    auto* column = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    column->spacing = spacing;
    column->childForceExpandHeight = false;
    // The fitter takes its height from the layout group on the same object: three rows 50 high
    // with spacing 8 and no padding give 166.
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    scroll->content = content;
    return scroll;
}

Slider* CreateSlider(Transform* parent, const std::string& name, Color track, Color fill) {
    Image* background = CreatePanel(parent, name, track);
    RectTransform::Of(background->gameObject())->SetSizeDelta({400, 32});
    auto* slider = background->gameObject()->AddComponent<Slider>();
    Image* fillImage = CreatePanel(background->transform(), "Fill", fill);
    // The fill covers the track, so it must let pointer hits through to the object that carries
    // the slider.
    fillImage->raycastTarget = false;
    RectTransform* fillRect = RectTransform::Of(fillImage->gameObject());
    fillRect->Stretch();
    slider->fillRect = fillRect;
    // Set after fillRect is assigned, and without calling listeners, so building a slider does not
    // look like a change by the player.
    slider->SetValueWithoutNotify(0.0f);
    return slider;
}

}  // namespace engine::UIFactory
