/*
 * Supplies the look of the game's dialogs: a function that builds a dialog, another that builds
 * one of its buttons, and a dark sheet behind them. BuildDialogTemplates only stores the two
 * functions in the UIController, so no dialog exists until one of them is called. Each built
 * object carries a view component with references to its parts, so a caller can fill in texts
 * without searching the hierarchy.
 */
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIFactory.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/TemplateViews.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

engine::GameObject* BuildDialog(engine::Transform* parent) {
    engine::RectTransform* panel = TitledPanel("Dialog", parent, {0, 0}, {940, 520}, "");
    auto* view = panel->gameObject()->AddComponent<DialogView>();
    // Relies on TitledPanel making the title its first child; a child placed before it would be
    // taken for the title.
    view->title = panel->transform()->GetChild(0)->gameObject()->GetComponent<engine::Text>();
    // Long lists (friends, owned worlds) scroll inside the body instead of
    // running under the buttons.
    engine::ScrollRect* scroll = engine::UIFactory::CreateVerticalScrollView(panel->transform(), "Body", 0);
    engine::RectTransform* body = engine::RectTransform::Of(scroll->gameObject());
    body->SetAnchoredPosition({0, -10});
    body->SetSizeDelta({840, 250});
    // The text goes under the scroll view's content, not the view itself, so that it moves when
    // scrolled.
    engine::RectTransform* line = engine::CreateUIRect("Text", scroll->content->transform());
    view->body =
        AddLabel(line->gameObject(), "", Style::kBodySize, Style::kText, engine::TextAnchor::UpperCenter);
    engine::RectTransform* row = Place("Buttons", panel->transform(), {0, 66}, {840, 84}, {0.5f, 0.0f});
    auto* layout = row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    layout->spacing = 28;
    layout->childAlignment = engine::TextAnchor::MiddleCenter;
    // The layout only positions the buttons, which keep their own size. Three of 250 with gaps of
    // 28 take 806 of the row's 840; a fourth would overrun it.
    layout->childForceExpandWidth = false;
    layout->childControlWidth = false;
    layout->childControlHeight = false;
    view->buttonRow = row->transform();
    return panel->gameObject();
}

engine::GameObject* BuildDialogButton(engine::Transform* row) {
    // The position is a placeholder, since the row's layout group places its children.
    engine::Button* button = MakeButton("Dialog Button", row, {0, 0}, {250, 80}, "", 0, Style::kBodySize);
    auto* view = button->gameObject()->AddComponent<DialogButtonView>();
    view->button = button;
    view->picture = button->gameObject()->GetComponent<engine::Image>();
    // Passing true includes inactive children in the search.
    view->label = button->gameObject()->GetComponentInChildren<engine::Text>(true);
    return button->gameObject();
}

}  // namespace

void BuildDialogTemplates(UIController& ui, engine::Transform* root) {
    engine::RectTransform* dialogs = FitScreen("Dialogs", root, {1000, 580});
    engine::RectTransform* dark = Fill("Darkscreen", dialogs->transform());
    dark->gameObject()->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.6f);
    dark->gameObject()->SetActive(false);
    ui.dialogs = dialogs->gameObject();
    ui.dialogDarkscreen = dark->gameObject();
    ui.dialog = &BuildDialog;
    ui.button = &BuildDialogButton;
    ui.buttonTypes = {ButtonLook(0), ButtonLook(1)};
}

}  // namespace tessera::scene
