#pragma once

#include <memory>
#include <string>

#include "engine/core/Signal.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace tessera {

// What the screens ask of the subsystems above the interface: the world being
// entered, the players and the chat. The composition layer installs the
// implementation; until then every answer is the silent default, and the
// screens fall back to their own plain behaviour (an enter request sent from
// here, no chat). Main thread only.
class UIHooks {
public:
    virtual ~UIHooks() = default;

    // The world model's world name; empty without a world model.
    virtual std::string WorldName() const { return {}; }
    virtual void SetWorldName(const std::string& name) {}
    // The claim price of the current world.
    virtual int WorldValue() const { return 0; }
    // The enter-world request, which also puts the loading screen up; false
    // when it could not be sent (the screens then send their own).
    virtual bool SendIntoGame() { return false; }
    // Sets bio, role and level of a known player; false when the id is unknown.
    virtual bool UpdatePlayer(int id, const std::string& bio, int role, int level) { return false; }
    // Shows a user name on one of the screens' labels; false when the label
    // has no name display of the layers above (the screens then set its text).
    virtual bool ShowUserName(engine::Text& label, const std::string& name) { return false; }
    // The object a player's chat bubble follows (the player object's first
    // child); null when the id is not in the players table.
    virtual engine::GameObject* PlayerAnchor(int id) const { return nullptr; }
    // How far above its anchor a player's chat bubble sits this frame, so it
    // clears the name tags stacked there; 0 when the id is unknown.
    virtual float BubbleLift(int id) const { return 0.0f; }

    static UIHooks& Current();
    // Null restores the silent default. Returns the hooks it replaces, so an
    // override can pass the questions it does not answer on to them.
    static std::unique_ptr<UIHooks> Install(std::unique_ptr<UIHooks> hooks);
};

// The local player's movement controller as the on-screen controls see it.
// The movement subsystem joins while a local player exists.
class LocalMovement {
public:
    virtual ~LocalMovement() = default;
    // A local player with a rigid body exists.
    virtual bool HasBody() const = 0;
    virtual bool noClip() const = 0;
    virtual bool inWater() const = 0;
    virtual float movementSpeed() const = 0;
    virtual float verticalSpeed() const = 0;
    virtual void Move(float horizontal, float vertical) = 0;
    virtual void Jump() = 0;

    // The controller that joined last and is still connected; null when none.
    static LocalMovement* Current();
    // `movement` is current until the connection ends (or a later one joins).
    [[nodiscard]] static engine::Connection Join(LocalMovement& movement);
};

}  // namespace tessera
