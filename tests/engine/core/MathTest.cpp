/*
 * Compares numeric helpers with fixed expected values: rounding and stepping, hex colour parsing,
 * HSV conversion and seeded random numbers. The tests stand alone; the random one seeds the
 * generator before it draws, because Range carries on from state left by earlier calls.
 */
#include <gtest/gtest.h>

#include "engine/core/Color.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"

using namespace engine;

// A half goes to the even neighbour: 1.5 and 2.5 both give 2, where rounding away from zero would
// turn 2.5 into 3.
TEST(Mathf, RoundsHalvesToEven) {
    struct Case {
        float in;
        int out;
    } cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2}, {3.5f, 4}, {-0.5f, 0},
                 {-1.5f, -2}, {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
}

TEST(Mathf, ClampLerpMoveTowards) {
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    // The factor 2 is held at 1 and lands on 10; unclamped it gives 0 + 10 * 2 = 20.
    EXPECT_EQ(Mathf::Lerp(0, 10, 2), 10);
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 2), 20);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    EXPECT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
}

// Short forms double each digit, so #0f08 reads as 00 FF 00 88, and a form without alpha gets FF.
TEST(Color, ParsesTheFourHexForms) {
    struct Case {
        const char* text;
        uint32_t rgba;
    } cases[] = {{"#F00", 0xFF0000FF},      {"#0f08", 0x00FF0088},     {"#1A2B3C", 0x1A2B3CFF},
                 {"#1a2b3c80", 0x1A2B3C80}, {"#FFFFFFFF", 0xFFFFFFFF}, {"#000000", 0x000000FF}};
    for (const Case& c : cases) {
        auto parsed = Color::ParseHex(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->ToRGBA32(), c.rgba) << c.text;
    }
    // The length counts as well as the digits: 3, 4, 6 or 8 of them must follow the #.
    for (const char* bad : {"", "F00", "#", "#12", "#12345", "#GGGGGG", "#1234567", "#123456789"}) {
        EXPECT_FALSE(Color::ParseHex(bad)) << bad;
    }
    EXPECT_EQ(Color::ParseHex("#1A2B3C")->ToHex(), "#1A2B3C");
}

TEST(Color, HsvRoundTrip) {
    for (float h : {0.0f, 0.1f, 0.33f, 0.5f, 0.66f, 0.9f}) {
        Color c = Color::HSVToRGB(h, 0.8f, 0.7f);
        float hh, s, v;
        Color::RGBToHSV(c, hh, s, v);
        EXPECT_NEAR(hh, h, 1e-4f);
        EXPECT_NEAR(s, 0.8f, 1e-4f);
        EXPECT_NEAR(v, 0.7f, 1e-4f);
    }
    EXPECT_EQ(Color::HSVToRGB(0, 1, 1), Color::red());
}

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    Random::InitState(42);
    float a = Random::Range(-1.0f, 1.0f);
    int b = Random::Range(0, 10);
    Random::InitState(42);
    EXPECT_EQ(Random::Range(-1.0f, 1.0f), a);
    EXPECT_EQ(Random::Range(0, 10), b);
    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(3, 6);
        EXPECT_TRUE(v >= 3 && v < 6);
        float f = Random::Range(2.0f, 1.0f);
        EXPECT_TRUE(f >= 1.0f && f <= 2.0f);
    }
    // The integer form leaves out its upper bound, yet equal bounds return that value.
    EXPECT_EQ(Random::Range(5, 5), 5);
}
