#include "engine/core/GameObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

bool Live(const GameObject* go) {
    return go && !go->IsPendingDestroy() && go->activeInHierarchy();
}

void CalculateTree(Transform* t, bool horizontal) {
    GameObject* go = t->gameObject();
    if (!Live(go)) return;
    for (int i = 0; i < t->childCount(); ++i)
        CalculateTree(t->GetChild(i), horizontal);
    UIParts scratch;
    const UIParts& parts = UIParts::Of(go, scratch);
    for (const auto& [c, e] : parts.elements) {
        if (c->IsPendingDestroy() || !c->enabled()) continue;
        if (horizontal)
            e->CalculateLayoutInputHorizontal();
        else
            e->CalculateLayoutInputVertical();
    }
}

void ControlTree(Transform* t, bool horizontal) {
    GameObject* go = t->gameObject();
    if (!Live(go)) return;
    // Self controllers come first: a fitter sizes the rectangle its own group then fills.
    UIParts scratch;
    const UIParts& parts = UIParts::Of(go, scratch);
    for (const auto& [c, lc] : parts.controllers) {
        if (c->IsPendingDestroy() || !c->enabled()) continue;
        if (horizontal)
            lc->SetLayoutHorizontal();
        else
            lc->SetLayoutVertical();
    }
    for (int i = 0; i < t->childCount(); ++i)
        ControlTree(t->GetChild(i), horizontal);
}

// Whether any live, enabled layout controller (a group or a fitter) sits in the tree:
// without one, the layout passes compute sizes nobody applies.
bool HasControllers(Transform* t) {
    GameObject* go = t->gameObject();
    if (!Live(go)) return false;
    UIParts scratch;
    const UIParts& parts = UIParts::Of(go, scratch);
    for (const auto& [c, lc] : parts.controllers) {
        if (!c->IsPendingDestroy() && c->enabled()) return true;
    }
    for (int i = 0; i < t->childCount(); ++i) {
        if (HasControllers(t->GetChild(i))) return true;
    }
    return false;
}

}  // namespace

namespace LayoutRebuilder {

bool NeedsLayoutPasses(RectTransform* root) {
    return root && HasControllers(root->transform());
}

void ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root) return;
    Transform* t = root->transform();
    CalculateTree(t, true);
    ControlTree(t, true);
    CalculateTree(t, false);
    ControlTree(t, false);
    RectTransform::SyncTree(t);
}

}  // namespace LayoutRebuilder

}  // namespace engine
