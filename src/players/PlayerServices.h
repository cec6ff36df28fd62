#pragma once

#include <memory>
#include <string>

#include "engine/core/Vector2.h"

namespace tessera {

// What the players subsystem asks of subsystems built after it: the chat log
// and its bubbles, pets, the worn-item trail and idle effects, weapon effects
// and sounds. Every call has a silent default (the chat line goes to the
// interface's chat text when one exists); each later subsystem installs an
// implementation that forwards its own part. Main thread.
class PlayerServices {
public:
    virtual ~PlayerServices() = default;

    // Appends one line (separated by "\n") to the chat log.
    virtual void AppendChatLine(const std::string& line);
    // Removes the first chat bubble of this player.
    virtual void RemoveChatBubble(int playerID) {}
    // A worn item's moving trail (moving) or standing idle effect at one or
    // two points; the implementation spawns it locally and sends its message.
    virtual void ItemTrail(int itemID, bool moving, engine::Vector2 first, engine::Vector2 second) {}
    // A worn weapon's effect for a punch or place from `from` at the tile centre `to`.
    virtual void WeaponEffect(int itemID, engine::Vector2 from, engine::Vector2 to) {}
    virtual void PlayAudio(const std::string& name);
    // Whether the world holds a pickup with this id, and the request to take it.
    virtual bool HasDroppedItem(int droppedID) { return false; }
    virtual void TakeDroppedItem(int droppedID) {}

    static PlayerServices& Current();
    // Null puts the default back.
    static void Install(std::unique_ptr<PlayerServices> services);
};

}  // namespace tessera
