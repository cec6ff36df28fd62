#pragma once

#include <memory>

#include "engine/core/Vector2.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace tessera {

// The scene's templates that the players subsystem copies. The scene installs
// them; until it does, nothing is built and spawning does nothing. Main thread.
class PlayerTemplates {
public:
    virtual ~PlayerTemplates() = default;

    // A fresh player tree: the root holds the body renderer, its
    // AnimationSystem and a PlayerManager; child 1 is the nickname anchor;
    // child 2 holds the nine costume layers, each a renderer with an
    // AnimationSystem. Built inactive, so the caller finishes it first.
    virtual engine::GameObject* CreatePlayer() { return nullptr; }
    // A nickname label (a rich text) under `parent`.
    virtual engine::GameObject* CreateNickname(engine::Transform* parent) { return nullptr; }
    // The one-shot effect object (it carries an EffectSystem) under `parent`.
    virtual engine::GameObject* CreateEffect(engine::Transform* parent) { return nullptr; }
    // A sign bar under `parent`; its first child's text shows the sign's text.
    virtual engine::GameObject* CreateSignBar(engine::Transform* parent) { return nullptr; }

    static PlayerTemplates& Current();
    // Null puts the silent default back.
    static void Install(std::unique_ptr<PlayerTemplates> templates);
};

}  // namespace tessera
