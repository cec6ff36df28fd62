/*
 * Helpers that show, hide and bind panel parts through scene references, doing nothing when a
 * reference is empty. Show and Hide go through UIController if there is one and otherwise set the
 * object's active state directly.
 */
#include "panels/ContainerPanels.h"

#include "ui/UIController.h"

namespace tessera::ContainerPanels {

void Show(const engine::Ref<engine::GameObject>& panel) {
    engine::GameObject* go = panel.Get();
    if (go == nullptr) return;
    if (UIController* ui = UIController::instance)
        ui->SetActive(go, true);
    else
        go->SetActive(true);
}

void Hide(const engine::Ref<engine::GameObject>& panel) {
    engine::GameObject* go = panel.Get();
    // Leaving every world closes every panel; one that is not shown has no
    // animation to run.
    if (go == nullptr || !go->activeSelf()) return;
    if (UIController* ui = UIController::instance)
        ui->SetActive(go, false);
    else
        go->SetActive(false);
}

// A missing panel counts as not shown.
bool IsShown(const engine::Ref<engine::GameObject>& panel) {
    const engine::GameObject* go = panel.Get();
    return go != nullptr && go->activeSelf();
}

// Bypasses UIController, so the change is immediate; suited to views inside a panel and to the
// initial hidden state.
void SetShown(const engine::Ref<engine::GameObject>& obj, bool shown) {
    if (engine::GameObject* go = obj.Get()) go->SetActive(shown);
}

void Bind(const engine::Ref<engine::Button>& button, std::function<void()> fn) {
    if (engine::Button* b = button.Get()) b->onClick.AddListener(std::move(fn));
}

}  // namespace tessera::ContainerPanels
