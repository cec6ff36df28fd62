/*
 * Draws short labels with a built-in bitmap font. DrawText looks up each byte of the text, paints
 * its set bits as squares and moves right by a fixed advance; TextWidth uses the same advance, so
 * the two agree on the room a label takes. There are no line breaks: a newline becomes a box.
 */
#include "PixelFont.h"

#include <cctype>

namespace tessera::assetgen {

namespace {

// Five rows of three bits each, top row first; bit 2 is the left column.
struct Glyph {
    char c;
    unsigned char rows[5];
};

// 'A' is {2, 5, 7, 5, 5}, in bits 010, 101, 111, 101, 101: a peak, two sides and a crossbar.
constexpr Glyph kGlyphs[] = {
    {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
    {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
    {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
    {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
    {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}},
    {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
    {' ', {0, 0, 0, 0, 0}}, {'-', {0, 0, 7, 0, 0}}, {'.', {0, 0, 0, 0, 2}}, {'\'', {2, 2, 0, 0, 0}},
    {'!', {2, 2, 2, 0, 2}}, {'?', {6, 1, 2, 0, 2}}, {'/', {1, 1, 2, 4, 4}}, {'#', {5, 7, 5, 7, 5}},
    {':', {0, 2, 0, 2, 0}}, {'+', {0, 2, 7, 2, 0}}, {'(', {1, 2, 2, 2, 1}}, {')', {4, 2, 2, 2, 4}},
};

const Glyph& Find(char c) {
    // The cast to unsigned char matters, as toupper is undefined for most negative values, which
    // plain char can hold.
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& g : kGlyphs)
        if (g.c == u) return g;
    // Static, because the function returns a reference that must outlive the call.
    static const Glyph box{'?', {7, 5, 5, 5, 7}};
    return box;
}

}  // namespace

void DrawText(Image& img, int x, int y, const std::string& text, Rgba color, int scale) {
    for (char c : text) {
        const Glyph& g = Find(c);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (g.rows[row] & (4 >> col))
                    img.FillRect(x + col * scale, y + row * scale, scale, scale, color);
        x += kGlyphWidth * scale;
    }
}

int TextWidth(const std::string& text, int scale) {
    // Counts the gap after the last character too: two letters at scale 2 give 16, though their
    // drawn columns end at 14.
    return static_cast<int>(text.size()) * kGlyphWidth * scale;
}

}  // namespace tessera::assetgen
