#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"

namespace engine {

class GameObject;
class Graphic;
class ILayoutElement;
class ILayoutController;
class CanvasGroup;
class RectMask2D;
class LayoutElement;
class Canvas;

// The interface roles of one object's components, found once and kept until
// the object's components change, so per-frame passes need no casts.
struct UIParts {
    std::vector<Component*> snapshot;  // every component, to notice changes
    std::vector<ObjectId> snapshotIds;
    std::vector<Graphic*> graphics;
    std::vector<std::pair<Component*, ILayoutElement*>> elements;
    // Self controllers (size fitters) come first.
    std::vector<std::pair<Component*, ILayoutController*>> controllers;
    std::vector<CanvasGroup*> groups;
    RectMask2D* mask = nullptr;
    LayoutElement* layoutElement = nullptr;
    Canvas* canvas = nullptr;

    bool Matches(const GameObject* go) const;
    void Scan(const GameObject* go);
    // The parts of `go`: its RectTransform's cache, or `scratch` filled anew.
    static const UIParts& Of(const GameObject* go, UIParts& scratch);
};

// The rectangle of an interface element, placed relative to its parent's
// rectangle. Anchors are fractions of the parent rectangle (min = max pins a
// point, min < max stretches); the pivot is the element's own reference point,
// a fraction of its rectangle. The anchored position is the pivot's offset from
// the anchor reference point, and the size is the anchored span plus sizeDelta.
//
// The rectangle is computed on demand from the chain of parents, so it is
// right as soon as an object is built. The object's Transform carries the
// resulting local position; moving the Transform directly moves the anchored
// position with it.
class RectTransform final : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    static RectTransform* Of(const GameObject* go);
    static RectTransform* Of(const Transform* t);

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const;
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    // Lower-left and upper-right corners' offsets from their anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Anchors at the parent's corners with the given insets (0 fills it).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // In local space: the pivot is the origin.
    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    RectTransform* parentRect() const;

    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector2 (&corners)[4]) const;
    // True when the world point falls in the rectangle; false for a collapsed
    // (zero-scale) element.
    bool ContainsWorldPoint(Vector2 world) const;

    // Brings the Transform's local position in line with the anchors and the
    // parent's current rectangle (or, when the Transform was moved directly,
    // the anchored position in line with the Transform).
    void Sync();
    // Sync for this element and its whole subtree, parents before children.
    static void SyncTree(Transform* root);

    void Awake() override;

    const UIParts& parts() const;

private:
    void Absorb();
    void Write();
    Vector2 AnchorReference() const;
    Vector2 ParentSize() const;
    Vector2 ParentMin() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 written_;
    bool hasWritten_ = false;
    mutable UIParts parts_;
    mutable const Transform* cachedParent_ = nullptr;
    mutable Ref<RectTransform> cachedParentRect_;
};

// A new object carrying a RectTransform, made a child of `parent`.
GameObject* CreateUIObject(std::string name, Transform* parent = nullptr);
RectTransform* CreateUIRect(std::string name, Transform* parent = nullptr);

}  // namespace engine
