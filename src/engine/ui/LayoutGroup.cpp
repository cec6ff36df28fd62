/*
 * Answers what size an object wants and gives layout groups their shared steps for placing
 * children. A size query goes through the object's cached component lists and picks one value by
 * priority. During a rebuild the horizontal calculation collects the children, derived groups
 * record their totals, and the placement helpers then write child rectangles. Because a group is
 * itself a layout element, its recorded totals feed the same queries when its parent is measured.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

float Get(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
void Set(Vector2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

// Null gives 0, while an object whose elements have no opinion gives the default. With 80 at
// priority 0 and 50 at priority 1 the result is 50, but if the priority 1 element reports -1 the
// 80 stands.
template <typename Fn>
float LayoutProperty(const RectTransform* rt, Fn property, float defaultValue) {
    if (!rt) return 0.0f;
    float value = defaultValue;
    int maxPriority = INT_MIN;
    for (const auto& [c, e] : rt->parts().elements) {
        if (c->IsPendingDestroy() || !c->enabled()) continue;
        int priority = e->layoutPriority();
        if (priority < maxPriority) continue;
        float prop = property(e);
        // A negative value must be skipped before maxPriority is raised, or an element with no
        // opinion would shut out lower priorities.
        if (prop < 0) continue;
        if (priority > maxPriority) {
            value = prop;
            maxPriority = priority;
        } else if (prop > value) {
            value = prop;
        }
    }
    return value;
}

// Only the first LayoutElement on the object is consulted, since that is the one the component
// scan keeps. The argument must not be null.
bool IgnoresLayout(const RectTransform* rt) {
    const LayoutElement* le = rt->parts().layoutElement;
    return le && !le->IsPendingDestroy() && le->enabled() && le->ignoreLayout;
}

}  // namespace

namespace LayoutUtility {

float GetMinSize(const RectTransform* rt, int axis) {
    if (axis == 0)
        return LayoutProperty(
            rt, [](const ILayoutElement* e) { return e->minWidth(); }, 0.0f);
    return LayoutProperty(
        rt, [](const ILayoutElement* e) { return e->minHeight(); }, 0.0f);
}

// Minimum and preferred size are resolved separately and may come from different components: a
// minimum of 120 from one lifts a preferred 80 from another to 120.
float GetPreferredSize(const RectTransform* rt, int axis) {
    float pref = axis == 0 ? LayoutProperty(
                                 rt, [](const ILayoutElement* e) { return e->preferredWidth(); }, 0.0f)
                           : LayoutProperty(
                                 rt, [](const ILayoutElement* e) { return e->preferredHeight(); }, 0.0f);
    return std::max(GetMinSize(rt, axis), pref);
}

float GetFlexibleSize(const RectTransform* rt, int axis) {
    if (axis == 0)
        return LayoutProperty(
            rt, [](const ILayoutElement* e) { return e->flexibleWidth(); }, 0.0f);
    return LayoutProperty(
        rt, [](const ILayoutElement* e) { return e->flexibleHeight(); }, 0.0f);
}

}  // namespace LayoutUtility

RectTransform* LayoutGroup::rectTransform() const {
    return RectTransform::Of(gameObject());
}

// The dirty count is hashed so that SetDirty alone changes the result. Returning true declares the
// settings complete, so a new field that affects layout has to be added here or changing it goes
// unnoticed.
bool LayoutGroup::AddSettings(LayoutHash& hash) const {
    hash.Add(padding).Add(childAlignment).Add(dirtyCount_);
    return true;
}

bool HorizontalOrVerticalLayoutGroup::AddSettings(LayoutHash& hash) const {
    LayoutGroup::AddSettings(hash);
    hash.Add(spacing)
        .Add(childForceExpandWidth)
        .Add(childForceExpandHeight)
        .Add(childControlWidth)
        .Add(childControlHeight)
        .Add(childScaleWidth)
        .Add(childScaleHeight)
        .Add(reverseArrangement);
    return true;
}

bool GridLayoutGroup::AddSettings(LayoutHash& hash) const {
    LayoutGroup::AddSettings(hash);
    hash.Add(cellSize).Add(spacing).Add(constraint).Add(constraintCount);
    return true;
}

// Refills the list on every horizontal pass. The vertical passes reuse it, so they depend on this
// having run first.
void LayoutGroup::CalculateLayoutInputHorizontal() {
    rectChildren_.clear();
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        Transform* child = t->GetChild(i);
        GameObject* go = child->gameObject();
        if (!go || go->IsPendingDestroy() || !go->activeInHierarchy()) continue;
        RectTransform* rt = RectTransform::Of(go);
        // The null test has to come first because IgnoresLayout dereferences its argument.
        if (!rt || IgnoresLayout(rt)) continue;
        rectChildren_.push_back(rt);
    }
}

// The axis indexes two-element arrays, so it must be 0 for x or 1 for y.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    totalMinSize_[axis] = totalMin;
    totalPreferredSize_[axis] = totalPreferred;
    totalFlexibleSize_[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    return axis == 0 ? AnchorFractionX(childAlignment) : AnchorFractionFromTop(childAlignment);
}

// The space left over is shared out by the alignment fraction. With a width of 200, padding of 10
// on both sides and content of 100, the surplus is 80, so a fraction of 0.5 starts at 10 + 40 =
// 50. Oversized content makes the surplus negative and, unless the fraction is 0, moves the start
// back past the padding.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float requiredSpace =
        requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    RectTransform* rt = rectTransform();
    float available = rt ? Get(rt->rect().size(), axis) : 0.0f;
    float surplus = available - requiredSpace;
    return (axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

// Collapsing the anchors to one point makes sizeDelta the actual size. It is stored before the
// position is worked out, because the overload called last reads it back.
void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* child, int axis, float pos, float size,
                                             float scale) {
    if (!child) return;
    Vector2 sd = child->sizeDelta();
    Set(sd, axis, size);
    child->SetAnchors({0, 1}, {0, 1});
    child->SetSizeDelta(sd);
    SetChildAlongAxisWithScale(child, axis, pos, scale);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* child, int axis, float pos, float scale) {
    if (!child) return;
    child->SetAnchors({0, 1}, {0, 1});
    Vector2 ap = child->anchoredPosition();
    float size = Get(child->sizeDelta(), axis);
    float pivot = Get(child->pivot(), axis);
    // Anchored y grows upward while pos counts down from the top, hence the negation. At pos 20,
    // size 50, pivot 0.5 and scale 1 the y value is -20 - 25 = -45.
    Set(ap, axis, axis == 0 ? pos + size * pivot * scale : -pos - size * (1.0f - pivot) * scale);
    child->SetAnchoredPosition(ap);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    SetChildAlongAxisWithScale(child, axis, pos, size, 1.0f);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
    SetChildAlongAxisWithScale(child, axis, pos, 1.0f);
}

}  // namespace engine
