#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

// The style a run of characters is drawn with. `size` is in the text's own
// units (the font size of the Text, scaled by <size> tags).
struct RichStyle {
    Color color = Color::white();
    float size = 14.0f;
    bool bold = false;
    bool italic = false;

    bool operator==(const RichStyle&) const = default;
};

// One laid-out unit of a rich text: a character, a line break or an inline
// sprite of the text's sprite set.
struct RichChar {
    char32_t codepoint = 0;  // '\n' for a forced break; 0 for a sprite
    int spriteIndex = -1;    // >= 0 for an inline sprite
    uint16_t style = 0;      // index into RichText::styles
    bool IsSprite() const { return spriteIndex >= 0; }
};

struct RichText {
    std::vector<RichStyle> styles;
    std::vector<RichChar> chars;
};

// Named colours the game writes inside <color=...>.
std::optional<Color> RichColorByName(std::string_view name);

// Splits `text` into characters with their styles. With `richText` off every
// character (tags included) is literal. Tags that are not understood, or are
// malformed, stay in the output as plain characters; closing tags without a
// matching opening tag are ignored.
RichText ParseRichText(std::string_view text, const RichStyle& base, bool richText = true);

// Decodes UTF-8, replacing invalid sequences with U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace engine
