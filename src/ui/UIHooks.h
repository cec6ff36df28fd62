#pragma once

#include <functional>
#include <string>

namespace tessera {

// What the screens ask of subsystems that install themselves on top of the
// interface: the world being entered, the local player's movement and the
// chat. Each hook may be left empty; the screens then fall back to their own
// plain behaviour (a world name kept here, an enter request sent from here, no
// movement). Main thread only.
struct UIHooks {
    // The world name of the world model.
    static inline std::function<std::string()> getWorldName;
    static inline std::function<void(const std::string&)> setWorldName;
    // The claim price of the current world.
    static inline std::function<int()> getWorldValue;
    // The enter-world request, which also puts the loading screen up; false
    // when it could not be sent (the screens then send their own).
    static inline std::function<bool()> sendIntoGame;
    // Sets bio, role and level of a known player; false when the id is unknown.
    static inline std::function<bool(int id, const std::string& bio, int role, int level)> updatePlayer;
    // Opens or closes the chat input (Return), and moves the chat bubbles.
    static inline std::function<void()> toggleChat;
    static inline std::function<void()> moveChatBubbles;

    // Back to the fallbacks (tests).
    static void Reset();

    static std::string WorldName();
    static void SetWorldName(const std::string& name);
    static int WorldValue();
};

// The local player's movement controller as the on-screen controls see it.
// The movement subsystem installs one while a local player exists.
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

    // Not owned; null when no local player exists.
    static LocalMovement* Current();
    static void Install(LocalMovement* movement);
};

}  // namespace tessera
