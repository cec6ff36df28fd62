/*
 * Checks the encoders that turn generated pictures and sounds into PNG and WAV bytes, together
 * with colour parsing, drawing with a moved origin and the synthesised clips. PNG output is judged
 * by decoding it again with the test reader, while WAV output is read field by field at fixed byte
 * offsets. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Image.h"
#include "Png.h"
#include "PngReader.h"
#include "Synth.h"
#include "Wav.h"

namespace tessera::assetgen {
namespace {

TEST(PngEncoder, RoundTripsEveryPixelAndChannel) {
    Image img(7, 5);
    // The factors keep each channel within a byte without wrapping: at the far corner (6, 4) the
    // pixel is {222, 204, 216, 135}. The odd, unequal size exposes swapped axes.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            img.SetPixel(x, y,
                         {static_cast<uint8_t>(x * 37), static_cast<uint8_t>(y * 51),
                          static_cast<uint8_t>(x * y * 9), static_cast<uint8_t>(255 - x * 20)});
    Image back;
    std::string error;
    ASSERT_TRUE(testing::DecodePng(EncodePng(img), back, error)) << error;
    ASSERT_EQ(back.Width(), 7);
    ASSERT_EQ(back.Height(), 5);
    EXPECT_EQ(back.Pixels(), img.Pixels());
}

TEST(PngEncoder, EmptyImageIsStillAValidFile) {
    Image back;
    std::string error;
    ASSERT_TRUE(testing::DecodePng(EncodePng(Image(0, 0)), back, error)) << error;
    EXPECT_EQ(back.Width(), 0);
}

TEST(WavEncoder, HeaderDescribesMonoPcm16AndSamplesAreLittleEndian) {
    const auto wav = EncodeWav({0, 1, -1, 32767, -32768}, 22050);
    // Five samples of two bytes each follow the 44-byte header.
    ASSERT_EQ(wav.size(), 44u + 10u);
    auto u32 = [&](size_t at) {
        return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | uint32_t{wav[at + 3]} << 24;
    };
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(wav[at] | wav[at + 1] << 8); };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), 22050u);
    // Byte rate: 22050 samples a second, one channel, two bytes each.
    EXPECT_EQ(u32(28), 44100u);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(u32(40), 10u);
    EXPECT_EQ(u16(44 + 2), 1);
    EXPECT_EQ(u16(44 + 4), 0xffff);
    EXPECT_EQ(u16(44 + 8), 0x8000);
}

TEST(WavEncoder, FloatConversionClampsOutOfRangeSamples) {
    // Clamping comes before scaling by 32767, so -3.0 ends at -32767 and not at -32768. 0.5 gives
    // 16383.5, which rounds up to 16384.
    EXPECT_EQ(ToPcm16({2.0f, -3.0f, 0.5f, 0.0f}), (std::vector<int16_t>{32767, -32767, 16384, 0}));
}

TEST(ColorParsing, ReadsHexAndFlagsTypos) {
    EXPECT_EQ(ParseColor("#102030"), (Rgba{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(ParseColor("#10203040"), (Rgba{0x10, 0x20, 0x30, 0x40}));
    // Malformed text yields opaque magenta instead of an error: a missing hash, a wrong digit
    // count or a non-hex digit.
    for (const char* bad : {"102030", "#10203", "#1020zz", ""})
        EXPECT_EQ(ParseColor(bad), (Rgba{255, 0, 255, 255})) << bad;
}

TEST(ImageOrigin, ShiftsDrawingButNotPixelAccess) {
    Image img(4, 4);
    img.SetOrigin(1, 2);
    img.Set(0, 0, {1, 2, 3, 255});
    // With the origin at (1, 2), drawing at (-1, -2) lands on the real pixel (0, 0).
    img.FillRect(-1, -2, 1, 1, {9, 9, 9, 255});
    EXPECT_EQ(img.GetPixel(1, 2), (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(img.GetPixel(0, 0), (Rgba{9, 9, 9, 255}));
    EXPECT_EQ(img.Get(0, 0), (Rgba{1, 2, 3, 255}));
}

}  // namespace
}  // namespace tessera::assetgen

namespace tessera::assetgen {
namespace {

TEST(Synth, EffectsAreShortAndTheMusicLoopsWithoutAClick) {
    for (const auto& clip : {SynthClick(), SynthPunch(), SynthBreak(), SynthDropTake()}) {
        ASSERT_FALSE(clip.empty());
        EXPECT_LT(clip.size(), static_cast<size_t>(kSampleRate));  // under a second
        EXPECT_LT(std::abs(clip.back()), 0.02f);                   // fades out instead of cutting off
    }
    const auto music = SynthMusic();
    ASSERT_GT(music.size(), static_cast<size_t>(kSampleRate * 10));
    // The loop point joins the last sample to the first: both must sit near silence.
    EXPECT_LT(std::abs(music.front()), 0.02f);
    EXPECT_LT(std::abs(music.back()), 0.02f);
    float peak = 0;
    for (float s : music)
        peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, 1.0f) << "the mix clips";
    EXPECT_GT(peak, 0.2f);
}

}  // namespace
}  // namespace tessera::assetgen
