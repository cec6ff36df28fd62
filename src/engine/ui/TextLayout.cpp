/*
 * Turns parsed characters into positioned glyphs and lines, in pixels with y down. It measures
 * each character first, then splits them into ranges at newlines and the wrap width, stacks the
 * ranges as lines, drops lines that do not fit if asked, and finally shifts what remains for
 * alignment. Truncation has to come before alignment, because the vertical shift depends on the
 * height that is left.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"

namespace engine {

namespace {

// Pixel metrics of one source character, kept in step with RichText::chars by index so that
// breaking and placing lines need no further lookups in the font.
struct Measured {
    float advance = 0;
    float ascent = 0;
    float descent = 0;
    float lineSkip = 0;
    int px = 0;
    bool space = false;
    bool newline = false;
};

// Rounds to whole pixels and keeps at least 1, so tiny scales still give a usable font size.
int PixelSize(float size, float scale) {
    return std::clamp(static_cast<int>(std::lround(size * scale)), 1, Font::kMaxPixelSize);
}

}  // namespace

void LayoutText(const RichText& text, Font& font, const TextLayoutSettings& settings, TextLayoutResult& out) {
    out.glyphs.clear();
    out.lines.clear();
    out.width = out.height = 0;
    const int n = static_cast<int>(text.chars.size());
    if (n == 0) return;

    std::vector<Measured> m(n);
    for (int i = 0; i < n; ++i) {
        const RichChar& c = text.chars[i];
        // Too large a style index falls back to the last style. The style list must not be empty
        // when there are characters.
        const RichStyle& st = text.styles[std::min<size_t>(c.style, text.styles.size() - 1)];
        FontStyle fs = MakeFontStyle(st.bold, st.italic);
        Measured& mi = m[i];
        mi.px = PixelSize(st.size, settings.pixelScale);
        FaceMetrics fm = font.Metrics(fs, mi.px);
        mi.ascent = static_cast<float>(fm.ascent);
        mi.descent = static_cast<float>(fm.descent);
        mi.lineSkip = static_cast<float>(fm.lineSkip);
        if (c.IsSprite()) {
            float aspect = settings.spriteAspect ? settings.spriteAspect(c.spriteIndex) : 1.0f;
            // The negated test also catches NaN; such ratios, and those above 16, are treated as
            // square.
            if (!(aspect > 0.0f) || aspect > 16.0f) aspect = 1.0f;
            // A sprite is as tall as the text around it: ascent 18 and descent 6 with an aspect of
            // 1.5 give a width of 36.
            mi.advance = std::round((mi.ascent + mi.descent) * aspect);
        } else if (c.codepoint == '\n') {
            mi.newline = true;
        } else if (c.codepoint == '\t') {
            mi.space = true;
            mi.advance = 4.0f * font.Advance(fs, mi.px, U' ');
        } else {
            mi.space = c.codepoint == ' ' || c.codepoint == 0x3000;
            mi.advance = static_cast<float>(font.Advance(fs, mi.px, c.codepoint));
            if (i > 0 && !text.chars[i - 1].IsSprite() && text.chars[i - 1].style == c.style) {
                mi.advance +=
                    static_cast<float>(font.Kerning(fs, mi.px, text.chars[i - 1].codepoint, c.codepoint));
            }
        }
    }

    // Break into lines: [start, end) ranges of characters.
    struct Range {
        int start, end;
    };
    std::vector<Range> ranges;
    const bool wrap = settings.wrapWidth > 0.0f;
    int lineStart = 0;
    float x = 0;
    int lastBreak = -1;
    for (int i = 0; i < n; ++i) {
        if (m[i].newline) {
            // The newline belongs to the line it ends, so source ranges join up without gaps.
            ranges.push_back({lineStart, i + 1});
            lineStart = i + 1;
            x = 0;
            lastBreak = -1;
            continue;
        }
        // A space never starts a new line and may hang past the edge. Requiring i > lineStart
        // gives each line at least one character, however narrow the wrap width.
        if (wrap && !m[i].space && i > lineStart && x + m[i].advance > settings.wrapWidth + 0.01f) {
            // The word begun after the last space moves down whole and its width is summed again.
            // With advances of 10 and a wrap width of 50, "aaa bbb" overflows at the second b, so
            // the first line ends after the space and the next starts with x = 10.
            if (lastBreak > lineStart) {
                ranges.push_back({lineStart, lastBreak});
                lineStart = lastBreak;
                x = 0;
                for (int k = lineStart; k < i; ++k)
                    x += m[k].advance;
            } else {
                ranges.push_back({lineStart, i});
                lineStart = i;
                x = 0;
            }
            lastBreak = -1;
        }
        x += m[i].advance;
        if (m[i].space) lastBreak = i + 1;
    }
    // Text ending in a newline gets an empty last line, giving the caret somewhere to stand: "a"
    // plus a newline yields the ranges 0 to 2 and 2 to 2.
    if (lineStart < n || m[n - 1].newline) ranges.push_back({lineStart, n});

    // Place lines top to bottom. A line's height follows its largest character,
    // so a <size=140%> word pushes its own line down and no other.
    const RichStyle& baseStyle = text.styles.front();
    FaceMetrics baseMetrics = font.Metrics(MakeFontStyle(baseStyle.bold, baseStyle.italic),
                                           PixelSize(baseStyle.size, settings.pixelScale));
    float y = 0;
    for (const Range& r : ranges) {
        TextLine line;
        line.sourceStart = r.start;
        line.sourceEnd = r.end;
        float ascent = 0, descent = 0, skip = 0;
        for (int k = r.start; k < r.end; ++k) {
            ascent = std::max(ascent, m[k].ascent);
            descent = std::max(descent, m[k].descent);
            skip = std::max(skip, m[k].lineSkip);
        }
        // Only a line without characters gets here, as after a final newline; it takes the height
        // of the first style.
        if (skip == 0) {
            ascent = static_cast<float>(baseMetrics.ascent);
            descent = static_cast<float>(baseMetrics.descent);
            skip = static_cast<float>(baseMetrics.lineSkip);
        }
        line.top = y;
        line.baseline = y + ascent;
        line.height = std::max(skip, ascent + descent);
        float pen = 0, inkWidth = 0;
        line.first = static_cast<int>(out.glyphs.size());
        for (int k = r.start; k < r.end; ++k) {
            // Newlines produce no glyph, so a line's glyph count can be smaller than its source
            // range; g.source links the two.
            if (m[k].newline) continue;
            const RichChar& c = text.chars[k];
            LaidGlyph g;
            g.codepoint = c.codepoint;
            g.spriteIndex = c.spriteIndex;
            g.source = k;
            g.style = c.style;
            g.px = m[k].px;
            g.x = pen;
            if (c.IsSprite()) {
                g.y = line.baseline - m[k].ascent;
                g.width = m[k].advance;
                g.height = m[k].ascent + m[k].descent;
            } else {
                g.y = line.baseline;
                g.width = m[k].advance;
                g.height = m[k].ascent + m[k].descent;
            }
            pen += m[k].advance;
            // Trailing spaces move the pen but not the width, so they do not push centred or
            // right-aligned lines to the left.
            if (!m[k].space) inkWidth = pen;
            out.glyphs.push_back(g);
        }
        line.count = static_cast<int>(out.glyphs.size()) - line.first;
        line.width = inkWidth;
        out.width = std::max(out.width, inkWidth);
        y += line.height;
        out.lines.push_back(line);
    }
    out.height = y;

    if (settings.overflow == TextOverflow::Truncate && settings.boxHeight > 0.0f) {
        size_t keep = 0;
        // Three lines of 20 in a box of 50 keep two, and the height becomes 40. The half pixel
        // allows for rounding.
        while (keep < out.lines.size() &&
               out.lines[keep].top + out.lines[keep].height <= settings.boxHeight + 0.5f)
            ++keep;
        keep = std::max<size_t>(keep, 1);  // the first line always shows, as a label clipped by nothing
        if (keep < out.lines.size()) {
            // Glyphs are stored line by line, so cutting at the first dropped line's first glyph
            // removes exactly the dropped ones.
            out.glyphs.resize(out.lines[keep].first);
            out.lines.resize(keep);
            out.height = out.lines.back().top + out.lines.back().height;
        }
    }

    // Alignment: whole pixels, so glyphs land on the pixel grid.
    float fx = AnchorFractionX(settings.alignment);
    float fy = AnchorFractionFromTop(settings.alignment);
    // A height of 40 in a box of 100, aligned to the middle, moves down by 30. Text taller than
    // its box gets a negative shift and sticks out evenly at both ends. The reported width and
    // height do not change, so measuring with a box of 0 works.
    float dy = std::round((settings.boxHeight - out.height) * fy);
    for (TextLine& line : out.lines) {
        float dx = std::round((settings.boxWidth - line.width) * fx);
        line.x = dx;
        line.top += dy;
        line.baseline += dy;
        for (int k = line.first; k < line.first + line.count; ++k) {
            out.glyphs[k].x += dx;
            out.glyphs[k].y += dy;
        }
    }
}

}  // namespace engine
