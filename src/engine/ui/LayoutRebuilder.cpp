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

// Everything of `t`'s live subtree that the passes read; see LayoutInputs.
// The sizes an object's elements report are read only where a pass reads
// them (children of a group, objects with a fitter), so that reading the
// inputs measures no text the passes would not.
void ReadTree(Transform* t, bool sizesRead, LayoutHash& hash, LayoutRebuilder::LayoutInputs& inputs) {
    GameObject* go = t->gameObject();
    hash.Add(go->id());
    if (!Live(go)) {
        hash.Add(false);
        return;
    }
    hash.Add(true);
    UIParts scratch;
    const UIParts& parts = UIParts::Of(go, scratch);
    if (const RectTransform* rt = RectTransform::Of(go)) {
        // The local position stands for the anchored one: the trees are synced
        // before they are read, so it follows every change of either.
        const Vector3 position = t->localPosition();
        const Vector3 scale = t->localScale();
        hash.Add(rt->anchorMin()).Add(rt->anchorMax()).Add(rt->pivot()).Add(rt->sizeDelta());
        hash.Add(position).Add(scale);
    }
    const LayoutElement* le = parts.layoutElement;
    const bool ignored = le != nullptr && le->ignoreLayout && !le->IsPendingDestroy() && le->enabled();
    hash.Add(ignored);
    bool groups = false;
    for (const auto& [c, lc] : parts.controllers) {
        const bool on = !c->IsPendingDestroy() && c->enabled();
        hash.Add(c->id()).Add(on);
        if (!on) continue;
        inputs.controllers = true;
        if (dynamic_cast<const ILayoutSelfController*>(lc) != nullptr) {
            sizesRead = true;
        } else {
            groups = true;
        }
        if (!lc->AddSettings(hash)) inputs.known = false;
    }
    for (const auto& [c, e] : parts.elements) {
        const bool on = !c->IsPendingDestroy() && c->enabled();
        hash.Add(c->id()).Add(on);
        if (!on || !sizesRead || ignored) continue;
        hash.Add(e->minWidth()).Add(e->preferredWidth()).Add(e->flexibleWidth());
        hash.Add(e->minHeight()).Add(e->preferredHeight()).Add(e->flexibleHeight());
        hash.Add(e->layoutPriority());
    }
    hash.Add(t->childCount());
    for (int i = 0; i < t->childCount(); ++i)
        ReadTree(t->GetChild(i), groups, hash, inputs);
}

}  // namespace

namespace LayoutRebuilder {

LayoutInputs ReadLayoutInputs(RectTransform* root) {
    LayoutInputs inputs;
    if (!root) return inputs;
    LayoutHash hash;
    ReadTree(root->transform(), false, hash, inputs);
    inputs.hash = hash.value();
    return inputs;
}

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
