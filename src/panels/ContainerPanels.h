#pragma once

#include <functional>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace tessera {

// What the five container panels (storage box, donation box, display block,
// block collector, smokehouse) share besides PanelCommon: showing and hiding
// with the pop animation, views switched on and off, button bindings. Main
// thread.
namespace ContainerPanels {

// Shows the panel with the pop animation (at once when no interface runs).
void Show(const engine::Ref<engine::GameObject>& panel);
// Hides the panel with the shrinking animation; a hidden panel stays as it is.
void Hide(const engine::Ref<engine::GameObject>& panel);
bool IsShown(const engine::Ref<engine::GameObject>& panel);

void SetShown(const engine::Ref<engine::GameObject>& obj, bool shown);
template <typename T>
void SetShown(const engine::Ref<T>& component, bool shown) {
    if (T* c = component.Get()) c->gameObject()->SetActive(shown);
}

void Bind(const engine::Ref<engine::Button>& button, std::function<void()> fn);

}  // namespace ContainerPanels

}  // namespace tessera
