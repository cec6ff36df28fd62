/*
 * Works out interface rectangles from anchors, pivot, size delta and anchored position, and keeps
 * the Transform's local position in step with them. The parent's rectangle is the frame of
 * reference, so sizes are resolved up the chain on demand. Code may also move the Transform
 * directly; such a move is detected by comparing with the last written position and turned back
 * into an anchored position. Setters that change anchors or pivot therefore absorb first, change
 * the field, then write. The component lists that layout code walks are cached here too.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"

namespace engine {

// Returns null for a null object, and passes over a RectTransform that is already pending
// destruction.
RectTransform* RectTransform::Of(const GameObject* go) {
    if (!go) return nullptr;
    // The class is final, so an exact type check finds it without a cast search. The
    // Transform, always first, is skipped: comparing against it would cost a name compare.
    const auto& comps = go->components();
    for (size_t i = 1; i < comps.size(); ++i) {
        const auto& c = comps[i];
        const Component& component = *c;
        if (typeid(component) == typeid(RectTransform) && !component.IsPendingDestroy())
            return static_cast<RectTransform*>(c.get());
    }
    return nullptr;
}
RectTransform* RectTransform::Of(const Transform* t) {
    return t ? Of(t->gameObject()) : nullptr;
}

// The lookup is repeated when the parent changes, and also while the cached reference is empty, so
// a RectTransform added later to the same parent is still found.
RectTransform* RectTransform::parentRect() const {
    Transform* t = transform();
    if (!t) return nullptr;
    Transform* parent = t->parent();
    if (parent != cachedParent_ || (parent && !cachedParentRect_.Get())) {
        cachedParent_ = parent;
        cachedParentRect_ = Of(parent);
    }
    return cachedParentRect_.Get();
}

// The returned reference is to this object's own cache, which a later call can rebuild in place
// after components change.
const UIParts& RectTransform::parts() const {
    if (!parts_.Matches(gameObject())) parts_.Scan(gameObject());
    return parts_;
}

// Ids are compared as well as addresses, because a new component may be allocated where a
// destroyed one was. Enabled and pending-destroy states are not part of the match, so users of the
// lists test those themselves.
bool UIParts::Matches(const GameObject* go) const {
    const auto& comps = go->components();
    if (comps.size() != snapshot.size()) return false;
    for (size_t i = 0; i < comps.size(); ++i) {
        if (comps[i].get() != snapshot[i] || comps[i]->id() != snapshotIds[i]) return false;
    }
    return true;
}

// One component can land in several lists; a layout group is both an element and a controller. For
// mask, layoutElement and canvas the first match wins.
void UIParts::Scan(const GameObject* go) {
    *this = UIParts{};
    // Controllers that are not self controllers wait here and are appended at the end, so a group
    // added before a fitter still comes after it in the list.
    std::vector<std::pair<Component*, ILayoutController*>> others;
    for (const auto& owned : go->components()) {
        Component* c = owned.get();
        snapshot.push_back(c);
        snapshotIds.push_back(c->id());
        if (auto* g = dynamic_cast<Graphic*>(c)) graphics.push_back(g);
        if (auto* e = dynamic_cast<ILayoutElement*>(c)) elements.emplace_back(c, e);
        if (auto* lc = dynamic_cast<ILayoutController*>(c)) {
            if (dynamic_cast<ILayoutSelfController*>(c))
                controllers.emplace_back(c, lc);
            else
                others.emplace_back(c, lc);
        }
        if (auto* g = dynamic_cast<CanvasGroup*>(c)) groups.push_back(g);
        if (auto* m = dynamic_cast<RectMask2D*>(c); m && !mask) mask = m;
        if (auto* le = dynamic_cast<LayoutElement*>(c); le && !layoutElement) layoutElement = le;
        if (auto* cv = dynamic_cast<Canvas*>(c); cv && !canvas) canvas = cv;
    }
    controllers.insert(controllers.end(), others.begin(), others.end());
}

// The result may refer to `scratch`, which must outlive its use. The object must not be null,
// since the scan dereferences it.
const UIParts& UIParts::Of(const GameObject* go, UIParts& scratch) {
    if (const RectTransform* rt = RectTransform::Of(go)) return rt->parts();
    scratch.Scan(go);
    return scratch;
}

Vector2 RectTransform::ParentSize() const {
    RectTransform* p = parentRect();
    return p ? p->rect().size() : Vector2{};
}

Vector2 RectTransform::ParentMin() const {
    RectTransform* p = parentRect();
    return p ? p->rect().min() : Vector2{};
}

Rect RectTransform::rect() const {
    Vector2 size = sizeDelta_;
    if (parentRect()) {
        Vector2 ps = ParentSize();
        size.x += ps.x * (anchorMax_.x - anchorMin_.x);
        size.y += ps.y * (anchorMax_.y - anchorMin_.y);
    }
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

// The point in the parent's space from which anchoredPosition is measured: the own pivot's
// fraction of the way between the anchors. For a parent spanning -400 to 400, anchors 0 to 1 and
// pivot 0.25 give -400 + 800 * 0.25 = -200.
Vector2 RectTransform::AnchorReference() const {
    if (!parentRect()) return {};
    Vector2 ps = ParentSize();
    Vector2 pm = ParentMin();
    float ax = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
    float ay = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
    return {pm.x + ps.x * ax, pm.y + ps.y * ay};
}

void RectTransform::Awake() {
    // An object positioned before it became an interface element keeps its spot.
    if (!hasWritten_) {
        Vector3 lp = transform()->localPosition();
        anchoredPosition_ = Vector2{lp.x, lp.y} - AnchorReference();
    }
    Write();
}

// An exact float comparison is enough, as written_ holds the very values last put in the
// Transform. A difference means the Transform was moved directly, and its position then wins over
// the stored one.
Vector2 RectTransform::anchoredPosition() const {
    const Transform* t = transform();
    if (t && hasWritten_) {
        Vector3 lp = t->localPosition();
        if (lp.x != written_.x || lp.y != written_.y) return Vector2{lp.x, lp.y} - AnchorReference();
    }
    return anchoredPosition_;
}

// Has to run before anchors or pivot change, because a direct move can only be converted correctly
// with the reference point still in force.
void RectTransform::Absorb() {
    anchoredPosition_ = anchoredPosition();
    hasWritten_ = false;
}

void RectTransform::Write() {
    Transform* t = transform();
    if (!t) return;
    Vector3 lp = t->localPosition();
    Vector2 p = AnchorReference() + anchoredPosition_;
    // The Transform is left untouched when it is already in place, and its z is carried over
    // because only x and y are laid out.
    if (p.x != lp.x || p.y != lp.y) t->SetLocalPosition({p.x, p.y, lp.z});
    written_ = p;
    hasWritten_ = true;
}

// Also follows a changed parent: with anchor 1 and an anchored x of -10, a centred parent growing
// from 800 to 1000 wide moves the local x from 390 to 490.
void RectTransform::Sync() {
    Absorb();
    Write();
}

// Objects without a RectTransform are walked through, so rectangles below them are synced as well.
void RectTransform::SyncTree(Transform* root) {
    if (!root) return;
    if (RectTransform* rt = Of(root)) rt->Sync();
    for (int i = 0; i < root->childCount(); ++i)
        SyncTree(root->GetChild(i));
}

// Size delta and anchored position keep their numbers, so the rectangle itself changes. In a
// parent 400 wide with sizeDelta 100, moving the minimum from 1 to 0 under a maximum of 1 widens
// it from 100 to 500.
void RectTransform::SetAnchorMin(Vector2 v) {
    Absorb();
    anchorMin_ = v;
    Write();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    Absorb();
    anchorMax_ = v;
    Write();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    Absorb();
    anchorMin_ = min;
    anchorMax_ = max;
    Write();
}

// The anchored position places the pivot, so changing the pivot shifts the rectangle instead of
// holding it still.
void RectTransform::SetPivot(Vector2 v) {
    Absorb();
    pivot_ = v;
    Write();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    hasWritten_ = false;  // the new value wins over any direct Transform move
    Write();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    Absorb();
    sizeDelta_ = v;
    Write();
}

Vector2 RectTransform::offsetMin() const {
    Vector2 ap = anchoredPosition();
    return {ap.x - sizeDelta_.x * pivot_.x, ap.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
    Vector2 ap = anchoredPosition();
    return {ap.x + sizeDelta_.x * (1 - pivot_.x), ap.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Moves the lower left corner while the upper right stays. The size shrinks by the offset and the
// pivot moves by 1 - pivot of it, which cancels out at the far corner.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    Vector2 ap = anchoredPosition();
    sizeDelta_ = sizeDelta_ - offset;
    SetAnchoredPosition({ap.x + offset.x * (1 - pivot_.x), ap.y + offset.y * (1 - pivot_.y)});
}

// The mirror case: the pivot takes the `pivot` share of the offset, which keeps the lower left
// corner fixed.
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    Vector2 ap = anchoredPosition();
    sizeDelta_ = sizeDelta_ + offset;
    SetAnchoredPosition({ap.x + offset.x * pivot_.x, ap.y + offset.y * pivot_.y});
}

// With left 10, right 30 and pivot 0.5, sizeDelta.x is -40 and the anchored x is 5 - 15 = -10. In
// a parent 200 wide that leaves a width of 160 starting 10 from the left.
void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {-(left + right), -(bottom + top)};
    // With stretched anchors the pivot sits at the same fraction of the inset
    // rectangle as of the parent, so the offset mixes both insets.
    SetAnchoredPosition({left * (1 - pivot_.x) - right * pivot_.x, bottom * (1 - pivot_.y) - top * pivot_.y});
}

// Subtracts what the anchors already span: a size of 300 under full stretch in a parent 800 wide
// needs a sizeDelta of -500.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Vector2 ps = ParentSize();
    Vector2 sd = sizeDelta_;
    float span = i == 0 ? ps.x * (anchorMax_.x - anchorMin_.x) : ps.y * (anchorMax_.y - anchorMin_.y);
    (i == 0 ? sd.x : sd.y) = size - span;
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.0f : 0.0f;
    // The anchored position is read before the anchors are replaced, so a direct move along the
    // other axis is still converted with the old anchors.
    Vector2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_, ap = anchoredPosition();
    float piv = axis == 0 ? pivot_.x : pivot_.y;
    (axis == 0 ? amin.x : amin.y) = anchor;
    (axis == 0 ? amax.x : amax.y) = anchor;
    (axis == 0 ? sd.x : sd.y) = size;
    (axis == 0 ? ap.x : ap.y) = end ? -inset - size * (1 - piv) : inset + size * piv;
    anchorMin_ = amin;
    anchorMax_ = amax;
    sizeDelta_ = sd;
    SetAnchoredPosition(ap);
}

// Corners run from the lower left through upper left and upper right to lower right, before the
// Transform's rotation or scale is applied.
void RectTransform::GetWorldCorners(Vector2 (&corners)[4]) const {
    Rect r = rect();
    const Transform* t = transform();
    corners[0] = t->TransformPoint({r.xMin(), r.yMin()});
    corners[1] = t->TransformPoint({r.xMin(), r.yMax()});
    corners[2] = t->TransformPoint({r.xMax(), r.yMax()});
    corners[3] = t->TransformPoint({r.xMax(), r.yMin()});
}

bool RectTransform::ContainsWorldPoint(Vector2 world) const {
    const Transform::Affine& m = transform()->worldMatrix();
    float det = m.Determinant();
    // A matrix flattened by zero scale has no inverse, so it contains no point. Written as a
    // negated comparison, the test also rejects a NaN determinant.
    if (!(std::abs(det) > 1e-12f)) return false;
    Vector2 local = m.Inverse().Apply(world);
    Rect r = rect();
    // Testing in local space handles rotated rectangles. Edges count as inside, so neighbours that
    // touch both contain a point on their shared edge.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

// The parent is given at creation, so it is already known when the RectTransform is added.
GameObject* CreateUIObject(std::string name, Transform* parent) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    go->AddComponent<RectTransform>();
    return go;
}

RectTransform* CreateUIRect(std::string name, Transform* parent) {
    return RectTransform::Of(CreateUIObject(std::move(name), parent));
}

}  // namespace engine
