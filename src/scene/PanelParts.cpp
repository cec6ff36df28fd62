/*
 * Supplies the common building blocks of the block panels: a view area, an item box and a text
 * line. Each comes without content, and the caller keeps the returned object, or the icon
 * reference, to fill it later.
 */
#include "scene/PanelParts.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "scene/UiKit.h"

namespace tessera::scene {

engine::GameObject* MakePanelView(const std::string& name, engine::Transform* panel) {
    engine::RectTransform* rt = Fill(name, panel);
    // Below the title line of TitledPanel.
    rt->Stretch(0, 0, 0, 96);
    return rt->gameObject();
}

engine::Button* MakeItemBox(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                            float size, engine::Ref<engine::Image>& icon) {
    engine::RectTransform* rt = Place(name, parent, pos, {size, size});
    engine::Image* frame = AddPanel(rt->gameObject(), Style::kPanelInner);
    frame->sprite = RoundedSprite();
    frame->type = engine::Image::Type::Sliced;
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    // The margin is 14 percent of the box on each side, so a box of 100 leaves 72 for the icon.
    engine::RectTransform* iconRect = Fill("Icon", rt->transform(), size * 0.14f);
    auto* image = iconRect->gameObject()->AddComponent<engine::Image>();
    image->preserveAspect = true;
    image->raycastTarget = false;
    image->color = engine::Color(1, 1, 1, 0);
    // Handed out through the parameter because the return value is already taken by the button.
    icon = image;
    return button;
}

engine::Text* MakePanelLine(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                            engine::Vector2 size, float fontSize, engine::Color color, bool bold) {
    engine::RectTransform* rt = Place(name, parent, pos, size);
    engine::Text* text =
        AddLabel(rt->gameObject(), "", fontSize, color, engine::TextAnchor::MiddleLeft, bold);
    // Lets clicks through to whatever lies behind the line.
    text->raycastTarget = false;
    return text;
}

}  // namespace tessera::scene
