/*
 * Builds a small demo interface in the current scene and wires it so that buying updates a status
 * line. The panel's elements are stacked in a column whose height follows its content, with the
 * field and the button sharing a row inside it. Both the button and the field's submit event lead
 * to Report, which reads the field, counts the purchase and rewrites the status text. The pointers
 * to the parts live in one static SamplePanel that the listeners use and the caller gets by
 * reference.
 */
#include "SamplePanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteSet.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"

namespace tessera::test {

using engine::Color;
using engine::RectTransform;
using engine::Vector2;
namespace UIFactory = engine::UIFactory;

namespace {

// Clamping comes before the cast, since 1.2 x 255 = 306 would otherwise wrap to 50 in a byte.
// In-range values are rounded: 0.5 gives 128.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Coverage of a pixel centre by a shape given as a signed distance (negative inside).
float Coverage(float distance) {
    // Fades over one pixel across the edge: 1 from half a pixel inside, 0.5 on the edge itself, 0
    // from half a pixel outside.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

void Report(SamplePanel& panel) {
    std::string name = panel.field->text().empty() ? std::string("nobody") : panel.field->text();
    // Counted before the text is built, so the first purchase shows (1).
    ++panel.purchases;
    panel.status->SetText("<color=#7CFC00>Bought</color> for <b>" + name + "</b>: 250 <sprite=0> (" +
                          std::to_string(panel.purchases) + ")");
}

}  // namespace

std::shared_ptr<engine::Sprite> CoinSprite() {
    // Drawn once on the first call and then shared, so later calls return the same sprite.
    static std::shared_ptr<engine::Sprite> sprite = [] {
        const int size = 64;
        std::vector<uint8_t> rgba(size * size * 4);
        const float c = size * 0.5f;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Measured from the pixel's centre, hence the + 0.5, to the middle of the image at
                // 32.
                float dx = x + 0.5f - c, dy = y + 0.5f - c;
                float r = std::hypot(dx, dy);
                // The coin has a radius of 30 in a 64 px image, so its soft edge ends at 30.5 and
                // is not cut off by the border. Alpha alone carries the shape; a corner pixel,
                // about 44.5 away, gets 0.
                float outer = Coverage(r - 30.0f);
                // Everything beyond 24 is rim, a band about 6 px wide in a darker gold. This inner
                // border is a hard step, unlike the outer edge.
                float rim = r > 24.0f ? 1.0f : 0.0f;
                // Lit from the top-left.
                float light = std::clamp(0.85f - (dx + dy) / 90.0f, 0.55f, 1.0f);
                Color gold = rim > 0 ? Color(0.80f, 0.55f, 0.05f) : Color(1.0f, 0.80f, 0.15f);
                uint8_t* p = &rgba[(y * size + x) * 4];
                p[0] = Byte(gold.r * light);
                p[1] = Byte(gold.g * light);
                p[2] = Byte(gold.b * light);
                p[3] = Byte(outer);
            }
        }
        auto tex = engine::Texture::FromRGBA(size, size, rgba);
        return engine::Sprite::Create(tex, {0.5f, 0.5f}, 100.0f);
    }();
    return sprite;
}

