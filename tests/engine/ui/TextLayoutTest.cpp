/*
 * Checks line breaking, line heights, alignment and scaling of laid-out text, and the atlas that
 * caches rasterised glyphs. Layout parses a string and lays it out with the default font, and
 * Lines turns the result back into one string per line. The installed font decides the actual
 * widths, so expectations are mostly relative to another layout or to the font's own metrics. The
 * last test feeds pseudo-random tag fragments through the same path and checks rules that hold for
 * any input.
 */
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"

namespace engine {
namespace {

RichStyle Base(float size = 20.0f) {
    RichStyle s;
    s.size = size;
    return s;
}

// A wrap width of 0 means no wrapping, so only newlines break the text. The box matters for
// alignment and is separate from the wrap width.
TextLayoutResult Layout(const std::string& text, float wrap, float boxW = 0, float boxH = 0,
                        TextAnchor align = TextAnchor::UpperLeft, float size = 20.0f) {
    RichText rt = ParseRichText(text, Base(size));
    TextLayoutSettings s;
    s.wrapWidth = wrap;
    s.boxWidth = boxW;
    s.boxHeight = boxH;
    s.alignment = align;
    TextLayoutResult r;
    LayoutText(rt, Font::Default(), s, r);
    return r;
}

// The characters of each line, sprites as {N}.
std::vector<std::string> Lines(const std::string& text, const TextLayoutResult& r) {
    RichText rt = ParseRichText(text, Base());
    std::vector<std::string> out;
    for (const TextLine& line : r.lines) {
        std::string s;
        // A line owns no glyphs; it names a range in the shared glyph array. An empty line has a
        // count of 0 and yields an empty string.
        for (int k = line.first; k < line.first + line.count; ++k) {
            const LaidGlyph& g = r.glyphs[k];
            if (g.spriteIndex >= 0)
                s += "{" + std::to_string(g.spriteIndex) + "}";
            else
                AppendUtf8(s, g.codepoint);
        }
        // A space at a wrap point may stay at the end of its line, so it is trimmed to let callers
        // join lines with single spaces.
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        out.push_back(s);
    }
    return out;
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a font there are no metrics to compare, so the tests are skipped instead of
        // failing.
        if (!Font::Default().Available()) GTEST_SKIP() << "no interface font installed";
    }
};

TEST_F(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
    const std::string text = "one two three four five six seven";
    TextLayoutResult wide = Layout(text, 0);
    ASSERT_EQ(wide.lines.size(), 1u);
    // Two lines of 40% hold only about 80% of the text, so at least three are needed.
    const float wrap = wide.width * 0.4f;
    TextLayoutResult r = Layout(text, wrap);
    ASSERT_GE(r.lines.size(), 3u);
    std::string joined;
    for (const std::string& l : Lines(text, r)) {
        EXPECT_FALSE(l.empty());
        EXPECT_NE(l.front(), ' ');
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, text);  // no word split, none lost
    for (const TextLine& line : r.lines)
        EXPECT_LE(line.width, wrap);
    // Lines stack downwards without overlapping.
    for (size_t i = 1; i < r.lines.size(); ++i) {
        EXPECT_GE(r.lines[i].top, r.lines[i - 1].top + r.lines[i - 1].height - 0.01f);
    }
}

TEST_F(TextLayoutTest, WordLongerThanTheWidthBreaksInside) {
    TextLayoutResult r = Layout("abcdefghijklmnopqrstuvwxyz", 60);
    ASSERT_GE(r.lines.size(), 3u);
    for (const TextLine& line : r.lines)
        EXPECT_LE(line.width, 60.0f);
    // There are no spaces to break at, and the forced breaks must neither drop a letter nor add a
    // hyphen.
    EXPECT_EQ(r.glyphs.size(), 26u);
}

TEST_F(TextLayoutTest, ForcedBreaksAndEmptyLines) {
    TextLayoutResult r = Layout("a\n\nb", 0);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(Lines("a\n\nb", r), (std::vector<std::string>{"a", "", "b"}));
    // The middle line has no glyphs to take a height from, yet it must still push the next line
    // down.
    EXPECT_GT(r.lines[1].height, 0.0f);
}

TEST_F(TextLayoutTest, InlineSpriteIsSizedToTheLineAndAdvancesThePen) {
    const std::string text = "5<sprite=0>x";
    TextLayoutResult r = Layout(text, 0);
    ASSERT_EQ(r.glyphs.size(), 3u);
    const LaidGlyph& coin = r.glyphs[1];
    EXPECT_EQ(coin.spriteIndex, 0);
    FaceMetrics fm = Font::Default().Metrics(FontStyle::Regular, 20);
    EXPECT_FLOAT_EQ(coin.height, static_cast<float>(fm.ascent + fm.descent));
    EXPECT_FLOAT_EQ(coin.width, coin.height);  // square by default
    // y grows downwards, so the sprite's top lies one ascent above the baseline and its bottom one
    // descent below it, filling the line's text height.
    EXPECT_FLOAT_EQ(coin.y, r.lines[0].baseline - fm.ascent);
    EXPECT_FLOAT_EQ(r.glyphs[2].x, coin.x + coin.width);
}

TEST_F(TextLayoutTest, BiggerSizeOnlyGrowsItsOwnLine) {
    TextLayoutResult plain = Layout("a\nb", 0);
    TextLayoutResult big = Layout("<size=200%>a</size>\nb", 0);
    ASSERT_EQ(big.lines.size(), 2u);
    // The factor is 1.8 rather than 2 because font metrics need not double exactly from 20 to 40
    // pixels.
    EXPECT_GT(big.lines[0].height, plain.lines[0].height * 1.8f);
    EXPECT_FLOAT_EQ(big.lines[1].height, plain.lines[1].height);
    EXPECT_EQ(big.glyphs[0].px, 40);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheBox) {
    struct Case {
        TextAnchor anchor;
        float fx, fy;
    };
    // fx and fy are the shares of the free space that go before the line: 0 puts it at the left or
    // top, 1 at the right or bottom.
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},
                          {TextAnchor::MiddleCenter, 0.5f, 0.5f},
                          {TextAnchor::LowerRight, 1, 1},
                          {TextAnchor::UpperRight, 1, 0}};
    for (const Case& c : cases) {
        TextLayoutResult r = Layout("hi", 0, 200, 100, c.anchor);
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_NEAR(r.lines[0].x, (200 - r.lines[0].width) * c.fx, 0.51f);
        EXPECT_NEAR(r.lines[0].top, (100 - r.height) * c.fy, 0.51f);
    }
}

