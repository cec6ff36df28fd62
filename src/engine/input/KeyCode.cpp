/*
 * Converts between key codes and their text names, in both directions, through one constant table
 * indexed by the numeric value of the code. Parsing lowercases the given name, rewrites a few
 * short spellings to the table's own, then searches the table and turns the matching index back
 * into a code. Going from code to name is a bounds-checked lookup in the same table. No state
 * changes between calls, so they can come in any order, but the table and the KeyCode enum have to
 * stay in step.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>

namespace engine {

namespace {
// Position carries the meaning: entry i is the name of the code whose value is i, and both
// functions below rely on that when they cast. A key added in the middle of KeyCode needs its name
// at the same place here, or the later names shift by one. The array takes its length from
// KeyCode::Count, so surplus names fail to compile, while omitted ones would leave null pointers
// at the end that Lower can't read.
constexpr std::array<const char*, static_cast<size_t>(KeyCode::Count)> kNames = {"None",
                                                                                 "A",
                                                                                 "B",
                                                                                 "C",
                                                                                 "D",
                                                                                 "E",
                                                                                 "F",
                                                                                 "G",
                                                                                 "H",
                                                                                 "I",
                                                                                 "J",
                                                                                 "K",
                                                                                 "L",
                                                                                 "M",
                                                                                 "N",
                                                                                 "O",
                                                                                 "P",
                                                                                 "Q",
                                                                                 "R",
                                                                                 "S",
                                                                                 "T",
                                                                                 "U",
                                                                                 "V",
                                                                                 "W",
                                                                                 "X",
                                                                                 "Y",
                                                                                 "Z",
                                                                                 "0",
                                                                                 "1",
                                                                                 "2",
                                                                                 "3",
                                                                                 "4",
                                                                                 "5",
                                                                                 "6",
                                                                                 "7",
                                                                                 "8",
                                                                                 "9",
                                                                                 "Space",
                                                                                 "Return",
                                                                                 "Escape",
                                                                                 "Backspace",
                                                                                 "Tab",
                                                                                 "Delete",
                                                                                 "Home",
                                                                                 "End",
                                                                                 "LeftArrow",
                                                                                 "RightArrow",
                                                                                 "UpArrow",
                                                                                 "DownArrow",
                                                                                 "LeftShift",
                                                                                 "RightShift",
                                                                                 "LeftControl",
                                                                                 "RightControl",
                                                                                 "LeftAlt",
                                                                                 "RightAlt",
                                                                                 "F1",
                                                                                 "F2",
                                                                                 "F3",
                                                                                 "F4",
                                                                                 "F5",
                                                                                 "F6",
                                                                                 "F7",
                                                                                 "F8",
                                                                                 "F9",
                                                                                 "F10",
                                                                                 "F11",
                                                                                 "F12"};

// Returns a lowercased copy. ParseKeyCode applies it to both sides of its comparison, which is
// what makes names case-blind.
std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters for bytes above 127: where char is signed they would be
    // negative, and std::tolower is undefined for negative values other than EOF.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

// Accepts the table's names in any case plus the aliases below, and returns nothing for an unknown
// or empty name. Spaces are not trimmed, so " a" is unknown. A name from KeyCodeName parses back
// to the same code, except for "None".
std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    std::string n = Lower(name);
    if (n == "enter") n = "return";
    if (n == "esc") n = "escape";
    // Bare directions become table names: "Up" is lowered to "up" and extended to "uparrow", which
    // matches the lowered "UpArrow". Only the whole word is tested, so "leftshift" passes through
    // unchanged.
    if (n == "left" || n == "right" || n == "up" || n == "down") n += "arrow";
    // Lets digits be written with a prefix: "Alpha7" has six characters, is cut to "7" and matches
    // the digit's entry. The length test leaves longer words with the same beginning as they are.
    if (n.size() == 6 && n.rfind("alpha", 0) == 0) n = n.substr(5);
    // Starts at 1 so that the text "None" counts as unknown and a returned value is a real key.
    for (size_t i = 1; i < kNames.size(); ++i) {
        if (Lower(kNames[i]) == n) return static_cast<KeyCode>(i);
    }
    return std::nullopt;
}

const char* KeyCodeName(KeyCode key) {
    size_t i = static_cast<size_t>(key);
    // Values beyond the table, such as KeyCode::Count itself, share the name "None" instead of
    // reading past the end. The result points at a string literal, so it stays valid for the whole
    // run and must not be freed.
    return i < kNames.size() ? kNames[i] : "None";
}

}  // namespace engine
