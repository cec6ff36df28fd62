/*
 * Builds the panel for opening an event world by name, with an input field, a line for errors and
 * two buttons, and wires it to an EventWorldPanel. That component wakes at the end, once its
 * references are set; the panel stays hidden.
 */
#include "engine/core/GameObject.h"
#include "panels/EventWorldPanel.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"

namespace tessera::scene {

void BuildEventWorldPanel(engine::Transform* hud) {
    engine::GameObject* root = engine::GameObject::Create("Event World");
    root->SetActive(false);
    auto* events = root->AddComponent<EventWorldPanel>();

    engine::RectTransform* panel = TitledPanel("Event World Panel", hud, {0, 80}, {640, 440}, "Event World");
    engine::Transform* t = panel->transform();
    // The caption covers 108 to 152 below the top and the field 158 to 234, so they sit six units
    // apart.
    engine::RectTransform* caption = Place("Caption", t, {0, -130}, {560, 44}, kTop);
    AddLabel(caption->gameObject(), "Name the event world to open:", Style::kSmallSize, Style::kMuted,
             engine::TextAnchor::MiddleLeft);
    events->worldNameInput = MakeField("World Name", t, {0, -196}, {560, 76}, "World name", false, kTop);
    // Anchored to the bottom like the buttons; it starts empty and so shows nothing until a text
    // is set.
    engine::RectTransform* error = Place("Error", t, {0, 150}, {560, 44}, {0.5f, 0.0f});
    events->errorText =
        AddLabel(error->gameObject(), "", Style::kSmallSize, Style::kText, engine::TextAnchor::MiddleCenter);
    events->createButton =
        MakeButton("Create", t, {-120, 56}, {220, 64}, "Create", 0, Style::kSmallSize, {0.5f, 0.0f});
    events->closeButton =
        MakeButton("Close", t, {120, 56}, {220, 64}, "Close", 1, Style::kSmallSize, {0.5f, 0.0f});
    events->eventPanel = panel->gameObject();
    panel->gameObject()->AddComponent<EscapeClosable>();
    panel->gameObject()->SetActive(false);
    root->SetActive(true);
}

}  // namespace tessera::scene
