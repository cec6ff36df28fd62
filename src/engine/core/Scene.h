#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/PhaseList.h"
#include "engine/core/Ref.h"

namespace engine {

class RoutineScheduler;

// Owns every GameObject of the running game and drives the component phases.
// Objects and components are kept in creation order; destroyed entries leave
// holes that are compacted once they outnumber the live ones, so a destroy
// flush costs time linear in what it destroys.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene new objects go to (the most recently created live scene).
    static Scene* Current();

    GameObject* CreateObject(std::string name, Transform* parent);

    // Queues destruction at the end of the frame (or after `delay` seconds of scene time).
    void Destroy(Object* object, float delay);
    // Destroys now: OnDisable/OnDestroy run and the memory is gone when it returns.
    void DestroyImmediate(Object* object);
    // Runs the queued and due destroys; the engine calls it once per frame.
    void FlushDestroys();

    // Runs Start for components enabled since the last call.
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void NotifyApplicationQuit();

    RoutineScheduler& routines() { return *routines_; }

    // How many components each phase visits (for tools and tests).
    size_t PhaseListSize(UpdatePhase phase) const;

    const std::vector<Transform*>& roots() const { return roots_; }
    // Every live object in creation order (includes inactive ones; skip nulls).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    size_t ObjectCount() const { return liveObjects_; }

    // A builder scope: while one is open, Awake and OnEnable are held back and run
    // when the outermost scope closes, so a template's whole tree exists first.
    class BuildScope {
    public:
        BuildScope();
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
    };

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void Register(Component* c);
    void QueueStart(Component* c);
    void Activate(Component* c);  // Awake (once) and OnEnable when due
    void PropagateActive(GameObject* go, bool parentActive);
    void MarkTreeDead(GameObject* go, std::vector<GameObject*>& out);
    void KillComponent(Component* c);
    void Unlist(Component* c);
    // Puts c in or out of the phase's list after a change of its wishes or of its type's report.
    void UpdateListing(Component* c, uint8_t bit);
    PhaseList& ListFor(uint8_t bit);
    void RunList(PhaseList& list, void (Component::*method)(), uint8_t bit);
    void ReleaseObjects(std::vector<GameObject*>& objects);

    std::vector<std::unique_ptr<GameObject>> objects_;
    size_t liveObjects_ = 0;
    size_t objectHoles_ = 0;
    std::vector<Transform*> roots_;
    bool rootsNeedCompaction_ = false;

    PhaseList fixedList_{static_cast<uint8_t>(UpdatePhase::FixedUpdate)};
    PhaseList updateList_{static_cast<uint8_t>(UpdatePhase::Update)};
    PhaseList lateList_{static_cast<uint8_t>(UpdatePhase::LateUpdate)};
    uint32_t nextOrder_ = 0;
    // Refs, so a component destroyed before its Start simply drops out.
    std::vector<Ref<Component>> startQueue_;

    std::vector<Ref<Object>> destroyQueue_;
    struct Delayed {
        Ref<Object> target;
        double due;
    };
    std::vector<Delayed> delayed_;

    int buildDepth_ = 0;
    std::vector<Ref<Component>> heldBack_;

    std::unique_ptr<RoutineScheduler> routines_;
    Scene* previous_ = nullptr;
    // This scene's place in detail::g_sceneSlots, which its objects name it by.
    uint16_t slot_ = 0;
};

// Free functions in the style of the engines game code is used to.
void Destroy(Object* object, float delay = 0.0f);
void DestroyImmediate(Object* object);

// Every component of type T in the current scene, in creation order.
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    Scene* scene = Scene::Current();
    if (!scene) return out;
    for (const auto& go : scene->objects()) {
        if (!go || go->IsPendingDestroy()) continue;
        if (!includeInactive && !go->activeInHierarchy()) continue;
        for (const auto& c : go->components()) {
            if (c->IsPendingDestroy()) continue;
            if (!includeInactive && !c->enabled()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    return out;
}

template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine
