#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

namespace engine {

// A label. Text is laid out at the pixel size it has on screen, so it stays
// crisp at every canvas scale and camera zoom; the layout and the parsed tags
// are cached, so an unchanged label costs no shaping per frame and setting the
// text it already shows costs a string compare.
class Text : public Graphic, public ILayoutElement {
public:
    Text();

    const std::string& text() const { return text_; }
    void SetText(std::string_view value);

    float fontSize = 14.0f;
    bool bold = false;
    bool italic = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool enableWordWrapping = true;
    TextOverflow overflow = TextOverflow::Overflow;
    bool richText = true;
    Color outlineColor = Color::black();
    // Fraction of the font size; 0.2 draws an outline a fifth of the size wide,
    // straddling the glyph edge.
    float outlineWidth = 0.0f;
    std::string spriteSet = "default";
    // Shifts the text left by this many canvas units (a one-line field
    // scrolling to its caret); with clipToRect, nothing draws outside the rectangle.
    float horizontalScroll = 0.0f;
    bool clipToRect = false;

    void Draw(const UIDrawContext& ctx, UIMesh& mesh) override;

    // Sizes in canvas units at the current drawing scale.
    float preferredWidth() const override;
    float preferredHeight() const override;

    // Layout and placement of the last draw (for carets and hit tests of
    // characters): origin is the output pixel of the rectangle's top-left
    // corner, axisX/axisY the output directions of the text's x and y (down).
    struct Placement {
        bool valid = false;
        Vector2 origin;
        Vector2 axisX{1, 0};
        Vector2 axisY{0, 1};
        float scale = 1.0f;
    };
    const Placement& lastPlacement() const { return placement_; }
    const TextLayoutResult& lastLayout() const { return drawn_.result; }
    // The character index (0..count) nearest to a point in output pixels.
    int CharIndexAtPixel(Vector2 pixel) const;
    // Output pixel of the caret before character `index`: top and bottom of the line.
    bool CaretPixels(int index, Vector2& top, Vector2& bottom) const;
    size_t characterCount() const { return Parsed().chars.size(); }

    // How often the text was parsed and laid out (benchmarks and tests).
    uint64_t layoutCount() const { return layoutCount_; }

    // Pixel scale measurements use before the first draw.
    float MeasureScale() const;

private:
    struct Cache {
        bool valid = false;
        uint64_t parseVersion = 0;
        float scale = 0, wrap = 0, boxW = 0, boxH = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        TextOverflow overflow = TextOverflow::Overflow;
        uint64_t spriteSetVersion = 0;  // inline sprites take their sizes from the set
        std::string spriteSet;
        TextLayoutResult result;
    };
    const RichText& Parsed() const;
    const TextLayoutResult& Layout(Cache& cache, float scale, float wrap, float boxW, float boxH) const;

    std::string text_;
    mutable RichText parsed_;
    mutable bool parsedValid_ = false;
    mutable uint64_t parseVersion_ = 0;
    mutable RichStyle parsedBase_;
    mutable bool parsedRich_ = true;
    mutable Cache drawn_;
    mutable Cache measured_;
    mutable Cache measuredWrapped_;
    mutable uint64_t layoutCount_ = 0;
    Placement placement_;
    ClipRect clipRect_;
};

// The texture holding glyph atlas page `page`, refreshed when glyphs were added.
const Texture* GlyphPageTexture(int page);

}  // namespace engine
