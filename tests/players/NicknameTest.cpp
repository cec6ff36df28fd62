/*
 * Table-driven checks of the text a name tag shows, of its rainbow colour, of how overlapping tags
 * are spread upwards and of how a costume list string is parsed. None of them needs a scene: each
 * feeds plain values in and compares the result. A failing row names its own input in the message.
 */
#include <gtest/gtest.h>

#include "players/NameTagLayout.h"
#include "players/NicknameText.h"

namespace tessera {
namespace {

TEST(Nickname, EveryAccountLevelHasItsStyle) {
    // At t = 0 the rainbow is pure red.
    struct Case {
        const char* name;
        int level;
        const char* expected;
    };
    // A yellow pair takes the rainbow colour only when its closing tag comes later and there is
    // text between the two. An empty name at level 5 gives the sprite alone, with no empty colour
    // pair after it.
    const Case cases[] = {
        {"bob", 0, "bob"},
        {"bob", 1, "bob"},
        {"bob", 2, "<sprite index=2>bob"},
        {"bob", 3, "<sprite index=3><color=#39FF14>| bob |</color>"},
        {"bob", 4, "<sprite index=4><color=#D300FF><size=140%>@</size>bob</color>"},
        {"bob", 7, "<sprite index=7><color=#FF0000><size=140%>@</size>bob</color>"},
        {"<color=yellow>VIP</color> bob", 1, "<color=#FF0000>VIP</color> bob"},
        {"<color=yellow>A</color><color=yellow>A</color>", 0,
         "<color=#FF0000>A</color><color=#FF0000>A</color>"},
        // The first closing tag stands before the yellow one: unchanged.
        {"</color>x<color=yellow>y", 1, "</color>x<color=yellow>y"},
        {"<color=yellow></color>", 1, "<color=yellow></color>"},
        {"", 5, "<sprite index=5>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NicknameText(c.name, c.level, 0.0), c.expected) << c.name << " level " << c.level;
}

TEST(Nickname, TheRainbowCyclesEveryTwoSeconds) {
    // A negative time has to wrap up into the cycle: -1.0 is half a period, so it gives the same
    // cyan as 1.0, where a bare fmod would stay negative.
    const std::pair<double, const char*> cases[] = {
        {0.0, "FF0000"},       {2.0 / 3.0, "00FF00"}, {1.0, "00FFFF"},
        {4.0 / 3.0, "0000FF"}, {2.0, "FF0000"},       {-1.0, "00FFFF"},
    };
    for (const auto& [t, hex] : cases)
        EXPECT_EQ(RainbowHex(t), hex) << t;
}

TEST(NameTagStack, OverlappingTagsRiseAboveOneAnotherAndFixedOnesStay) {
    // Tags one unit wide and 0.3 high; the gap between stacked tags is 0.1.
    const engine::Vector2 tag{1.0f, 0.3f};
    auto box = [&](float x, float y, bool fixed = false) { return NameTagBox{{x, y}, tag, fixed}; };
    struct Case {
        const char* what;
        std::vector<NameTagBox> boxes;
        std::vector<float> lifts;
    };
    // A lifted tag lands 0.3 + 0.1 = 0.4 above the one it clears. In the last row 0.05 goes to
    // 0.4, meets the tag there and goes on to 0.8, a lift of 0.75. The gap counts only for tags
    // that move: two just touching stay where they are.
    const Case cases[] = {
        {"apart", {box(0, 0), box(1.0f, 0)}, {0, 0}},
        {"just touching", {box(0, 0), box(0, 0.3f)}, {0, 0}},
        {"one spot, list order", {box(0, 0), box(0.2f, 0)}, {0, 0.4f}},
        {"the fixed one stays though listed last", {box(0, 0), box(0, 0, true)}, {0.4f, 0}},
        {"three on one spot stack up", {box(0, 0), box(0, 0), box(0, 0)}, {0, 0.4f, 0.8f}},
        {"the lower one keeps its place", {box(0, 1.0f), box(0.5f, 0.9f)}, {0.3f, 0}},
        {"the lower of two moves first, the higher then clears it",
         {box(0, 0, true), box(0.6f, 0.4f), box(0.3f, 0.1f)},
         {0, 0.4f, 0.3f}},
        {"lifted past one into another checked before it",
         {box(0, 0.4f, true), box(0, 0, true), box(0, 0.05f)},
         {0, 0, 0.75f}},
    };
    // One stack serves all rows, so anything kept from an earlier call would show up in the next.
    NameTagStack stack;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> lifts = stack.Lift(c.boxes, 0.1f);
        ASSERT_EQ(lifts.size(), c.lifts.size());
        for (size_t i = 0; i < lifts.size(); ++i)
            EXPECT_NEAR(lifts[i], c.lifts[i], 1e-5f) << i;
    }
}

TEST(CostumeList, TheFirstElementIsIgnoredAndTheRestAreItemIds) {
    struct Case {
        const char* list;
        std::optional<std::vector<int>> expected;
    };
    // An empty outfit is a valid, empty vector; nullopt means that some element is not an int, be
    // it text, a fraction or a number too large. Zeros and repeats are kept.
    const Case cases[] = {
        {":", std::vector<int>{}},
        {"", std::vector<int>{}},
        {":0:0", std::vector<int>{0, 0}},
        {":300:5", std::vector<int>{300, 5}},
        {"junk:300", std::vector<int>{300}},
        {":300:x", std::nullopt},
        {":3.5", std::nullopt},
        {":99999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCostumeList(c.list), c.expected) << c.list;
}

}  // namespace
}  // namespace tessera
