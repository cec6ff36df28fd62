#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

uint64_t g_versionCounter = 0;

Transform::Affine Compose(Vector3 position, float degrees, Vector3 scale) {
    float rad = degrees * Mathf::Deg2Rad;
    float cs = std::cos(rad);
    float sn = std::sin(rad);
    Transform::Affine m;
    m.a = cs * scale.x;
    m.b = sn * scale.x;
    m.c = -sn * scale.y;
    m.d = cs * scale.y;
    m.tx = position.x;
    m.ty = position.y;
    return m;
}

float SafeDiv(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

}  // namespace

Transform::Affine Transform::Affine::Inverse() const {
    float det = Determinant();
    Affine r;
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
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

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

void Transform::MarkDirty() {
    if (dirty_) return;
    dirty_ = true;
    version_ = ++g_versionCounter;
    if (GameObject* go = gameObject(); go && go->transformListeners_ > 0) NotifyListeners(*go);
    for (Transform* child : children_)
        child->MarkDirty();
}

void Transform::NotifyListeners(GameObject& go) {
    for (const auto& c : go.components_) {
        if (c->notifyTransform_ && !c->dead_) c->OnTransformChanged();
    }
}

void Transform::Refresh() const {
    if (!dirty_) return;
    Affine local = Compose(localPosition_, localRotation_, localScale_);
    if (parent_) {
        parent_->Refresh();
        world_ = parent_->world_ * local;
        worldZ_ = parent_->worldZ_ + localPosition_.z;
        bool mirrored = parent_->world_.Determinant() < 0.0f;
        worldRotation_ = parent_->worldRotation_ + (mirrored ? -localRotation_ : localRotation_);
        lossyScale_ = Vector3::Scale(parent_->lossyScale_, localScale_);
    } else {
        world_ = local;
        worldZ_ = localPosition_.z;
        worldRotation_ = localRotation_;
        lossyScale_ = localScale_;
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(Vector3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    dirty_ = false;  // force the subtree walk so every descendant gets a new version
    MarkDirty();
}

void Transform::SetLocalEulerZ(float degrees) {
    if (degrees == localRotation_) return;
    localRotation_ = degrees;
    dirty_ = false;
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
}

Vector3 Transform::position() const {
    Refresh();
    return {world_.tx, world_.ty, worldZ_};
}

void Transform::SetPosition(Vector3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    parent_->Refresh();
    Vector2 local = parent_->world_.Inverse().Apply({p.x, p.y});
    SetLocalPosition({local.x, local.y, p.z - parent_->worldZ_});
}

float Transform::eulerZ() const {
    Refresh();
    return worldRotation_;
}

void Transform::SetEulerZ(float degrees) {
    if (!parent_) {
        SetLocalEulerZ(degrees);
        return;
    }
    parent_->Refresh();
    bool mirrored = parent_->world_.Determinant() < 0.0f;
    float local = degrees - parent_->worldRotation_;
    SetLocalEulerZ(mirrored ? -local : local);
}

Vector3 Transform::lossyScale() const {
    Refresh();
    return lossyScale_;
}

const Transform::Affine& Transform::worldMatrix() const {
    Refresh();
    return world_;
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

uint64_t Transform::version() const {
    Refresh();
    return version_;
}

std::vector<Transform*>& Transform::Siblings() const {
    return parent_ ? parent_->children_ : gameObject()->scene()->roots_;
}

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

Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_) {
        if (!c->gameObject()->IsPendingDestroy() && c->gameObject()->name == childName) return c;
    }
    return nullptr;
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return true;
    if (newParent && newParent->IsChildOf(this)) return false;
    Scene* scene = gameObject()->scene();
    if (newParent && newParent->gameObject()->scene() != scene) return false;

    Vector3 worldPos = position();
    float worldRot = eulerZ();
    Vector3 worldScale = lossyScale();

    auto& from = Siblings();
    from.erase(std::remove(from.begin(), from.end(), this), from.end());
    parent_ = newParent;
    Siblings().push_back(this);

    if (worldPositionStays) {
        if (parent_) {
            Vector3 ps = parent_->lossyScale();
            localScale_ = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y),
                           SafeDiv(worldScale.z, ps.z)};
        } else {
            localScale_ = worldScale;
        }
        dirty_ = false;
        MarkDirty();
        SetEulerZ(worldRot);
        SetPosition(worldPos);
    }
    dirty_ = false;
    MarkDirty();

    GameObject* go = gameObject();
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
    s.erase(it);
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    auto& s = Siblings();
    SetSiblingIndex(static_cast<int>(s.size()));
}

}  // namespace engine
