#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentList.h"
#include "engine/core/Object.h"
#include "engine/core/SharedName.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

namespace detail {
// The live scenes by slot: an object names its scene by a 16-bit slot rather
// than a pointer, which with tens of thousands of tile objects is worth a word
// each. Slots are handed out and taken back by Scene; an object never outlives
// its scene, so its slot always names it.
inline constinit Scene** g_sceneSlots = nullptr;
}  // namespace detail

// A scene object: a name, a tag, a layer, an active flag, a Transform and
// components. The Scene owns it; destroy it with engine::Destroy.
class GameObject final : public Object {
public:
    // Creates an object in the current scene, under `parent` when given.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

private:
    // First, so that they fill the word the base class ends with.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;

public:
    int layer = 0;
    // Shared texts: objects named or tagged alike hold one pooled copy.
    SharedName name;
    SharedName tag = UntaggedTag();

    Transform* transform() const { return &transform_; }
    Scene* scene() const { return detail::g_sceneSlots[sceneSlot_]; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        T* raw = new T(std::forward<Args>(args)...);
        static_cast<Component*>(raw)->typePhases_ = Component::PhasesOf<T>();
        Attach(ComponentPtr(raw));
        return raw;
    }

    // The first component of type T that is not waiting to be destroyed.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->IsPendingDestroy()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (c->IsPendingDestroy()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // Searches this object, then its descendants depth first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitTree(includeInactive, [&](const GameObject& go) {
            for (T* t : go.GetComponents<T>())
                out.push_back(t);
            return true;
        });
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const;

    void SetActive(bool value);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    // The first active object with this name / tag, or null.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // The Transform first, then the others in the order added.
    const ComponentList& components() const { return components_; }

    GameObject(std::string name, Scene* scene);
    ~GameObject() override;

private:
    static const SharedName& UntaggedTag();
    friend class Scene;
    friend class Transform;
    friend class Component;

    void Attach(ComponentPtr component);
    // Calls fn on this object and its descendants (pre-order) until fn returns false.
    template <typename Fn>
    bool VisitTree(bool includeInactive, Fn&& fn) const;

    // Part of the object, so that an object is one allocation; declared before the
    // component list, which is destroyed first, so components may read it while they go.
    mutable Transform transform_;
    ComponentList components_;
    // Components that asked for OnTransformChanged; the transform code skips the scan at zero.
    uint16_t transformListeners_ = 0;
    uint16_t sceneSlot_ = 0;
    int sceneIndex_ = -1;
};

template <typename T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace engine

namespace engine {

template <typename Fn>
bool GameObject::VisitTree(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!fn(*this)) return false;
    for (int i = 0; i < transform_.childCount(); ++i) {
        if (!transform_.GetChild(i)->gameObject()->VisitTree(includeInactive, fn)) return false;
    }
    return true;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    }
    return nullptr;
}

}  // namespace engine
