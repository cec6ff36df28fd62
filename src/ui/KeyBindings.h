#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/KeyCode.h"

namespace tessera {

// The game actions a player can bind to keys.
enum class GameAction { MoveLeft, MoveRight, Jump, Chat, Inventory, Menu };
inline constexpr int kGameActionCount = 6;

// Which keys trigger each game action: up to two per action (a main key and an
// alternative), no key on two actions at once. The defaults are the keys the
// game has always used; changes are stored in Prefs ("Key.<Action>") at once
// and read back at the next start. Main thread only.
class KeyBindings {
public:
    static constexpr int kSlots = 2;
    using Keys = std::array<engine::KeyCode, kSlots>;  // KeyCode::None: no key in that slot

    struct Result {
        bool ok = false;
        std::string message;  // what the settings page shows
    };

    // "Move Left", "Jump", ... as the settings page labels them.
    static const char* Label(GameAction action);
    static std::string PrefKey(GameAction action);
    static Keys Defaults(GameAction action);
    static Keys Get(GameAction action);

    // Puts `key` in the action's slot, freeing the key that was there. Refused,
    // with a message naming the other action, when another action holds the key;
    // a key the same action holds in its other slot moves to this one.
    static Result Bind(GameAction action, int slot, engine::KeyCode key);
    // Every action back to its default keys (and the stored keys removed).
    static void ResetAll();
    // Forgets the in-memory table so the next use reads Prefs again.
    static void Reload();

    // The action's key is held / went down this frame. Keys that type text do
    // not count while a text field has the focus, so typing never moves the
    // player or opens a panel.
    static bool Held(GameAction action);
    static bool Pressed(GameAction action);
    // -1, 0 or 1 from the move keys held (both or neither: 0).
    static float Horizontal();

    // Whether every action has its default keys.
    static bool AllDefault();
    // The action's keys for a sentence: "A or Left Arrow", "T", "no key".
    static std::string Describe(GameAction action);

    // "A", "Left Arrow", "-" for no key.
    static std::string KeyLabel(engine::KeyCode key);
    // Letters, digits, space and the editing keys.
    static bool TypesText(engine::KeyCode key);
};

}  // namespace tessera