SamplePanel& BuildSamplePanel() {
    // Static because the listeners below use it without capturing it and may run long after this
    // function has returned. A further call resets the count and replaces the pointers, so
    // listeners of an earlier panel would then act on the new one.
    static SamplePanel panel;
    panel = SamplePanel{};
    // A sprite 0 that is already there is kept; otherwise the coin is registered before the texts
    // that show it are created.
    if (!engine::SpriteSet::Get("default", 0)) engine::SpriteSet::Register("default", {CoinSprite()});

    auto* camGo = engine::GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    auto* camera = camGo->AddComponent<engine::Camera>();
    camera->orthographicSize = 5.0f;
    camera->backgroundColor = Color(0.33f, 0.52f, 0.72f);

    panel.canvas = UIFactory::CreateScreenCanvas("Canvas");
    engine::GameObject* canvasGo = panel.canvas->gameObject();

    engine::Image* background =
        UIFactory::CreatePanel(canvasGo->transform(), "Panel", Color(0.12f, 0.14f, 0.20f, 0.96f));
    RectTransform* root = RectTransform::Of(background->gameObject());
    root->SetSizeDelta({960, 600});
    root->SetAnchoredPosition({0, 60});
    // The column places the children in the order they are created below: title, body, row,
    // status. The fitter then sets the panel's height from their preferred heights, so the 600
    // above is only a starting value, while the width of 960 is what the body wraps within.
    auto* column = root->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->padding = {48, 48, 40, 40};
    column->spacing = 28;
    column->childForceExpandHeight = false;
    root->gameObject()->AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;

    panel.title = UIFactory::CreateText(root->transform(), "Title", "Sample Panel", 56, Color::white(),
                                        engine::TextAnchor::UpperCenter);
    panel.title->bold = true;
    panel.body = UIFactory::CreateText(root->transform(), "Body",
                                       "Buy the <color=yellow>Golden Pickaxe</color> for <b>250</b> "
                                       "<sprite=0> and break blocks <i>twice</i> as "
                                       "fast. <size=120%><color=#FF8C00>Offer ends soon!</color></size> Long "
                                       "lines wrap at spaces and stay inside "
                                       "the panel.",
                                       32, Color(0.88f, 0.90f, 0.95f));

    auto* row = engine::CreateUIObject("Row", root->transform());
    auto* rowGroup = row->AddComponent<engine::HorizontalLayoutGroup>();
    rowGroup->spacing = 24;
    rowGroup->childForceExpandWidth = false;
    // Fixes the row at 84 units: that is its preferred height, and a flexible height of 0 keeps it
    // from taking any spare space.
    auto* rowSize = row->AddComponent<engine::LayoutElement>();
    rowSize->preferredHeightValue = 84;
    rowSize->flexibleHeightValue = 0;

    panel.field = UIFactory::CreateInputField(row->transform(), "NameField", "Type your name...");
    panel.field->characterLimit = 20;
    // The field is the flexible child and takes the width left over by the button's preferred 240
    // and the gap of 24. This relies on the row not forcing its children to expand.
    panel.field->gameObject()->AddComponent<engine::LayoutElement>()->flexibleWidthValue = 1;
    panel.button = UIFactory::CreateButton(row->transform(), "BuyButton", "Buy", Color(0.16f, 0.52f, 0.96f));
    panel.button->gameObject()->AddComponent<engine::LayoutElement>()->preferredWidthValue = 240;

    panel.status =
        UIFactory::CreateText(root->transform(), "Status", "Type a name, then press <b>Buy</b> or Return.",
                              28, Color(0.62f, 0.66f, 0.74f));

    panel.button->onClick.AddListener([] { Report(panel); });
    // The submitted string is ignored because Report reads the field itself, so Return and the
    // button give the same result.
    panel.field->onSubmit.AddListener([](const std::string&) { Report(panel); });

    // An in-world name tag: 3 x 0.6 world units at scale 0.02, a 150 x 30 text of size 18.
    auto* worldGo = engine::GameObject::Create("WorldLabels");
    panel.worldCanvas = worldGo->AddComponent<engine::Canvas>(engine::RenderMode::WorldSpace);
    // World canvases are sorted among sprites by this order, so a high value keeps the tag in
    // front of sprites with lower ones.
    panel.worldCanvas->sortingOrder = 999;
    auto* worldRt = RectTransform::Of(worldGo);
    worldRt->SetSizeDelta({150, 30});
    worldGo->transform()->SetLocalScale({0.02f, 0.02f, 1});
    // The camera shows y from -5 to 5, so a tag 0.6 high at -3.6 is fully in view near the bottom.
    worldGo->transform()->SetPosition({0, -3.6f, 0});
    panel.nameTag = UIFactory::CreateText(worldGo->transform(), "Text", "+3 Dirt", 18, Color::white(),
                                          engine::TextAnchor::MiddleCenter);
    // Gives the text the same size as its canvas, so that centring it in its own rectangle also
    // centres it on the tag.
    RectTransform::Of(panel.nameTag->gameObject())->SetSizeDelta({150, 30});
    panel.nameTag->bold = true;
    panel.nameTag->outlineWidth = 0.2f;
    panel.nameTag->outlineColor = Color::black();
    return panel;
}

}  // namespace tessera::test
