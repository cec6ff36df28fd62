/*
 * Pins down how ParseRichText turns tagged text into characters that each carry an index into a
 * shared style table, and how DecodeUtf8 treats bad bytes. The parser tests start from one base
 * style, flatten the result with Visible to see which characters survive, and use StyleAt to see
 * what style one of them got. Tags that are understood leave no text behind, a sprite takes up one
 * character, and tags that cannot be read stay as text.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

RichStyle Base() {
    RichStyle s;
    s.color = Color::white();
    s.size = 20.0f;
    return s;
}

// The visible characters as UTF-8, sprites written as {N}.
std::string Visible(const RichText& t) {
    std::string out;
    for (const RichChar& c : t.chars) {
        if (c.IsSprite())
            out += "{" + std::to_string(c.spriteIndex) + "}";
        else
            AppendUtf8(out, c.codepoint);
    }
    return out;
}

const RichStyle& StyleAt(const RichText& t, size_t i) {
    // The character index is bounds-checked and throws when too large; the style index is trusted
    // to fit the table.
    return t.styles[t.chars.at(i).style];
}

TEST(RichText, ColourRunsOpenAndCloseInOrder) {
    // Closing a colour returns to the one around it, so d is red again and e is back to the base
    // white. The last hex pair is alpha: 80 is 128 of 255.
    RichText t = ParseRichText("a<color=red>b<color=#00FF0080>c</color>d</color>e", Base());
    ASSERT_EQ(Visible(t), "abcde");
    EXPECT_EQ(StyleAt(t, 0).color, Color::white());
    EXPECT_EQ(StyleAt(t, 1).color, Color(1, 0, 0, 1));
    EXPECT_EQ(StyleAt(t, 2).color, Color::FromBytes(0, 255, 0, 128));
    EXPECT_EQ(StyleAt(t, 3).color, Color(1, 0, 0, 1));
    EXPECT_EQ(StyleAt(t, 4).color, Color::white());
}

TEST(RichText, NamedColours) {
    struct Case {
        const char* name;
        Color expected;
    };
    const Case cases[] = {
        {"red", Color(1, 0, 0, 1)},
        {"green", Color(0, 1, 0, 1)},
        {"yellow", Color(1, 1, 0, 1)},
        {"white", Color(1, 1, 1, 1)},
        {"black", Color(0, 0, 0, 1)},
        {"blue", Color(0, 0, 1, 1)},
        {"orange", Color::FromBytes(255, 128, 0)},
        {"purple", Color::FromBytes(160, 32, 240)},
    };
    for (const Case& c : cases) {
        RichText t = ParseRichText(std::string("<color=") + c.name + ">x", Base());
        ASSERT_EQ(Visible(t), "x") << c.name;
        EXPECT_EQ(StyleAt(t, 0).color, c.expected) << c.name;
    }
}

TEST(RichText, NestedBoldItalicAndSize) {
    // Bold closes while the later italic is still open, so each tag kind must be tracked on its
    // own. A percentage is taken of the base size, 1.4 * 20 = 28, while a bare number replaces it.
    RichText t = ParseRichText("<b>B<i>BI</b>I</i><size=140%>S</size><size=30>A</size>n", Base());
    ASSERT_EQ(Visible(t), "BBIISAn");
    EXPECT_TRUE(StyleAt(t, 0).bold);
    EXPECT_FALSE(StyleAt(t, 0).italic);
    EXPECT_TRUE(StyleAt(t, 1).bold && StyleAt(t, 1).italic);
    EXPECT_TRUE(!StyleAt(t, 3).bold && StyleAt(t, 3).italic);
    EXPECT_FLOAT_EQ(StyleAt(t, 4).size, 28.0f);
    EXPECT_FALSE(StyleAt(t, 4).italic);
    EXPECT_FLOAT_EQ(StyleAt(t, 5).size, 30.0f);
    EXPECT_FLOAT_EQ(StyleAt(t, 6).size, 20.0f);
}

TEST(RichText, InlineSpritesInBothForms) {
    RichText t = ParseRichText("Cost: 5<sprite=0> or <sprite index=3>!", Base());
    EXPECT_EQ(Visible(t), "Cost: 5{0} or {3}!");
}

TEST(RichText, UnknownAndMalformedTagsStayAsText) {
    const char* cases[] = {
        "<foo>bar",   "<color=nocolour>x", "<color=#12>x", "<sprite=-1>",
        "<sprite=a>", "a < b > c",         "1 <2",         "<size=>x",
    };
    for (const char* text : cases) {
        RichText t = ParseRichText(text, Base());
        EXPECT_EQ(Visible(t), text) << text;
        for (size_t i = 0; i < t.chars.size(); ++i)
            EXPECT_EQ(StyleAt(t, i), Base()) << text;
    }
}

TEST(RichText, StrayClosingTagsAreIgnored) {
    // With nothing open, a known closing tag is swallowed rather than shown and must not disturb
    // the base style.
    RichText t = ParseRichText("</color></b>x</size>", Base());
    EXPECT_EQ(Visible(t), "x");
    EXPECT_EQ(StyleAt(t, 0), Base());
}

TEST(RichText, RichTextOffKeepsTagsLiterally) {
    RichText t = ParseRichText("<b>x</b>", Base(), false);
    EXPECT_EQ(Visible(t), "<b>x</b>");
    EXPECT_FALSE(StyleAt(t, 3).bold);
}

TEST(RichText, Utf8DecodingReplacesBrokenSequences) {
    std::vector<char32_t> cps;
    // Two-, three- and four-byte sequences come first. Then 0xFF, which can never start a
    // character, and a lead byte cut off by the end of the string each give one U+FFFD.
    DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82\xFF\xC3", cps);
    EXPECT_EQ(cps, (std::vector<char32_t>{U'a', 0xE9, 0x20AC, 0x1F642, 0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace engine
