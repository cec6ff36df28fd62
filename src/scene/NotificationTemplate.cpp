/*
 * Prepares the notification pop-up: the controller receives a builder function that makes one new
 * panel per call, and two marker objects for its positions. The builder leaves the texts empty and
 * exposes them through the panel's NotificationView, to be filled afterwards.
 */
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/NotificationMovement.h"
#include "ui/TemplateViews.h"

namespace tessera::scene {

namespace {

engine::GameObject* BuildNotification(engine::Transform* parent) {
    engine::RectTransform* panel = Place("Notification", parent, {0, 0}, {820, 250});
    AddPanel(panel->gameObject());
    auto* view = panel->gameObject()->AddComponent<NotificationView>();
    engine::RectTransform* title = Place("Title", panel->transform(), {0, -50}, {740, 60}, kTop);
    view->title = AddLabel(title->gameObject(), "", Style::kTitleSize, Style::kText,
                           engine::TextAnchor::MiddleCenter, true);
    view->title->outlineWidth = 0.08f;
    engine::RectTransform* body = Place("Text", panel->transform(), {0, -20}, {740, 120});
    view->body = AddLabel(body->gameObject(), "", Style::kBodySize, Style::kText);
    // Added last: its set-up places the shared overlay under this panel.
    panel->gameObject()->AddComponent<NotificationMovement>()->speed = 8.0f;
    return panel->gameObject();
}

}  // namespace

void BuildNotificationTemplate(UIController& ui, engine::Transform* root) {
    // A function is stored, not a finished panel, so nothing is created until it is called.
    ui.notification = &BuildNotification;
    // The markers have no image or label; they stand at the centre and 320 above it.
    ui.NotificationStatic = Place("Notification Static", root, {0, 0}, {10, 10})->gameObject();
    ui.NotificationDestination = Place("Notification Destination", root, {0, 320}, {10, 10})->gameObject();
}

}  // namespace tessera::scene
