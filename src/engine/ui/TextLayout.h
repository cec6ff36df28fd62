#pragma once

#include <functional>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Font;

enum class TextOverflow {
    Overflow,  // lines past the bottom are drawn anyway
    Truncate,  // lines that do not fit the box's height are dropped
};

struct TextLayoutSettings {
    float pixelScale = 1.0f;  // screen pixels per text unit
    float wrapWidth = 0.0f;   // in pixels; <= 0 disables wrapping
    float boxWidth = 0.0f;    // pixels; the box that alignment refers to
    float boxHeight = 0.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    TextOverflow overflow = TextOverflow::Overflow;
    // Width / height of inline sprite N; unknown sprites are square.
    std::function<float(int)> spriteAspect;
};

// One placed character or sprite. (x, y) is the pen on the baseline for a
// glyph and the top-left corner for a sprite, in pixels from the box's top-left
// corner, y down.
struct LaidGlyph {
    char32_t codepoint = 0;
    int spriteIndex = -1;
    int source = 0;  // index into RichText::chars
    uint16_t style = 0;
    int px = 0;  // pixel size the glyph is rasterised at
    float x = 0, y = 0;
    float width = 0, height = 0;  // advance and line box for glyphs, drawn size for sprites
};

struct TextLine {
    int first = 0;  // into LaidGlyph list
    int count = 0;
    int sourceStart = 0;  // range of RichText::chars on this line
    int sourceEnd = 0;
    float x = 0;    // left edge after alignment
    float top = 0;  // y of the line's top
    float baseline = 0;
    float width = 0;  // without trailing spaces
    float height = 0;
};

struct TextLayoutResult {
    std::vector<LaidGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0;   // widest line, pixels
    float height = 0;  // all lines, pixels
};

// Breaks a parsed rich text into lines (at spaces; inside a word only when the
// word alone is wider than the wrap width) and places every character.
void LayoutText(const RichText& text, Font& font, const TextLayoutSettings& settings, TextLayoutResult& out);

}  // namespace engine
