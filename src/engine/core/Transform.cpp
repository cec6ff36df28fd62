/*
 * Keeps a tree of 2D transforms and derives world matrix, depth, rotation and scale from local
 * values and the parent chain. A leaf stores only a position and computes its world on each read;
 * a transform given children, rotation or scale gets a Branch, which caches the world behind a
 * dirty flag. Setters change the local value and then mark the subtree dirty, which hands out
 * versions and notifies listening components. Reads go through ComputeWorld, which cleans stale
 * ancestors first.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

// One counter serves every transform, so until it wraps no two changes get the same version.
uint32_t g_versionCounter = 0;

uint32_t NextVersion() {
    // 0 is the version of a transform never marked changed; skip it when the counter wraps.
    if (++g_versionCounter == 0) ++g_versionCounter;
    return g_versionCounter;
}

// Scales, then turns, then moves: (a, b) is where the local x axis lands and (c, d) the y axis. 90
// degrees with scale (2, 3) gives about a=0, b=2, c=-3, d=0.
Transform::Affine Compose(Vector3 position, float degrees, Vector3 scale) {
    float cs = 1.0f;
    float sn = 0.0f;
    if (degrees != 0.0f) {
        float rad = degrees * Mathf::Deg2Rad;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    Transform::Affine m;
    m.a = cs * scale.x;
    m.b = sn * scale.x;
    m.c = -sn * scale.y;
    m.d = cs * scale.y;
    m.tx = position.x;
    m.ty = position.y;
    return m;
}

// A parent flattened on one axis gives a local scale of 0 there, not infinity or NaN.
float SafeDiv(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

}  // namespace

Transform::Affine Transform::Affine::Inverse() const {
    float det = Determinant();
    Affine r;
    // A flattened matrix has no inverse, so this returns a fixed fallback instead of dividing by
    // zero.
    if (det == 0.0f) {
        r.a = r.d = 0.0f;
        r.tx = -tx;
        r.ty = -ty;
        return r;
    }
    float inv = 1.0f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Undoes the translation through the inverted axes, so r.a to r.d must be set first.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// The product applies `o` first and then this matrix, hence parent * local when worlds are built.
Transform::Affine Transform::Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Transform::Transform() : Component(true) {}

// Walks the subtree even when this transform was already dirty, so every
// descendant gets a new version.
void Transform::ForceMarkDirty() {
    // Gets past MarkDirty's early return; otherwise a second change to a dirty branch would take
    // no new version and reach no listener.
    if (branch_) branch_->dirty = false;
    MarkDirty();
}

Transform::~Transform() = default;

void Transform::MarkDirty() {
    if (branch_) {
        // The children were already visited when this branch turned dirty, so the walk can stop
        // here.
        if (branch_->dirty) return;
        branch_->dirty = true;
    }
    // Flag and version are set before listeners run, so a listener reading this transform gets its
    // new state.
    version_ = NextVersion();
    if (GameObject* go = gameObject(); go && go->transformListeners_ > 0) NotifyListeners(*go);
    if (branch_) {
        for (Transform* child : branch_->children)
            child->MarkDirty();
    }
}

void Transform::NotifyListeners(GameObject& go) {
    for (const auto& c : go.components_) {
        if (c->notifyTransform_ && !c->dead_) c->OnTransformChanged();
    }
}

Transform::World Transform::ComputeWorld() const {
    if (branch_) return CachedWorld();
    // A leaf neither turns nor scales (those would have made it a branch).
    constexpr float rotation = 0.0f;
    constexpr Vector3 scale{1.0f, 1.0f, 1.0f};
    World w;
    Affine local = Compose(localPosition_, rotation, scale);
    if (parent_) {
        const World& p = parent_->CachedWorld();
        w.matrix = p.matrix * local;
        w.z = p.z + localPosition_.z;
        bool mirrored = p.matrix.Determinant() < 0.0f;
        w.rotation = p.rotation + (mirrored ? -rotation : rotation);
        w.lossyScale = Vector3::Scale(p.lossyScale, scale);
    } else {
        w.matrix = local;
        w.z = localPosition_.z;
        w.rotation = rotation;
        w.lossyScale = scale;
    }
    return w;
}

// Needs a branch. A parent has one because Siblings() adds children through Children(). Recursion
// refreshes stale ancestors first, so a clean branch never sits on a dirty parent chain.
const Transform::World& Transform::CachedWorld() const {
    Branch& b = *branch_;
    if (!b.dirty) return b.world;
    Affine local = Compose(localPosition_, b.rotation, b.scale);
    if (parent_) {
        const World& p = parent_->CachedWorld();
        b.world.matrix = p.matrix * local;
        b.world.z = p.z + localPosition_.z;
        // A mirroring parent reverses the child's turn: parent 30 and child 20 give 10, not 50.
        bool mirrored = p.matrix.Determinant() < 0.0f;
        b.world.rotation = p.rotation + (mirrored ? -b.rotation : b.rotation);
        b.world.lossyScale = Vector3::Scale(p.lossyScale, b.scale);
    } else {
        b.world.matrix = local;
        b.world.z = localPosition_.z;
        b.world.rotation = b.rotation;
        b.world.lossyScale = b.scale;
    }
    b.dirty = false;
    return b.world;
}

// Callers write the new rotation or scale after this returns, so they must mark the transform
// dirty afterwards.
Transform::Branch& Transform::MakeBranch() {
    if (!branch_) {
        // Filled at once: a clean cache reports its next change to listeners, as a leaf would.
        branch_ = std::make_unique<Branch>();
        CachedWorld();
    }
    return *branch_;
}

std::vector<Transform*>& Transform::Children() {
    return MakeBranch().children;
}

const std::vector<Transform*>& Transform::ChildList() const {
    static const std::vector<Transform*> none;
    return branch_ ? branch_->children : none;
}

void Transform::SetLocalPosition(Vector3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    ForceMarkDirty();
}

void Transform::SetLocalEulerZ(float degrees) {
    // Tested before MakeBranch, so writing the current value doesn't turn a leaf into a branch.
    if (degrees == localEulerZ()) return;
    MakeBranch().rotation = degrees;
    ForceMarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    if (s == localScale()) return;
    MakeBranch().scale = s;
    ForceMarkDirty();
}

Vector3 Transform::position() const {
    const World w = ComputeWorld();
    return {w.matrix.tx, w.matrix.ty, w.z};
}

// Maps the world point back through the parent. With the parent at (10, 5), turned 90 degrees and
// scaled by 2, world (10, 7) becomes local (1, 0). Depth is only offset, never scaled.
void Transform::SetPosition(Vector3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    const World& pw = parent_->CachedWorld();
    Vector2 local = pw.matrix.Inverse().Apply({p.x, p.y});
    SetLocalPosition({local.x, local.y, p.z - pw.z});
}

float Transform::eulerZ() const {
    return ComputeWorld().rotation;
}

void Transform::SetEulerZ(float degrees) {
    if (!parent_) {
        SetLocalEulerZ(degrees);
        return;
    }
    const World& pw = parent_->CachedWorld();
    // Mirrors the sign rule in CachedWorld: world 10 under a mirrored parent at 30 gives -20,
    // stored as 20.
    bool mirrored = pw.matrix.Determinant() < 0.0f;
    float local = degrees - pw.rotation;
    SetLocalEulerZ(mirrored ? -local : local);
}

Vector3 Transform::lossyScale() const {
    return ComputeWorld().lossyScale;
}

Transform::Affine Transform::worldMatrix() const {
    return ComputeWorld().matrix;
}

Vector2 Transform::TransformPoint(Vector2 local) const {
    return worldMatrix().Apply(local);
}

Vector2 Transform::InverseTransformPoint(Vector2 world) const {
    return worldMatrix().Inverse().Apply(world);
}

Vector2 Transform::TransformVector(Vector2 local) const {
    return worldMatrix().ApplyVector(local);
}

uint32_t Transform::version() const {
    // A read leaves a cached transform clean, so its next change is a new version.
    if (branch_) CachedWorld();
    return version_;
}

// Returns the live list, so edits change the real order. Without a parent, the object must be in a
// scene.
std::vector<Transform*>& Transform::Siblings() const {
    return parent_ ? parent_->Children() : gameObject()->scene()->roots_;
}

// A transform counts as its own child here, which lets SetParent refuse both itself and its
// descendants with one test.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == other) return true;
    }
    return false;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return const_cast<Transform*>(t);
}

// Looks at direct children only and returns the first match in sibling order.
Transform* Transform::Find(std::string_view childName) const {
    if (!branch_) return nullptr;
    for (Transform* c : branch_->children) {
        if (!c->gameObject()->IsPendingDestroy() && c->gameObject()->name == childName) return c;
    }
    return nullptr;
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return true;
    if (newParent && newParent->IsChildOf(this)) return false;
    Scene* scene = gameObject()->scene();
    if (newParent && newParent->gameObject()->scene() != scene) return false;

    // Read before parent_ changes; afterwards these would be computed from the new parent.
    Vector3 worldPos = position();
    float worldRot = eulerZ();
    Vector3 worldScale = lossyScale();

    // Siblings() depends on parent_, so the old list must be fetched before the switch and the new
    // one after.
    auto& from = Siblings();
    from.erase(std::remove(from.begin(), from.end(), this), from.end());
    parent_ = newParent;
    Siblings().push_back(this);

    if (worldPositionStays) {
        Vector3 scale = worldScale;
        if (parent_) {
            Vector3 ps = parent_->lossyScale();
            // World scale 6 under a parent scale of 2 becomes local 3.
            scale = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
        }
        if (scale != localScale()) MakeBranch().scale = scale;
        ForceMarkDirty();
        SetEulerZ(worldRot);
        SetPosition(worldPos);
    }
    // With worldPositionStays false the local values are untouched, yet the world still changes
    // with the parent.
    ForceMarkDirty();

    GameObject* go = gameObject();
    // A root counts as having an active parent.
    scene->PropagateActive(go, parent_ ? parent_->gameObject()->activeInHierarchy() : true);
    return true;
}

int Transform::GetSiblingIndex() const {
    const auto& s = Siblings();
    auto it = std::find(s.begin(), s.end(), this);
    return it == s.end() ? -1 : static_cast<int>(it - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& s = Siblings();
    auto it = std::find(s.begin(), s.end(), this);
    if (it == s.end()) return;
    // Erasing first makes `index` the final position: moving A to 2 in [A, B, C] leaves [B, C],
    // then gives [B, C, A].
    s.erase(it);
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    auto& s = Siblings();
    // The size is one past the last valid index once this is erased; SetSiblingIndex clamps it to
    // the end.
    SetSiblingIndex(static_cast<int>(s.size()));
}

}  // namespace engine
