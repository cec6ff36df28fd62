/*
 * Creates scene objects through their scene, attaches components, switches objects on and off, and
 * looks them up by name or tag. The lookups walk the current scene's object list from the front,
 * so their cost grows with the number of objects. They pass over empty entries, objects waiting to
 * be destroyed and inactive ones.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

// An object per tile and per shadow: a world pays each byte added here tens of thousands of times.
static_assert(sizeof(void*) != 8 || sizeof(GameObject) == 120, "GameObject changed size");

// The parent's scene wins over the current one, so a child joins the scene its parent is in.
// Returns null only after logging when there is neither.
GameObject* GameObject::Create(std::string name, Transform* parent) {
    Scene* scene = parent ? parent->gameObject()->scene() : Scene::Current();
    if (!scene) {
        Log::Error("GameObject::Create called with no scene");
        return nullptr;
    }
    return scene->CreateObject(std::move(name), parent);
}

GameObject::GameObject(std::string n, Scene* scene) : name(n), sceneSlot_(scene->slot_) {}

const SharedName& GameObject::UntaggedTag() {
    // Never freed, so the reference stays valid while other statics are torn down at exit.
    static const SharedName* untagged = new SharedName("Untagged");
    return *untagged;
}

GameObject::~GameObject() = default;

void GameObject::Attach(ComponentPtr component) {
    Component* c = component.get();
    // The owner is set before Register, so the scene receives a component that already knows its
    // object.
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    scene()->Register(c);
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value || IsPendingDestroy()) return;
    activeSelf_ = value;
    Transform* p = transform_.parent();
    // A root counts as having an active parent. Under an inactive parent, SetActive(true) sets
    // activeSelf_ but passes false down.
    scene()->PropagateActive(this, p ? p->gameObject()->activeInHierarchy() : true);
}

GameObject* GameObject::Find(std::string_view name) {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    for (const auto& go : scene->objects()) {
        if (go && !go->IsPendingDestroy() && go->activeInHierarchy_ && go->name == name) return go.get();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    for (const auto& go : scene->objects()) {
        if (go && !go->IsPendingDestroy() && go->activeInHierarchy_ && go->tag == tag) return go.get();
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    Scene* scene = Scene::Current();
    if (!scene) return out;
    for (const auto& go : scene->objects()) {
        if (go && !go->IsPendingDestroy() && go->activeInHierarchy_ && go->tag == tag)
            out.push_back(go.get());
    }
    return out;
}

}  // namespace engine
