#include <gtest/gtest.h>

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
    const std::pair<double, const char*> cases[] = {
        {0.0, "FF0000"},       {2.0 / 3.0, "00FF00"}, {1.0, "00FFFF"},
        {4.0 / 3.0, "0000FF"}, {2.0, "FF0000"},       {-1.0, "00FFFF"},
    };
    for (const auto& [t, hex] : cases)
        EXPECT_EQ(RainbowHex(t), hex) << t;
}

TEST(CostumeList, TheFirstElementIsIgnoredAndTheRestAreItemIds) {
    struct Case {
        const char* list;
        std::optional<std::vector<int>> expected;
    };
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
