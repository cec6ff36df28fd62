/*
 * Owns the scene's objects and takes their components through Awake, OnEnable, Start, the
 * per-frame phases and destruction. Register lists a component for its phases and activates it, or
 * holds it back while a BuildScope is open; activation queues its Start, and the phases pass over
 * it until RunStarts has begun it. Destroy queues its target, and FlushDestroys marks whole trees
 * dead, runs their callbacks and then frees the memory in bulk. Callbacks may create, disable or
 * destroy things midway, which is why queues are swapped out before they are walked and state
 * flags are set before the calls.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

Scene* g_current = nullptr;

// The slots of detail::g_sceneSlots: how many exist, and which are free. Never
// destroyed, like the table, which objects read while statics go at exit.
struct SceneSlotTable {
    size_t capacity = 0;
    std::vector<uint16_t> free;
};

SceneSlotTable& SlotTable() {
    static auto* table = new SceneSlotTable();
    return *table;
}

uint16_t TakeSceneSlot(Scene* scene) {
    SceneSlotTable& t = SlotTable();
    if (t.free.empty()) {
        // Every live scene holds a slot; a program with more than 65,536 at
        // once would be building them in a loop it never unwinds.
        if (t.capacity > UINT16_MAX) {
            Log::Error("Too many scenes alive at once");
            std::abort();
        }
        // Capacity runs 8, 16, 32 and so on up to 65,536, the number of distinct uint16_t indexes.
        const size_t grown = t.capacity == 0 ? 8 : std::min<size_t>(t.capacity * 2, size_t{UINT16_MAX} + 1);
        // The trailing parentheses zero the array, so slots not yet taken read as null.
        auto** slots = new Scene*[grown]();
        std::copy_n(detail::g_sceneSlots, t.capacity, slots);
        delete[] detail::g_sceneSlots;
        detail::g_sceneSlots = slots;
        // Pushed from high to low so that pop_back hands out the lowest new slot first: 0, then 1,
        // then 2.
        for (size_t i = grown; i > t.capacity; --i)
            t.free.push_back(static_cast<uint16_t>(i - 1));
        t.capacity = grown;
    }
    const uint16_t slot = t.free.back();
    t.free.pop_back();
    detail::g_sceneSlots[slot] = scene;
    return slot;
}

void GiveBackSceneSlot(uint16_t slot) {
    // Emptied before reuse, so a lookup through this slot finds no scene until another one takes
    // it.
    detail::g_sceneSlots[slot] = nullptr;
    SlotTable().free.push_back(slot);
}

constexpr double kTimeEpsilon = 1e-6;

template <typename T>
void CompactNulls(std::vector<T*>& v) {
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
}

}  // namespace

// previous_ records the current scene before the body replaces it, which lets the destructor hand
// back to it.
Scene::Scene()
    : routines_(std::make_unique<RoutineScheduler>()), previous_(g_current), slot_(TakeSceneSlot(this)) {
    g_current = this;
}

Scene::~Scene() {
    // Routines first: their frames may hold references into components.
    routines_->StopEverything();
    // Runs the OnDisable and OnDestroy callbacks while the objects are still allocated. The
    // collected list goes unused, as the sweep below frees everything.
    std::vector<GameObject*> dying;
    for (Transform* root : roots_) {
        if (root) MarkTreeDead(root->gameObject(), dying);
    }
    fixedList_.Clear();
    updateList_.Clear();
    lateList_.Clear();
    startQueue_.clear();
    roots_.clear();
    // Children are owned by objects_ too; release everything in one sweep.
    for (auto& go : objects_) {
        if (go) {
            for (auto& c : go->components_)
                c.reset();
        }
    }
    objects_.clear();
    // A scene that is no longer current leaves g_current alone, so a newer scene stays in place.
    if (g_current == this) g_current = previous_;
    // Given back last, so the slot still leads to this scene while its objects and components are
    // being freed.
    GiveBackSceneSlot(slot_);
}

Scene* Scene::Current() {
    return g_current;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(std::move(name), this);
    GameObject* go = owned.get();
    // Lets ReleaseObjects find the owning entry without a search; compaction must keep it up to
    // date.
    go->sceneIndex_ = static_cast<int>(objects_.size());
    objects_.push_back(std::move(owned));
    ++liveObjects_;

    Transform* t = go->transform();
    t->gameObject_ = go;
    // Transforms have no Awake or Start step here: they are marked as past both and do not go
    // through Register.
    t->awoken_ = true;
    t->started_ = true;
    go->components_.push_back(ComponentPtr(t));
    if (parent) {
        t->parent_ = parent;
        parent->Children().push_back(t);
        go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
    } else {
        roots_.push_back(t);
    }
    return go;
}

void Scene::Register(Component* c) {
    if (c->isTransform_) return;
    c->order_ = nextOrder_++;
    c->registered_ = true;
    // The phases the type has, minus those this component turned off: with Update and LateUpdate
    // in the type and Update off, it joins lateList_ alone. Inactive components are listed too,
    // and RunList passes over them.
    const uint8_t wanted = c->typePhases_ & static_cast<uint8_t>(~c->offPhases_);
    if (wanted & static_cast<uint8_t>(UpdatePhase::FixedUpdate)) fixedList_.Append(c);
    if (wanted & static_cast<uint8_t>(UpdatePhase::Update)) updateList_.Append(c);
    if (wanted & static_cast<uint8_t>(UpdatePhase::LateUpdate)) lateList_.Append(c);
    if (buildDepth_ > 0) {
        heldBack_.emplace_back(c);
        return;
    }
    if (c->gameObject_->activeInHierarchy()) Activate(c);
}

// Awake runs once in a component's life, OnEnable on each change to enabled and active. Both flags
// are set before their callbacks, so a nested call cannot run the same callback twice.
void Scene::Activate(Component* c) {
    if (c->pendingDestroy_ || c->dead_) return;
    Ref<Component> guard(c);
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        // Awake may have destroyed the component immediately; the guard looks it up by id, so c is
        // not touched after it is gone.
        if (!guard) return;
    }
    // Awake may have deactivated the object or destroyed the component.
    if (c->pendingDestroy_ || !c->gameObject_->activeInHierarchy()) return;
    if (c->enabled_ && !c->onEnabled_) {
        c->onEnabled_ = true;
        c->OnEnable();
        if (guard && !c->started_) QueueStart(c);
    }
}

void Scene::QueueStart(Component* c) {
    // Keeps a component that is toggled several times before its Start from being queued twice.
    if (c->startQueued_ || c->started_) return;
    c->startQueued_ = true;
    startQueue_.emplace_back(c);
}

// An object is active in the hierarchy when its own flag and its parent's state are both true. An
// active child under an inactive parent is therefore off, and comes back on with the parent
// without its own flag changing.
void Scene::PropagateActive(GameObject* go, bool parentActive) {
    bool now = parentActive && go->activeSelf_;
    bool before = go->activeInHierarchy_;
    if (now != before) {
        go->activeInHierarchy_ = now;
        // Indexed, with the size read anew each round, because OnEnable or OnDisable may add
        // components to this object.
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c->isTransform_ || c->pendingDestroy_) continue;
            if (now) {
                if (buildDepth_ > 0) {
                    heldBack_.emplace_back(c);
                } else {
                    Activate(c);
                }
            } else {
                if (c->onEnabled_) {
                    c->onEnabled_ = false;
                    c->OnDisable();
                }
                // Deactivation ends the component's routines for good; reactivating does not
                // resume them. Its pending invokes remain.
                routines_->StopAll(c);
            }
        }
    }
    // Children are visited even if this object's state did not change; each compares against its
    // own stored state, so unchanged ones get no callbacks.
    Transform* t = go->transform();
    const auto& children = t->ChildList();
    for (size_t i = 0; i < children.size(); ++i) {
        Transform* child = children[i];
        if (child && !child->gameObject()->dead_) PropagateActive(child->gameObject(), now);
    }
}

Scene::BuildScope::BuildScope() {
    if (Scene* s = Scene::Current()) ++s->buildDepth_;
}

Scene::BuildScope::~BuildScope() {
    Scene* s = Scene::Current();
    // Closing an inner scope just lowers the depth; the outermost one goes on to release what was
    // held.
    if (!s || --s->buildDepth_ > 0) return;
    std::vector<Ref<Component>> held;
    // The depth is zero by now, so components created by these Awakes activate directly, and an
    // Awake that opens its own scope fills a fresh list.
    held.swap(s->heldBack_);
    for (const Ref<Component>& r : held) {
        Component* c = r.Get();
        // Components on inactive objects are dropped here; PropagateActive activates them when
        // their object is switched on.
        if (c && c->gameObject_->activeInHierarchy()) s->Activate(c);
    }
}

void Scene::RunStarts() {
    if (startQueue_.empty()) return;
    std::vector<Ref<Component>> queue;
    // Components that become enabled during a Start go into the fresh queue and wait for the next
    // call.
    queue.swap(startQueue_);
    for (const Ref<Component>& r : queue) {
        Component* c = r.Get();
        if (!c) continue;
        // Cleared even if Start is skipped below, so a component that is disabled now can be
        // queued again when it is next enabled.
        c->startQueued_ = false;
        if (c->started_ || c->pendingDestroy_ || c->gameObject_->pendingDestroy_ || !c->isActiveAndEnabled())
            continue;
        c->started_ = true;
        c->Start();
    }
}

// Entries appended while a phase runs (components created this frame) are not
// visited: they start next frame. A component whose class turns out not to
// override the phase's method leaves that list for good after its first call.
void Scene::RunList(PhaseList& list, void (Component::*method)(), uint8_t bit) {
    list.Walk([&](Component* c) {
        if (!c->started_ || c->pendingDestroy_) return false;
        if (!c->enabled_ || !c->gameObject_->activeInHierarchy()) return false;
        (c->*method)();
        // Returning true takes the component off the list. Clearing the type bit as well keeps
        // UpdateListing from putting it back.
        if (!(c->skipPhases_ & bit)) return false;
        c->typePhases_ &= static_cast<uint8_t>(~bit);
        return true;
    });
}

void Scene::RunFixedUpdate() {
    RunList(fixedList_, &Component::FixedUpdate, static_cast<uint8_t>(UpdatePhase::FixedUpdate));
}

void Scene::RunUpdate() {
    RunList(updateList_, &Component::Update, static_cast<uint8_t>(UpdatePhase::Update));
}

void Scene::RunLateUpdate() {
    RunList(lateList_, &Component::LateUpdate, static_cast<uint8_t>(UpdatePhase::LateUpdate));
}

PhaseList& Scene::ListFor(uint8_t bit) {
    if (bit == static_cast<uint8_t>(UpdatePhase::FixedUpdate)) return fixedList_;
    if (bit == static_cast<uint8_t>(UpdatePhase::Update)) return updateList_;
    // Expects a single phase bit; whatever is not FixedUpdate or Update is taken as LateUpdate.
    return lateList_;
}

void Scene::UpdateListing(Component* c, uint8_t bit) {
    // Before registration there is nothing to change, as Register reads the same masks when it
    // fills the lists.
    if (!c->registered_ || c->dead_) return;
    const bool wanted = (c->typePhases_ & bit) && !(c->offPhases_ & bit);
    if (wanted) {
        ListFor(bit).Rejoin(c);
    } else {
        ListFor(bit).Remove(c);
    }
}

size_t Scene::PhaseListSize(UpdatePhase phase) const {
    switch (phase) {
        case UpdatePhase::FixedUpdate:
            return fixedList_.size();
        case UpdatePhase::Update:
            return updateList_.size();
        case UpdatePhase::LateUpdate:
            return lateList_.size();
    }
    return 0;
}

void Scene::Unlist(Component* c) {
    fixedList_.Remove(c);
    updateList_.Remove(c);
    lateList_.Remove(c);
}

void Scene::NotifyApplicationQuit() {
    for (auto& go : objects_) {
        if (!go || go->dead_) continue;
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            // A component that has not had its Awake gets no quit call, just as it gets no
            // OnDestroy.
            if (!c->isTransform_ && c->awoken_ && !c->dead_) c->OnApplicationQuit();
        }
    }
}

void Scene::Destroy(Object* object, float delay) {
    if (!object || object->dead_) return;
    if (delay > 0.0f) {
        // The target is not marked pending, so it lives on normally until due. If it is destroyed
        // earlier, the Ref reads null and the entry lapses.
        delayed_.push_back({Ref<Object>(object), Time::time + delay});
        return;
    }
    if (auto* c = dynamic_cast<Component*>(object); c && c->isTransform_) {
        Log::Error("Can't destroy a Transform; destroy its GameObject instead");
        return;
    }
    // Repeated requests in one frame leave a single queue entry.
    if (object->pendingDestroy_) return;
    object->pendingDestroy_ = true;
    destroyQueue_.emplace_back(object);
}

// Ends a component's life but leaves its memory to the caller. The dead flag goes up first, so a
// destroy issued from OnDisable or OnDestroy returns early instead of running the callbacks again.
void Scene::KillComponent(Component* c) {
    if (c->dead_) return;
    c->pendingDestroy_ = true;
    c->dead_ = true;
    routines_->StopAll(c);
    if (c->onEnabled_) {
        c->onEnabled_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    // Keeps the object's count of transform listeners in step, since the object may outlive this
    // component.
    if (c->notifyTransform_) {
        c->notifyTransform_ = false;
        --c->gameObject_->transformListeners_;
    }
    Unlist(c);
}

void Scene::MarkTreeDead(GameObject* go, std::vector<GameObject*>& out) {
    // A child that was queued separately from its parent is collected once, whichever of the two
    // comes first.
    if (go->dead_) return;
    go->pendingDestroy_ = true;
    go->dead_ = true;
    out.push_back(go);
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->isTransform_) {
            c->pendingDestroy_ = c->dead_ = true;
            continue;
        }
        KillComponent(c);
    }
    Transform* t = go->transform();
    const auto& children = t->ChildList();
    for (size_t i = 0; i < children.size(); ++i)
        MarkTreeDead(children[i]->gameObject(), out);
}

void Scene::ReleaseObjects(std::vector<GameObject*>& dying) {
    // Detach every dying root from a living parent; each parent is compacted once.
    std::vector<Transform*> parents;
    for (GameObject* go : dying) {
        Transform* p = go->transform()->parent_;
        // No parent means the object sits in roots_, which is compacted once for the whole batch.
        if (p == nullptr) {
            rootsNeedCompaction_ = true;
        } else if (!p->gameObject()->dead_ && p->branch_ && !p->branch_->childrenNeedCompaction) {
            // The flag doubles as a duplicate check: with 100 dying children under one living
            // parent, the parent is added once and its child list filtered in one pass.
            p->branch_->childrenNeedCompaction = true;
            parents.push_back(p);
        }
    }
    auto isDead = [](Transform* t) { return t->gameObject()->dead_; };
    // Child lists and roots must be filtered before the objects are freed, because isDead reads
    // the flag through the dying objects.
    for (Transform* p : parents) {
        std::erase_if(p->Children(), isDead);
        p->branch_->childrenNeedCompaction = false;
    }
    if (rootsNeedCompaction_) {
        roots_.erase(std::remove_if(roots_.begin(), roots_.end(), isDead), roots_.end());
        rootsNeedCompaction_ = false;
    }
    for (GameObject* go : dying) {
        size_t index = static_cast<size_t>(go->sceneIndex_);
        objects_[index].reset();
        ++objectHoles_;
        --liveObjects_;
    }
    // With 65 holes and 64 live objects the vector is compacted; with 65 holes and 100 live it is
    // not. Small scenes thus avoid constant compaction, and larger ones spread its cost over many
    // destroys.
    if (objectHoles_ > 64 && objectHoles_ > liveObjects_) {
        size_t out = 0;
        for (auto& go : objects_) {
            if (!go) continue;
            // Survivors slide down in creation order, and each needs its new index or a later
            // release would reset the wrong entry.
            go->sceneIndex_ = static_cast<int>(out);
            objects_[out++] = std::move(go);
        }
        objects_.resize(out);
        objectHoles_ = 0;
    }
}

void Scene::FlushDestroys() {
    if (!delayed_.empty()) {
        auto due = [&](const Delayed& d) { return Time::time + kTimeEpsilon >= d.due; };
        // With a zero delay Destroy appends to destroyQueue_ and not to delayed_, so this walk is
        // undisturbed.
        for (const Delayed& d : delayed_) {
            if (due(d)) {
                if (Object* o = d.target.Get()) Destroy(o, 0.0f);
            }
        }
        delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), due), delayed_.end());
    }
    // OnDestroy may destroy more; keep going until the queue stays empty.
    while (!destroyQueue_.empty()) {
        std::vector<Ref<Object>> queue;
        queue.swap(destroyQueue_);
        std::vector<GameObject*> dying;
        std::vector<Component*> deadComponents;
        // The callbacks of the whole batch run before this pass frees its memory, so an OnDestroy
        // can still reach other objects dying with it.
        for (const Ref<Object>& r : queue) {
            Object* o = r.Get();
            // Null if something freed it directly, dead if an ancestor earlier in the batch
            // already took it along.
            if (!o || o->dead_) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                MarkTreeDead(go, dying);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                KillComponent(c);
                deadComponents.push_back(c);
            }
        }
        for (Component* c : deadComponents) {
            GameObject* go = c->gameObject_;
            if (go->dead_) continue;  // its object went too; released with it
            auto& list = go->components_;
            list.erase(
                std::remove_if(list.begin(), list.end(), [&](const ComponentPtr& p) { return p.get() == c; }),
                list.end());
        }
        ReleaseObjects(dying);
    }
}

// Follows the same steps as a flush, for one target. If Destroy had already queued it, the queued
// Ref reads null afterwards and the flush skips it.
void Scene::DestroyImmediate(Object* object) {
    if (!object || object->dead_) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        std::vector<GameObject*> dying;
        MarkTreeDead(go, dying);
        ReleaseObjects(dying);
        return;
    }
    auto* c = dynamic_cast<Component*>(object);
    if (!c) return;
    if (c->isTransform_) {
        Log::Error("Can't destroy a Transform; destroy its GameObject instead");
        return;
    }
    KillComponent(c);
    auto& list = c->gameObject_->components_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const ComponentPtr& p) { return p.get() == c; }),
               list.end());
}

void Destroy(Object* object, float delay) {
    // Goes to the current scene's queue, whichever scene the object belongs to; without a current
    // scene nothing happens.
    if (Scene* s = Scene::Current()) s->Destroy(object, delay);
}

void DestroyImmediate(Object* object) {
    if (Scene* s = Scene::Current()) s->DestroyImmediate(object);
}

}  // namespace engine
