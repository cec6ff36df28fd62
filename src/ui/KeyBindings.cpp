/*
 * Maps each game action to its key slots and answers whether an action's key is held or was just
 * pressed. One static table serves all callers: Loaded fills it from Prefs or the defaults on
 * first use, Bind changes it and saves at once, and Reload only marks it stale. Held and Pressed
 * both go through AnyKey, which adds the rule about text fields to the raw key test. An action
 * outside the enum's range gets an empty answer or a refusal instead of an array access.
 */
#include "ui/KeyBindings.h"

#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace tessera {

using engine::KeyCode;

namespace {

// Both arrays are indexed by the GameAction value, so their order must follow the enum.
constexpr std::array<const char*, kGameActionCount> kLabels = {"Move Left", "Move Right", "Jump",
                                                               "Chat",      "Inventory",  "Menu"};
// These names become part of the Prefs keys, such as "Key.MoveLeft"; changing one leaves bindings
// saved under the old name unread.
constexpr std::array<const char*, kGameActionCount> kIds = {"MoveLeft", "MoveRight", "Jump",
                                                            "Chat",     "Inventory", "Menu"};

size_t Index(GameAction action) {
    return static_cast<size_t>(action);
}

bool Valid(GameAction action) {
    // A negative value turns into a very large size_t in Index, so this one comparison rejects
    // both ends of the range.
    return Index(action) < kGameActionCount;
}

struct Table {
    bool loaded = false;
    std::array<KeyBindings::Keys, kGameActionCount> keys{};
};

Table& State() {
    static Table table;
    return table;
}

std::string Encode(const KeyBindings::Keys& keys) {
    std::string out;
    for (int s = 0; s < KeyBindings::kSlots; ++s) {
        // The comma is written even beside an empty slot, so that position tells the slots apart:
        // no main key with Space as the alternative gives ",Space".
        if (s > 0) out += ',';
        if (keys[s] != KeyCode::None) out += engine::KeyCodeName(keys[s]);
    }
    return out;
}

// "A,LeftArrow"; an unknown name leaves its slot empty.
KeyBindings::Keys Decode(std::string_view text) {
    KeyBindings::Keys keys{KeyCode::None, KeyCode::None};
    int slot = 0;
    size_t start = 0;
    // The <= lets a text that ends in a comma yield an empty last name: for "A," start becomes 2,
    // equal to the size, which substr still accepts. Names beyond the last slot are ignored.
    while (slot < KeyBindings::kSlots && start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view name =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        if (auto key = engine::ParseKeyCode(name)) keys[slot] = *key;
        ++slot;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return keys;
}

bool Holds(const KeyBindings::Keys& keys, KeyCode key) {
    for (KeyCode k : keys)
        if (k == key) return true;
    return false;
}

// Reads the stored keys. A hand-edited file may give one key to two actions:
// the earlier action keeps it, so every key still triggers one action only.
Table& Loaded() {
    Table& t = State();
    if (t.loaded) return t;
    t.loaded = true;
    for (size_t a = 0; a < kGameActionCount; ++a) {
        const auto action = static_cast<GameAction>(a);
        const std::string key = KeyBindings::PrefKey(action);
        t.keys[a] = engine::Prefs::HasKey(key) ? Decode(engine::Prefs::GetString(key))
                                               : KeyBindings::Defaults(action);
        for (int s = 0; s < KeyBindings::kSlots; ++s) {
            KeyCode k = t.keys[a][s];
            if (k == KeyCode::None) continue;
            // With "A,A" stored for one action, the second slot is cleared. If MoveLeft holds A
            // and "A,D" is stored for MoveRight, MoveRight ends up with no main key and D as its
            // alternative. Defaults pass through the same check, and only the table changes, not
            // Prefs.
            bool taken = s == 1 && t.keys[a][0] == k;
            for (size_t b = 0; b < a && !taken; ++b)
                taken = Holds(t.keys[b], k);
            if (taken) t.keys[a][s] = KeyCode::None;
        }
    }
    return t;
}

bool TypingInField() {
    const engine::GameObject* selected = engine::EventSystem::Current().currentSelectedGameObject();
    const auto* field = selected != nullptr ? selected->GetComponent<engine::InputField>() : nullptr;
    return field != nullptr && field->isFocused();
}

// True when a key of the action passes the test and is not being used for typing. The focus is
// looked up at most once per call, and only after a text key has passed the test, so idle frames
// skip it.
template <typename Test>
bool AnyKey(GameAction action, Test test) {
    if (!Valid(action)) return false;
    bool typing = false, typingKnown = false;
    for (KeyCode k : Loaded().keys[Index(action)]) {
        if (k == KeyCode::None || !test(k)) continue;
        if (KeyBindings::TypesText(k)) {
            if (!typingKnown) typing = TypingInField(), typingKnown = true;
            // Goes on to the next slot instead of giving up, since the other key may be one that
            // types no text.
            if (typing) continue;
        }
        return true;
    }
    return false;
}

}  // namespace

const char* KeyBindings::Label(GameAction action) {
    return Valid(action) ? kLabels[Index(action)] : "";
}

std::string KeyBindings::PrefKey(GameAction action) {
    return Valid(action) ? std::string("Key.") + kIds[Index(action)] : std::string();
}

KeyBindings::Keys KeyBindings::Defaults(GameAction action) {
    switch (action) {
        case GameAction::MoveLeft:
            return {KeyCode::A, KeyCode::LeftArrow};
        case GameAction::MoveRight:
            return {KeyCode::D, KeyCode::RightArrow};
        case GameAction::Jump:
            return {KeyCode::W, KeyCode::Space};
        case GameAction::Chat:
            return {KeyCode::Return, KeyCode::None};
        // The inventory opens from its button; a key is the player's choice.
        case GameAction::Inventory:
            return {KeyCode::None, KeyCode::None};
        case GameAction::Menu:
            return {KeyCode::Escape, KeyCode::None};
    }
    return {KeyCode::None, KeyCode::None};
}

KeyBindings::Keys KeyBindings::Get(GameAction action) {
    if (!Valid(action)) return {KeyCode::None, KeyCode::None};
    return Loaded().keys[Index(action)];
}

// Checks everything before changing anything, so a refusal leaves both the table and Prefs as they
// were.
KeyBindings::Result KeyBindings::Bind(GameAction action, int slot, KeyCode key) {
    if (!Valid(action) || slot < 0 || slot >= kSlots) return {false, "Unknown action."};
    if (key == KeyCode::None || key >= KeyCode::Count) return {false, "That key cannot be bound."};
    Table& t = Loaded();
    for (size_t b = 0; b < kGameActionCount; ++b) {
        if (b == Index(action) || !Holds(t.keys[b], key)) continue;
        return {false, KeyLabel(key) + " is already bound to " + kLabels[b] + "."};
    }
    Keys& keys = t.keys[Index(action)];
    // Clearing the key from both slots first turns a repeat into a move: with A and Left Arrow
    // bound, putting Left Arrow in slot 0 leaves Left Arrow and an empty slot 1, and A is freed.
    for (KeyCode& k : keys)
        if (k == key) k = KeyCode::None;
    keys[slot] = key;
    engine::Prefs::SetString(PrefKey(action), Encode(keys));
    engine::Prefs::Save();
    return {true, std::string(kLabels[Index(action)]) + " is now " + KeyLabel(key) + "."};
}

void KeyBindings::ResetAll() {
    // Takes the table without loading it, as every slot is overwritten. Setting loaded afterwards
    // keeps the next use from reading Prefs again.
    Table& t = State();
    for (size_t a = 0; a < kGameActionCount; ++a) {
        t.keys[a] = Defaults(static_cast<GameAction>(a));
        engine::Prefs::DeleteKey(PrefKey(static_cast<GameAction>(a)));
    }
    t.loaded = true;
    engine::Prefs::Save();
}

void KeyBindings::Reload() {
    State().loaded = false;
}

bool KeyBindings::Held(GameAction action) {
    return AnyKey(action, [](KeyCode k) { return engine::Input::GetKey(k); });
}

bool KeyBindings::Pressed(GameAction action) {
    return AnyKey(action, [](KeyCode k) { return engine::Input::GetKeyDown(k); });
}

float KeyBindings::Horizontal() {
    return (Held(GameAction::MoveRight) ? 1.0f : 0.0f) - (Held(GameAction::MoveLeft) ? 1.0f : 0.0f);
}

bool KeyBindings::AllDefault() {
    for (size_t a = 0; a < kGameActionCount; ++a) {
        // Slots are compared in order, so the default keys swapped between main and alternative
        // count as changed.
        if (Get(static_cast<GameAction>(a)) != Defaults(static_cast<GameAction>(a))) return false;
    }
    return true;
}

std::string KeyBindings::Describe(GameAction action) {
    std::string out;
    for (KeyCode k : Get(action)) {
        if (k == KeyCode::None) continue;
        if (!out.empty()) out += " or ";
        out += KeyLabel(k);
    }
    return out.empty() ? "no key" : out;
}

std::string KeyBindings::KeyLabel(KeyCode key) {
    switch (key) {
        case KeyCode::None:
            return "-";
        case KeyCode::LeftArrow:
            return "Left Arrow";
        case KeyCode::RightArrow:
            return "Right Arrow";
        case KeyCode::UpArrow:
            return "Up Arrow";
        case KeyCode::DownArrow:
            return "Down Arrow";
        default:
            return engine::KeyCodeName(key);
    }
}

bool KeyBindings::TypesText(KeyCode key) {
    // Relies on KeyCode declaring the letters, digits and space in one unbroken run from A to
    // Space; a key added inside that run would count as typing text.
    if (key >= KeyCode::A && key <= KeyCode::Space) return true;  // letters, digits, space
    switch (key) {
        case KeyCode::Backspace:
        case KeyCode::Delete:
        case KeyCode::Home:
        case KeyCode::End:
        case KeyCode::LeftArrow:
        case KeyCode::RightArrow:
        case KeyCode::UpArrow:
        case KeyCode::DownArrow:
            return true;
        default:
            return false;
    }
}

}  // namespace tessera
