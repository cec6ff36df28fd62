/*
 * Draws a label by parsing its string, laying it out in output pixels and emitting one quad per
 * visible glyph or sprite, with outlines beneath. Parsing and layout run lazily and are cached
 * against their inputs, with separate caches for drawing and the two measurements, so measuring
 * does not evict the drawn layout. Draw also records the placement that hit tests and carets read,
 * so those answer for the last draw and not for text set since. Glyph pixels come from the shared
 * atlas, whose pages are copied to textures on demand.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteSet.h"

namespace engine {

namespace {

// The texture copy of one atlas page; version is the page version last copied into it.
struct PageTexture {
    std::shared_ptr<Texture> texture;
    uint64_t version = 0;
};

std::vector<PageTexture>& PageTextures() {
    // Never destroyed: textures outlive the render devices' registry at exit otherwise.
    static auto* pages = new std::vector<PageTexture>();
    return *pages;
}

}  // namespace

// Growing the list moves only the shared pointers, so a texture pointer returned earlier stays
// valid.
const Texture* GlyphPageTexture(int page) {
    const auto& pages = GlyphAtlas::Default().pages();
    if (page < 0 || page >= static_cast<int>(pages.size())) return nullptr;
    auto& textures = PageTextures();
    if (textures.size() < pages.size()) textures.resize(pages.size());
    PageTexture& pt = textures[page];
    const GlyphAtlas::Page& p = pages[page];
    if (!pt.texture) {
        pt.texture = Texture::Create(p.width, p.height);
        pt.texture->name = "glyphs";
        pt.version = 0;
    }
    // The whole page is copied again, but only when its version has moved since the last copy.
    if (pt.version != p.version) {
        auto& rgba = pt.texture->mutableRGBA();
        rgba.resize(p.pixels.size() * 4);
        std::memcpy(rgba.data(), p.pixels.data(), rgba.size());
        pt.texture->Apply();
        pt.version = p.version;
    }
    return pt.texture.get();
}

Text::Text() {
    raycastTarget = false;
}

// Only marks the parse as stale; the work waits until Parsed is next called, so several changes
// between draws cost one parse.
void Text::SetText(std::string_view value) {
    if (value == text_) return;
    text_.assign(value);
    parsedValid_ = false;
}

const RichText& Text::Parsed() const {
    RichStyle base;
    // Alpha is held at 1 here and multiplied in by Draw, so fading a label through color.a neither
    // reparses nor lays it out again. A change of red, green or blue does both.
    base.color = Color(color.r, color.g, color.b, 1.0f);
    base.size = fontSize;
    base.bold = bold;
    base.italic = italic;
    if (!parsedValid_ || !(base == parsedBase_) || parsedRich_ != richText) {
        parsed_ = ParseRichText(text_, base, richText);
        parsedBase_ = base;
        parsedRich_ = richText;
        parsedValid_ = true;
        // The new number makes all three layout caches stale at their next use.
        ++parseVersion_;
    }
    return parsed_;
}

// The returned reference points into the given cache and is overwritten by the next layout made
// with that same cache.
const TextLayoutResult& Text::Layout(Cache& c, float scale, float wrap, float boxW, float boxH) const {
    const RichText& rt = Parsed();
    if (c.valid && c.parseVersion == parseVersion_ && c.scale == scale && c.wrap == wrap && c.boxW == boxW &&
        c.boxH == boxH && c.alignment == alignment && c.overflow == overflow &&
        c.spriteSetVersion == SpriteSet::version() && c.spriteSet == spriteSet) {
        return c.result;
    }
    TextLayoutSettings s;
    s.pixelScale = scale;
    s.wrapWidth = wrap;
    s.boxWidth = boxW;
    s.boxHeight = boxH;
    s.alignment = alignment;
    s.overflow = overflow;
    const std::string setName = spriteSet;
    s.spriteAspect = [&setName](int index) {
        auto sprite = SpriteSet::Get(setName, index);
        if (!sprite || sprite->rect().height <= 0) return 1.0f;
        return sprite->rect().width / sprite->rect().height;
    };
    LayoutText(rt, Font::Default(), s, c.result);
    c.valid = true;
    c.parseVersion = parseVersion_;
    c.scale = scale;
    c.wrap = wrap;
    c.boxW = boxW;
    c.boxH = boxH;
    c.alignment = alignment;
    c.overflow = overflow;
    // Read after LayoutText, because measuring a sprite may load its set and raise the version. If
    // it goes from 3 to 4 during layout, storing 3 would force a needless second layout on the
    // next call.
    c.spriteSetVersion = SpriteSet::version();
    c.spriteSet = spriteSet;
    ++layoutCount_;
    return c.result;
}

// Prefers the scale of the last successful draw, so measured and drawn glyphs have the same pixel
// size. Before that, an overlay canvas supplies its scale factor and anything else counts as 1.
float Text::MeasureScale() const {
    if (placement_.valid && placement_.scale > 0) return placement_.scale;
    Canvas* canvas = Canvas::Find(transform());
    if (canvas && canvas->renderMode() == RenderMode::ScreenSpaceOverlay) return canvas->scaleFactor();
    return 1.0f;
}

float Text::preferredWidth() const {
    float s = MeasureScale();
    return Layout(measured_, s, 0, 0, 0).width / s;
}

// Wraps at the rectangle's present width, so the width must be settled before the height is asked
// for. At scale 2, a 100 unit wide rectangle wraps at 200 pixels, and a 60 pixel high result is
// returned as 30 units.
float Text::preferredHeight() const {
    float s = MeasureScale();
    RectTransform* rt = rectTransform();
    float wrap = enableWordWrapping && rt ? rt->rect().width * s : 0.0f;
    return Layout(measuredWrapped_, s, wrap, 0, 0).height / s;
}

void Text::Draw(const UIDrawContext& ctx, UIMesh& mesh) {
    // Cleared first, so that an early return leaves no old placement for CharIndexAtPixel and
    // CaretPixels to use.
    placement_.valid = false;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Transform::Affine& m = ctx.localToPixel;
    // The lengths of the transformed unit axes give pixels per unit along x and y, also under
    // rotation. A matrix with a = 0 and b = 2 has sx = 2.
    float sx = std::sqrt(m.a * m.a + m.b * m.b);
    float sy = std::sqrt(m.c * m.c + m.d * m.d);
    // Written as negated comparisons so that NaN also returns here, before the divisions by sx and
    // sy.
    if (!(sx > 1e-4f) || !(sy > 1e-4f)) return;  // collapsed: nothing to see
    const float scale = sx;
    Rect r = rt->rect();
    float boxW = r.width * scale, boxH = r.height * sy;
    const TextLayoutResult& layout = Layout(drawn_, scale, enableWordWrapping ? boxW : 0.0f, boxW, boxH);

    Vector2 axisX{m.a / sx, m.b / sx};
    // Negated because layout y runs down from the top edge while the rectangle's own y runs up.
    Vector2 axisY{-m.c / sy, -m.d / sy};
    Vector2 origin = m.Apply({r.xMin(), r.yMax()});
    bool aligned = std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f;
    origin = origin - axisX * (horizontalScroll * scale);
    // Layout positions lines on whole pixels, so a whole-pixel origin keeps unrotated text on the
    // grid. Rotated text keeps its exact origin, as rounding would gain nothing there.
    if (aligned) origin = {std::round(origin.x), std::round(origin.y)};
    // Stored before the empty-text return, so an empty input field can still show its caret.
    placement_ = Placement{true, origin, axisX, axisY, scale};
    if (text_.empty()) return;

    // Clipping to the rectangle uses the draw call's scissor, so glyphs cut at
    // the edge are cut cleanly.
    UIDrawContext clipped;
    if (clipToRect && aligned) {
        Vector2 a = m.Apply({r.xMin(), r.yMax()}), b = m.Apply({r.xMax(), r.yMin()});
        ClipRect own{static_cast<int>(std::floor(std::min(a.x, b.x))),
                     static_cast<int>(std::floor(std::min(a.y, b.y))),
                     static_cast<int>(std::ceil(std::abs(b.x - a.x))),
                     static_cast<int>(std::ceil(std::abs(b.y - a.y)))};
        if (ctx.clip) {
            // A clip already in force still applies: a label spanning x 10 to 110 inside a clip
            // spanning 50 to 200 keeps 50 to 110, a width of 60. Rectangles that do not meet give
            // a size of 0 instead of a negative one.
            int x0 = std::max(own.x, ctx.clip->x), y0 = std::max(own.y, ctx.clip->y);
            int x1 = std::min(own.x + own.width, ctx.clip->x + ctx.clip->width);
            int y1 = std::min(own.y + own.height, ctx.clip->y + ctx.clip->height);
            own = ClipRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        }
        // The context holds only a pointer, so the rectangle is kept in a member; the local one
        // ends with this block, before the quads are added.
        clipRect_ = own;
        clipped = ctx;
        clipped.clip = &clipRect_;
        mesh.Flush();
        mesh.Begin(clipped);
    }
    // Turns layout pixels, measured from the box's top-left corner with y down, into output
    // pixels.
    auto at = [&](float x, float y) {
        return Vector2{origin.x + axisX.x * x + axisY.x * y, origin.y + axisX.y * x + axisY.y * y};
    };

    GlyphAtlas& atlas = GlyphAtlas::Default();
    const RichText& rich = Parsed();
    const float alpha = color.a * ctx.alpha;
    auto glyphQuad = [&](const LaidGlyph& g, int outline, const Color& c) {
        const RichStyle& st = rich.styles[g.style];
        const GlyphEntry& e = atlas.Get(MakeFontStyle(st.bold, st.italic), g.px, outline, g.codepoint);
        if (e.page < 0) return;
        // Must follow atlas.Get, which may have just added this glyph to the page; the texture is
        // then refreshed before the quad refers to it.
        const Texture* tex = GlyphPageTexture(e.page);
        if (!tex) return;
        float x = g.x + e.left, y = g.y + e.top;
        Vector2 q[4] = {at(x, y), at(x + e.width, y), at(x + e.width, y + e.height), at(x, y + e.height)};
        float pw = static_cast<float>(tex->width()), ph = static_cast<float>(tex->height());
        mesh.PixelQuad(tex, q, e.x / pw, e.y / ph, (e.x + e.width) / pw, (e.y + e.height) / ph, c);
    };

    // Outlines get a full pass of their own before the fills, so one letter's outline cannot cover
    // its neighbour's face.
    if (outlineWidth > 0.0f) {
        for (const LaidGlyph& g : layout.glyphs) {
            if (g.spriteIndex >= 0 || g.codepoint == ' ') continue;
            // Half the width, since the outline straddles the edge: 0.2 at 30 pixels gives 3. Thin
            // outlines are kept to at least one pixel.
            int thickness = std::max(1, static_cast<int>(std::lround(outlineWidth * g.px * 0.5f)));
            Color c = outlineColor * tint;
            c.a = outlineColor.a * alpha * rich.styles[g.style].color.a;
            glyphQuad(g, thickness, c);
        }
    }
    for (const LaidGlyph& g : layout.glyphs) {
        if (g.spriteIndex >= 0) {
            auto sprite = SpriteSet::Get(spriteSet, g.spriteIndex);
            if (!sprite || !sprite->texture()) continue;
            Vector2 q[4] = {at(g.x, g.y), at(g.x + g.width, g.y), at(g.x + g.width, g.y + g.height),
                            at(g.x, g.y + g.height)};
            // White with alpha alone keeps the sprite's own colours, while it still fades with the
            // label.
            mesh.PixelQuad(sprite->texture().get(), q, sprite->uMin(), sprite->vTop(), sprite->uMax(),
                           sprite->vBottom(), Color(1, 1, 1, alpha));
            continue;
        }
        if (g.codepoint == ' ') continue;
        Color c = rich.styles[g.style].color * tint;
        // The label's color.a arrives through alpha and the base style holds 1, so it is applied
        // once.
        c.a = rich.styles[g.style].color.a * alpha * tint.a;
        glyphQuad(g, 0, c);
    }
    if (clipped.clip) {
        mesh.Flush();
        mesh.Begin(ctx);
    }
}

// Projects the point onto the text axes, then takes the last line whose top is at or above it.
// Points above the text fall to the first line and points below it to the last.
int Text::CharIndexAtPixel(Vector2 pixel) const {
    const TextLayoutResult& layout = drawn_.result;
    if (!placement_.valid || layout.lines.empty()) return 0;
    Vector2 d = pixel - placement_.origin;
    float x = Vector2::Dot(d, placement_.axisX);
    float y = Vector2::Dot(d, placement_.axisY);
    const TextLine* line = &layout.lines.front();
    for (const TextLine& l : layout.lines) {
        if (y >= l.top) line = &l;
    }
    int index = line->sourceStart;
    for (int k = line->first; k < line->first + line->count; ++k) {
        const LaidGlyph& g = layout.glyphs[k];
        // The middle of a glyph decides the side: for one at x 20 and 10 wide, 24 gives the index
        // before it and 26 moves on.
        if (x < g.x + g.width * 0.5f) return g.source;
        index = g.source + 1;
    }
    return index;
}

bool Text::CaretPixels(int index, Vector2& top, Vector2& bottom) const {
    if (!placement_.valid) return false;
    const TextLayoutResult& layout = drawn_.result;
    float x = 0, lineTop = 0, lineHeight = 0;
    // Empty text has no lines, so the caret's height and place are worked out from the label's own
    // font size and alignment.
    if (layout.lines.empty()) {
        FaceMetrics fm =
            Font::Default().Metrics(MakeFontStyle(bold, italic),
                                    std::max(1, static_cast<int>(std::lround(fontSize * placement_.scale))));
        lineHeight = static_cast<float>(fm.lineSkip);
        RectTransform* rt = rectTransform();
        float boxW = rt ? rt->rect().width * placement_.scale : 0;
        float boxH = rt ? rt->rect().height * placement_.scale : 0;
        x = std::round(boxW * AnchorFractionX(alignment));
        lineTop = std::round((boxH - lineHeight) * AnchorFractionFromTop(alignment));
    } else {
        const TextLine* line = &layout.lines.back();
        for (const TextLine& l : layout.lines) {
            // An index on a line boundary belongs to the line that starts there. With lines
            // covering 0 to 5 and 5 to 9, index 5 is the start of the second, and 9 is accepted
            // only as the end of the last.
            if (index < l.sourceEnd || (index == l.sourceEnd && &l == &layout.lines.back())) {
                line = &l;
                break;
            }
        }
        x = line->x;
        for (int k = line->first; k < line->first + line->count; ++k) {
            const LaidGlyph& g = layout.glyphs[k];
            // Stops at the first glyph at or past the index, leaving x at the right edge of the
            // one before, or at the line's left edge if there is none.
            if (g.source >= index) break;
            x = g.x + g.width;
        }
        lineTop = line->top;
        lineHeight = line->height;
    }
    auto at = [&](float px, float py) {
        return Vector2{placement_.origin.x + placement_.axisX.x * px + placement_.axisY.x * py,
                       placement_.origin.y + placement_.axisX.y * px + placement_.axisY.y * py};
    };
    top = at(x, lineTop);
    bottom = at(x, lineTop + lineHeight);
    return true;
}

}  // namespace engine
