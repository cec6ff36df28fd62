#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

// Position, rotation about z (degrees) and 3D scale, relative to the parent.
// A transform with children, or with a rotation or scale of its own, keeps
// them and its world values in a separate block, computed lazily and cached; a
// change marks the subtree dirty. Invariant: a dirty cached transform's
// descendants are all dirty or uncached. A transform with neither (tens of
// thousands of tiles) has no block: its world values are composed from its
// position and its parent's cache when read.
class Transform final : public Component {
public:
    Transform();
    ~Transform() override;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    float localEulerZ() const { return branch_ ? branch_->rotation : 0.0f; }
    void SetLocalEulerZ(float degrees);
    Vector3 localScale() const { return branch_ ? branch_->scale : Vector3{1.0f, 1.0f, 1.0f}; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    void SetPosition(Vector3 p);
    // World rotation about z in degrees.
    float eulerZ() const;
    void SetEulerZ(float degrees);
    // Product of the scales up the hierarchy (rotation is not folded in).
    Vector3 lossyScale() const;

    Vector2 TransformPoint(Vector2 local) const;
    Vector2 InverseTransformPoint(Vector2 world) const;
    Vector2 TransformVector(Vector2 local) const;

    Transform* parent() const { return parent_; }
    // Reparents; with worldPositionStays the world position, rotation and scale
    // are kept, otherwise the local values are. A parent inside this subtree is refused.
    bool SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return branch_ ? static_cast<int>(branch_->children.size()) : 0; }
    Transform* GetChild(int index) const { return branch_->children[static_cast<size_t>(index)]; }
    Transform* Find(std::string_view childName) const;  // direct children only
    bool IsChildOf(const Transform* other) const;       // true for itself too

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Changes whenever the world transform may have changed since it was last read.
    // Values come from one counter shared by every transform, so two reads of the
    // same transform compare equal only if it was not marked changed in between
    // (short of exactly 2^32 changes anywhere between the two reads).
    uint32_t version() const;

    // 2x3 affine world matrix: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
        Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
        float Determinant() const { return a * d - b * c; }
        Affine Inverse() const;
        Affine operator*(const Affine& o) const;
    };
    Affine worldMatrix() const;

private:
    friend class GameObject;
    friend class Scene;

    struct World {
        Affine matrix;
        float z = 0.0f;
        float rotation = 0.0f;
        Vector3 lossyScale{1.0f, 1.0f, 1.0f};
    };
    // Children, local rotation and scale, and the cached world values of a
    // transform that has children or turns or scales.
    struct Branch {
        std::vector<Transform*> children;
        World world;
        float rotation = 0.0f;
        Vector3 scale{1.0f, 1.0f, 1.0f};
        bool dirty = true;
        // Set while destroyed children wait in `children` for the end of the destroy flush.
        bool childrenNeedCompaction = false;
    };

    void MarkDirty();
    void ForceMarkDirty();
    static void NotifyListeners(GameObject& go);
    // The world values: the cache of a branch, composed anew for a leaf.
    World ComputeWorld() const;
    const World& CachedWorld() const;  // branches only
    Branch& MakeBranch();
    std::vector<Transform*>& Children();  // makes this a branch
    const std::vector<Transform*>& ChildList() const;
    std::vector<Transform*>& Siblings() const;

    // Ordered by size: an object per tile makes every padding byte count.
    Vector3 localPosition_;
    uint32_t version_ = 0;
    Transform* parent_ = nullptr;
    std::unique_ptr<Branch> branch_;
};

}  // namespace engine
