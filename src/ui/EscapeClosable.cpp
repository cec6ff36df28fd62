/*
 * Decides what one press of Escape closes, and closes it. CloseTopmost tries the chat, then the
 * newest dialog, then compares the open menus by their DrawPath and runs the closing function kept
 * for the one drawn last. Menus over the dark screen close through CloseOverDarkScreen and
 * registered components through their own Close; both can press a button found by WayOut.
 */
#include "ui/EscapeClosable.h"

#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "ui/TemplateViews.h"
#include "ui/UIController.h"

namespace tessera {

namespace {

bool Open(const engine::GameObject* go) {
    return go != nullptr && !go->IsPendingDestroy() && go->activeInHierarchy();
}

// The first active, interactable button named like a way out, depth first.
engine::Button* WayOut(engine::Transform* t) {
    for (int i = 0; i < t->childCount(); ++i) {
        engine::GameObject* child = t->GetChild(i)->gameObject();
        // Skipping an inactive child skips its whole subtree, so a button on a hidden page is not
        // pressed.
        if (!child->activeSelf()) continue;
        const std::string_view name = child->name;
        if (name == "Close" || name == "Cancel" || name == "Back") {
            engine::Button* b = child->GetComponent<engine::Button>();
            if (b != nullptr && b->IsInteractable()) return b;
        }
        if (engine::Button* b = WayOut(child->transform())) return b;
    }
    return nullptr;
}

// Sibling indices from the root down: interface objects are drawn in this
// order, so the larger path is drawn over the smaller.
std::vector<int> DrawPath(engine::GameObject* go) {
    std::vector<int> path;
    for (engine::Transform* t = go->transform(); t != nullptr; t = t->parent())
        path.insert(path.begin(), t->GetSiblingIndex());
    return path;
}

bool CloseNewestDialog(UIController& ui) {
    engine::GameObject* container = ui.dialogs.Get();
    if (container == nullptr) return false;
    // Walks from the last child back, since the last sibling is the one drawn on top.
    for (int i = container->transform()->childCount() - 1; i >= 0; --i) {
        engine::GameObject* dialog = container->transform()->GetChild(i)->gameObject();
        auto* view = dialog->GetComponent<DialogView>();
        // A dialog closed below stays in the container for a second before it is destroyed; the
        // closing flag keeps another Escape in that time from choosing it again.
        if (view == nullptr || view->closing || !Open(dialog)) continue;
        // The second button sprite marks a cancel button. With fewer than two sprites there is no
        // such look, and the dialog is hidden without pressing anything.
        const std::shared_ptr<engine::Sprite> cancelLook =
            ui.buttonTypes.size() > 1 ? ui.buttonTypes[1] : std::shared_ptr<engine::Sprite>();
        if (cancelLook && view->buttonRow) {
            engine::Transform* row = view->buttonRow.Get();
            for (int b = 0; b < row->childCount(); ++b) {
                auto* parts = row->GetChild(b)->gameObject()->GetComponent<DialogButtonView>();
                if (parts && parts->button && parts->picture && parts->picture->sprite == cancelLook) {
                    parts->button->Press();
                    return true;
                }
            }
        }
        view->closing = true;
        ui.SetActive(dialog, false);
        if (ui.dialogDarkscreen) ui.SetActive(ui.dialogDarkscreen.Get(), false);
        engine::Destroy(dialog, 1.0f);
        return true;
    }
    return false;
}

// A menu over the dark screen without a way out of its own also takes the
// dark screen down, unless another such menu still needs it.
void CloseOverDarkScreen(UIController& ui, engine::GameObject* menu) {
    if (engine::Button* out = WayOut(menu->transform())) {
        out->Press();
        return;
    }
    ui.SetActive(menu, false);
    for (const UIController::Object* other : {&ui.itemActionMenu, &ui.itemInfoMenu, &ui.playerMenu}) {
        if (other->Get() != menu && Open(other->Get())) return;
    }
    if (Open(ui.darkScreen.Get())) ui.SetActive(ui.darkScreen.Get(), false);
}

}  // namespace

engine::Registry<EscapeClosable*>& EscapeClosable::All() {
    static engine::Registry<EscapeClosable*> all;
    return all;
}

void EscapeClosable::Awake() {
    // The connection is held as a member, so the registration lasts as long as the component keeps
    // it.
    joined_ = All().Add(this);
}

void EscapeClosable::Close() {
    if (close) {
        close();
    } else if (engine::Button* out = WayOut(transform())) {
        out->Press();
    } else if (UIController* ui = UIController::instance) {
        ui->SetActive(gameObject(), false);
    } else {
        gameObject()->SetActive(false);
    }
}

bool CloseTopmost(UIController& ui) {
    // The open chat has the keyboard, so the key is its own before any menu's.
    if (ui.isChatOn) {
        ui.CloseChat();
        return true;
    }
    if (CloseNewestDialog(ui)) return true;
    engine::GameObject* top = nullptr;
    std::vector<int> topPath;
    std::function<void()> closeTop;
    auto consider = [&](engine::GameObject* go, std::function<void()> close) {
        if (!Open(go)) return;
        std::vector<int> path = DrawPath(go);
        // Vectors compare element by element: {0, 3} beats {0, 2, 5} because 3 > 2, and a child
        // {0, 3, 1} beats its parent {0, 3}. On equal paths the first one stays, so a menu listed
        // below that is also marked EscapeClosable still closes by way of the dark screen.
        if (top != nullptr && path <= topPath) return;
        top = go;
        topPath = std::move(path);
        closeTop = std::move(close);
    };
    for (const UIController::Object* menu : {&ui.itemActionMenu, &ui.itemInfoMenu, &ui.playerMenu}) {
        engine::GameObject* go = menu->Get();
        consider(go, [&ui, go] { CloseOverDarkScreen(ui, go); });
    }
    EscapeClosable::All().ForEach(
        [&](EscapeClosable* marked) { consider(marked->gameObject(), [marked] { marked->Close(); }); });
    if (top == nullptr) return false;
    // Runs only after ForEach has finished, because closing a menu can run button actions that
    // change the registry or the hierarchy.
    closeTop();
    return true;
}

}  // namespace tessera
