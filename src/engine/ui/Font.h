#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct _TTF_Font;

namespace engine {

enum class FontStyle : uint8_t { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

inline FontStyle MakeFontStyle(bool bold, bool italic) {
    return static_cast<FontStyle>((bold ? 1 : 0) | (italic ? 2 : 0));
}

// A glyph's coverage, cropped to its inked pixels. (left, top) is the offset of
// the bitmap's top-left corner from the pen position on the baseline, y down.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> alpha;
};

struct FaceMetrics {
    int ascent = 0;   // pixels above the baseline
    int descent = 0;  // pixels below the baseline, positive
    int lineSkip = 0;
};

// The interface font (DejaVu Sans in four styles, found through fontconfig),
// opened once per pixel size. Sizes are whole pixels: text is always
// rasterised at the size it has on screen.
class Font {
public:
    static Font& Default();

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    bool Available() const { return available_; }
    const std::string& Path(FontStyle style) const { return paths_[static_cast<int>(style)]; }

    FaceMetrics Metrics(FontStyle style, int px);
    // Horizontal advance in pixels; characters the font lacks get the
    // replacement glyph's advance.
    int Advance(FontStyle style, int px, char32_t cp);
    int Kerning(FontStyle style, int px, char32_t left, char32_t right);
    // Rasterises one glyph, optionally as its outline grown by `outline` pixels.
    // False for glyphs with no ink (spaces) or when no font is available.
    bool Rasterize(FontStyle style, int px, int outline, char32_t cp, GlyphBitmap& out);

    static constexpr int kMaxPixelSize = 400;

private:
    Font();
    _TTF_Font* Face(FontStyle style, int px, int outline);
    char32_t Resolve(_TTF_Font* face, char32_t cp);

    bool available_ = false;
    std::string paths_[4];
    std::unordered_map<uint64_t, _TTF_Font*> faces_;
    std::unordered_map<uint64_t, int> advances_;
    std::unordered_map<uint64_t, FaceMetrics> metrics_;
};

}  // namespace engine