TEST_F(TextLayoutTest, PixelScaleScalesGlyphSizes) {
    RichText rt = ParseRichText("Name", Base(18));
    TextLayoutSettings s;
    s.pixelScale = 0.5f;
    TextLayoutResult half;
    LayoutText(rt, Font::Default(), s, half);
    s.pixelScale = 2.0f;
    TextLayoutResult twice;
    LayoutText(rt, Font::Default(), s, twice);
    // The pixel size is the text size times the scale: 18 * 0.5 = 9 and 18 * 2 = 36.
    EXPECT_EQ(half.glyphs[0].px, 9);
    EXPECT_EQ(twice.glyphs[0].px, 36);
    // The ideal ratio is 36 / 9 = 4, but advances at 9 pixels can round noticeably, hence the wide
    // margin.
    EXPECT_NEAR(twice.width / half.width, 4.0f, 0.6f);
}

TEST_F(TextLayoutTest, GlyphsAreRasterisedOncePerSize) {
    GlyphAtlas atlas(Font::Default(), 256);
    // This reference is read again after more Get calls, so adding glyphs must not move existing
    // entries.
    const GlyphEntry& a = atlas.Get(FontStyle::Regular, 20, 0, U'A');
    EXPECT_GE(a.page, 0);
    EXPECT_GT(a.width, 5);
    EXPECT_LT(a.top, 0);  // above the baseline
    uint64_t count = atlas.rasterizedCount();
    atlas.Get(FontStyle::Regular, 20, 0, U'A');
    EXPECT_EQ(atlas.rasterizedCount(), count);
    const GlyphEntry& outlined = atlas.Get(FontStyle::Regular, 20, 2, U'A');
    // An outline of 2 is a separate entry that grows by 2 pixels on each side: 4 wider, and
    // starting 2 further left.
    EXPECT_EQ(outlined.width, a.width + 4);
    EXPECT_EQ(outlined.left, a.left - 2);
    // A space has no ink, so it takes no room on a page and reports -1 instead.
    EXPECT_EQ(atlas.Get(FontStyle::Regular, 20, 0, U' ').page, -1);
}

