/*
 * Builds the quest panel and the QuestUI controller that drives it. The controller sits on a
 * separate object that stays inactive until its buttons, texts and views are assigned, while the
 * visible panel hangs under the HUD and starts hidden. Two views share the area below the title:
 * one offers a new quest, the other shows the current one with Submit and Skip.
 */
#include <string>

#include "engine/core/GameObject.h"
#include "panels/QuestUI.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"

namespace tessera::scene {

namespace {

// A view below the title line, shown one at a time by the controller.
engine::GameObject* MakeView(const std::string& name, engine::Transform* panel) {
    engine::RectTransform* rt = Fill(name, panel);
    // The last value is the top inset, which keeps 96 units free for the title. The other insets
    // are 0, so a view's bottom edge is the panel's and offsets from the bottom match in both.
    rt->Stretch(0, 0, 0, 96);
    return rt->gameObject();
}

}  // namespace

void BuildQuestPanel(engine::Transform* hud) {
    engine::GameObject* root = engine::GameObject::Create("Quests");
    root->SetActive(false);
    auto* quests = root->AddComponent<QuestUI>();

    // Where the other block panels open, left of the inventory panel.
    engine::RectTransform* panel = TitledPanel("Quest Panel", hud, {-330, 90}, {640, 520}, "Quests");
    engine::Transform* t = panel->transform();
    // Belongs to the panel and not to a view, so it stays available whichever view is shown. Both
    // views leave its place at the lower right free.
    quests->closeButton =
        MakeButton("Close", t, {195, 56}, {180, 64}, "Close", 1, Style::kSmallSize, {0.5f, 0.0f});

    engine::GameObject* none = MakeView("No Quest", t);
    engine::RectTransform* hint = Place("Hint", none->transform(), {0, 40}, {560, 160});
    engine::Text* hintText =
        AddLabel(hint->gameObject(), "You have no quest right now.\nStart one to earn a reward.",
                 Style::kBodySize, Style::kMuted, engine::TextAnchor::MiddleCenter);
    hintText->raycastTarget = false;
    // Spans the room that Submit and Skip take in the other view: centre -98 and width 376 reach
    // from -286 to 90, and Close begins at 105.
    quests->startQuestButton = MakeButton("Start Quest", none->transform(), {-98, 56}, {376, 64},
                                          "Start Quest", 0, Style::kSmallSize, {0.5f, 0.0f});
    quests->noQuestView = none;

    engine::GameObject* active = MakeView("Active Quest", t);
    engine::RectTransform* frame = Place("Description", active->transform(), {0, 50}, {580, 230});
    AddPanel(frame->gameObject(), Style::kPanelInner);
    engine::RectTransform* textRect = Fill("Text", frame->transform());
    textRect->Stretch(22, 14, 22, 14);
    engine::Text* description =
        AddLabel(textRect->gameObject(), "", Style::kBodySize, Style::kText, engine::TextAnchor::MiddleLeft);
    quests->questDescriptionText = description;
    quests->submitButton = MakeButton("Submit", active->transform(), {-195, 56}, {180, 64}, "Submit", 0,
                                      Style::kSmallSize, {0.5f, 0.0f});
    quests->skipButton = MakeButton("Skip", active->transform(), {0, 56}, {180, 64}, "Skip", 2,
                                    Style::kSmallSize, {0.5f, 0.0f});
    quests->activeQuestView = active;
    // The panel starts on the no-quest view, so that exactly one of the two is active.
    active->SetActive(false);

    quests->questPanel = panel->gameObject();
    panel->gameObject()->AddComponent<EscapeClosable>();
    panel->gameObject()->SetActive(false);
    // Activated last, when the controller's fields are all set. The panel is a separate object, so
    // hiding it leaves the controller running.
    root->SetActive(true);
}

}  // namespace tessera::scene