TEST_F(TextLayoutTest, FullAtlasStartsOverInsteadOfGrowing) {
    // Two pages of 128 pixels cannot hold 26 bold letters at 60 pixels, so the atlas has to reset
    // partway through the alphabet.
    GlyphAtlas atlas(Font::Default(), 128, 2);
    for (char32_t c = U'A'; c <= U'Z'; ++c) {
        // Each entry is checked before the next Get, since a reset may drop it.
        const GlyphEntry& e = atlas.Get(FontStyle::Bold, 60, 0, c);
        EXPECT_GE(e.page, 0) << static_cast<char>(c);
        EXPECT_LT(e.page, 2);
    }
    EXPECT_GT(atlas.resets(), 0);
    EXPECT_LE(atlas.pages().size(), 2u);
    // A glyph dropped by the reset comes back on request.
    EXPECT_GE(atlas.Get(FontStyle::Bold, 60, 0, U'A').page, 0);
}

TEST_F(TextLayoutTest, ArbitraryInputLaysOutEveryCharacterOnce) {
    // Peers send any bytes: tags cut short, huge sizes, stray brackets, invalid UTF-8.
    uint32_t seed = 12345;
    // The fixed seed makes a failing round repeatable. Unsigned overflow wraps by definition, and
    // the top byte is used because the low bits of such a generator repeat quickly, so values run
    // from 0 to 255.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 24;
    };
    const std::string pieces[] = {"<", ">",        "</",       "<b>",      "<size=", "9999",
                                  "%", "<sprite=", "<color=#", "FF",       "\xC3",   "\n",
                                  " ", "word",     "<i>",      "</color>", "\xFF",   "="};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        int n = static_cast<int>(next() % 40);
        for (int i = 0; i < n; ++i) {
            text += pieces[next() % std::size(pieces)];
        }
        RichText rt = ParseRichText(text, Base());
        // Each character uses up at least one byte of input, so the parser can never produce more
        // characters than bytes.
        ASSERT_LE(rt.chars.size(), text.size());
        TextLayoutSettings s;
        // A draw of 0 turns wrapping off, so both ways of laying out are covered.
        s.wrapWidth = static_cast<float>(next() % 300);
        s.boxWidth = 200;
        s.boxHeight = 50;
        s.overflow = round % 2 ? TextOverflow::Truncate : TextOverflow::Overflow;
        TextLayoutResult r;
        LayoutText(rt, Font::Default(), s, r);
        // Starting at -1 lets source index 0 pass the first comparison.
        int last = -1;
        for (const LaidGlyph& g : r.glyphs) {
            // Strictly rising sources prove that no character is laid out twice or out of order.
            // Gaps are allowed, because newlines and truncated text leave no glyph.
            ASSERT_GT(g.source, last) << text;
            // Pieces such as <size= and 9999 can join into a huge size, which has to be capped
            // before it reaches the font.
            ASSERT_LE(g.px, Font::kMaxPixelSize);
            last = g.source;
        }
    }
}

}  // namespace
}  // namespace engine
