/*
 * Checks materials, sorting layers, textures, sprites, line drawing, the debug overlay and its
 * rate meter, partly as plain data and partly through drawn pixels. The decoding tests make their
 * own input: SDL encodes a tiny picture into memory, and Texture::DecodeImage must give back the
 * known colours or refuse the bytes. The tests on RenderFixture set up a scene, call Frame and
 * then read the picture with At, where a world unit covers 10 pixels, pixel (100, 50) is the world
 * origin and rows count downwards. Sorting layers and the overlay's visibility are static state
 * that outlives a test, so a test sets them before relying on them.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <array>
#include <cstring>

#include <vector>

#include "RenderFixture.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/SortingLayer.h"

namespace tessera::test {
namespace {

using engine::Color;
using engine::Material;

// Find hands out the shared material, so changing factors on it would reach its other users; Copy
// is the way to get one that may be altered. The blend mode follows from the factors: SrcAlpha
// with One reads back as Additive.
TEST(Material, FoundByNameAndCopiedIndependently) {
    auto def = Material::Find("Sprites/Default");
    auto add = Material::Find("Particles/Additive");
    ASSERT_NE(def, nullptr);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(def->blendMode(), engine::BlendMode::Alpha);
    EXPECT_EQ(add->blendMode(), engine::BlendMode::Additive);
    EXPECT_EQ(Material::Find("Nope"), nullptr);
    auto copy = Material::Copy(*def);
    copy->SetBlendFactors(engine::BlendFactor::SrcAlpha, engine::BlendFactor::One);
    EXPECT_EQ(copy->blendMode(), engine::BlendMode::Additive);
    EXPECT_EQ(def->blendMode(), engine::BlendMode::Alpha) << "the shared material is untouched";
}

// Define replaces the whole list and puts Default first when the caller leaves it out. A layer's
// value follows its place in the list, so naming Default in the middle lets Back sort beneath it.
TEST(SortingLayer, NamedOrderedRegistryWithDefaultAlwaysPresent) {
    engine::SortingLayer::Define({"Back", "Front"});
    EXPECT_EQ(engine::SortingLayer::layers(), (std::vector<std::string>{"Default", "Back", "Front"}));
    engine::SortingLayer::Define({"Back", "Default", "Front"});
    EXPECT_LT(engine::SortingLayer::GetLayerValueFromName("Back"),
              engine::SortingLayer::GetLayerValueFromName("Default"));
    // An unknown name falls back to Default's value instead of failing.
    EXPECT_EQ(engine::SortingLayer::GetLayerValueFromName("Missing"),
              engine::SortingLayer::GetLayerValueFromName("Default"));
    // Back, Default and Front hold 0 to 2, so Top gets 3; adding it again returns the same value
    // and makes no second entry.
    int top = engine::SortingLayer::Add("Top");
    EXPECT_EQ(top, 3);
    EXPECT_EQ(engine::SortingLayer::Add("Top"), 3);
    EXPECT_TRUE(engine::SortingLayer::Exists("Top"));
}

TEST(Texture, PixelsCountFromTheBottomAndWrapOrClampOutside) {
    auto t = engine::Texture::Create(2, 2);
    t->SetPixel(0, 0, Color::red());    // bottom-left
    t->SetPixel(1, 1, Color::green());  // top-right
    // Pixel (0, 0) lies in stored row 1, so its red byte is at (1 * 2 + 0) * 4 = 8; the green byte
    // of (1, 1) is at 5, in stored row 0.
    EXPECT_EQ(t->rgba()[(1 * 2 + 0) * 4 + 0], 255) << "bottom row is stored last, as in an image file";
    EXPECT_EQ(t->rgba()[(0 * 2 + 1) * 4 + 1], 255);
    t->SetWrapMode(engine::TextureWrapMode::Clamp);
    EXPECT_EQ(t->GetPixel(-5, -5), Color::red());
    EXPECT_EQ(t->GetPixel(9, 9), Color::green());
    t->SetWrapMode(engine::TextureWrapMode::Repeat);
    EXPECT_EQ(t->GetPixel(2, 2), Color::red());
    // Repeat must wrap negative coordinates upwards: -1 becomes 1 in a texture 2 wide, whereas
    // C++'s % alone would give -1.
    EXPECT_EQ(t->GetPixel(-1, -1), Color::green());
    uint32_t before = t->version();
    t->SetFilterMode(engine::FilterMode::Point);
    // A filter change leaves the pixels alone but must still count as a new version, or whoever
    // compares versions would go on using the old sampling.
    EXPECT_NE(t->version(), before);
}

TEST(Texture, DecodingRefusesGarbageAndOversizedPictures) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> garbage = {1, 2, 3, 4, 5};
    EXPECT_FALSE(engine::Texture::DecodeImage(garbage, w, h, rgba));
    EXPECT_FALSE(engine::Texture::DecodeImage({}, w, h, rgba));
    // A PNG header claiming 100000 x 100000 pixels.
    std::vector<uint8_t> huge = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0, 0,
                                 13,   'I',  'H', 'D', 'R',  0,    1,    0x86, 0xa0, 0, 1,
                                 0x86, 0xa0, 8,   6,   0,    0,    0,    0,    0,    0, 0};
    // As RGBA this picture would need 100000 x 100000 x 4 bytes, or 40 GB, so it has to be turned
    // down and not allocated. DecodeImage reports that as false, LoadBytes as a null texture.
    EXPECT_FALSE(engine::Texture::DecodeImage(huge, w, h, rgba));
    EXPECT_EQ(engine::Texture::LoadBytes(huge), nullptr);
}

// An 8 x 8 picture saved by SDL in the given format.
std::vector<uint8_t> Encoded(bool jpeg) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    std::vector<uint8_t> bytes(64 * 1024);
    // The stream writes straight into the vector's storage and cannot grow it; a picture over 64
    // KB would make the save fail.
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    int ok = jpeg ? IMG_SaveJPG_RW(surface, out, 0, 90) : SDL_SaveBMP_RW(surface, out, 0);
    // The stream position after saving is the encoded length, so it must be read before the close.
    // The save calls get 0 for their free-the-stream argument for that reason. A failed save gives
    // an empty vector, which callers assert against.
    bytes.resize(ok == 0 ? static_cast<size_t>(SDL_RWtell(out)) : 0);
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

TEST(Texture, DecodesOnlyPicturesWhoseSizeIsCheckedBeforeDecoding) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> jpeg = Encoded(true);
    ASSERT_FALSE(jpeg.empty());
    ASSERT_TRUE(engine::Texture::DecodeImage(jpeg, w, h, rgba));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    // The same few hundred bytes claiming 20000 x 20000 pixels.
    bool patched = false;
    // Looks for the baseline frame header, marker FF C0. After the marker come two length bytes
    // and one precision byte, then height at i + 5 and width at i + 7, high byte first. The bound
    // on i + 8 keeps the last patched byte inside the buffer.
    for (size_t i = 2; i + 8 < jpeg.size() && !patched; ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // 20000 is 0x4E20, so the high byte is 78 and the low byte 32.
            jpeg[i + 5] = jpeg[i + 7] = 20000 >> 8;
            jpeg[i + 6] = jpeg[i + 8] = 20000 & 0xFF;
            patched = true;
        }
    }
    // Without this a missing marker would surface below as a decoder that accepts the picture,
    // hiding the real cause.
    ASSERT_TRUE(patched);
    EXPECT_FALSE(engine::Texture::DecodeImage(jpeg, w, h, rgba));
    // Formats whose header is not read first are not handed to a decoder at all.
    std::vector<uint8_t> bmp = Encoded(false);
    // Empty input is refused too, so the bytes must be there for the next check to say something
    // about the format.
    ASSERT_FALSE(bmp.empty());
    EXPECT_FALSE(engine::Texture::DecodeImage(bmp, w, h, rgba));
}

// A 5 x 3 PNG saved by SDL from a surface of `format`; pixel (x, y) from the top-left has
// the colour Expected(x, y, hasAlpha).
std::array<uint8_t, 4> Expected(int x, int y, bool hasAlpha) {
    // The colour depends on both coordinates, so swapped channels, flipped rows or a skewed stride
    // show up. Nothing overflows a byte: the far corner (4, 2) gives 170, 145, 72 and alpha 55.
    return {static_cast<uint8_t>(40 * x + 10), static_cast<uint8_t>(70 * y + 5),
            static_cast<uint8_t>(x * y * 9), static_cast<uint8_t>(hasAlpha ? 255 - 50 * x : 255)};
}

// Returns an empty vector when the surface cannot be made or saved; the caller then prints SDL's
// error.
std::vector<uint8_t> PngOf(Uint32 format) {
    constexpr int kW = 5, kH = 3;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, SDL_BITSPERPIXEL(format), format);
    if (!surface) return {};
    // SDL's alpha test is false for indexed formats, whose alpha sits in the palette, so they are
    // added by hand.
    const bool alpha = SDL_ISPIXELFORMAT_ALPHA(format) || SDL_ISPIXELFORMAT_INDEXED(format);
    if (SDL_ISPIXELFORMAT_INDEXED(format)) {
        // Each pixel its own palette entry, translucent ones included.
        std::vector<SDL_Color> colors;
        // Entries are pushed row by row, so entry y * 5 + x holds the colour of pixel (x, y), the
        // same index written into the pixels below: (2, 1) uses entry 7.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                auto c = Expected(x, y, true);
                colors.push_back({c[0], c[1], c[2], c[3]});
            }
        SDL_SetPaletteColors(surface->format->palette, colors.data(), 0, static_cast<int>(colors.size()));
    }
    SDL_LockSurface(surface);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Rows are stepped by pitch because SDL may pad them: five RGB24 pixels take 15 bytes,
            // but the row takes 16.
            auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
            if (SDL_ISPIXELFORMAT_INDEXED(format)) {
                row[x] = static_cast<uint8_t>(y * kW + x);
            } else {
                auto c = Expected(x, y, alpha);
                Uint32 pixel = SDL_MapRGBA(surface->format, c[0], c[1], c[2], c[3]);
                // Copies just the pixel's own bytes, 3 for RGB24; writing the full 4 would spill
                // into the next pixel or past the row.
                std::memcpy(row + x * surface->format->BytesPerPixel, &pixel, surface->format->BytesPerPixel);
            }
        }
    SDL_UnlockSurface(surface);
    std::vector<uint8_t> bytes(64 * 1024);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    const int ok = IMG_SavePNG_RW(surface, out, 0);
    bytes.resize(ok == 0 ? static_cast<size_t>(SDL_RWtell(out)) : 0);
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

// Whatever layout the decoder hands back, the result is RGBA rows from the top, opaque where
// the picture has no alpha, and a texture made from the bytes holds exactly those pixels.
TEST(Texture, DecodedPicturesAreRgbaRowsFromTheTopInEveryStoredLayout) {
    struct Case {
        const char* name;
        Uint32 format;
        bool alpha;
    };
    for (const Case c :
         {Case{"RGBA", SDL_PIXELFORMAT_RGBA32, true}, Case{"ARGB", SDL_PIXELFORMAT_ARGB8888, true},
          Case{"RGB", SDL_PIXELFORMAT_RGB24, false}, Case{"palette", SDL_PIXELFORMAT_INDEX8, true}}) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> png = PngOf(c.format);
        ASSERT_FALSE(png.empty()) << SDL_GetError();
        int w = 0, h = 0;
        std::vector<uint8_t> rgba(3, 0xAB);  // stale contents must not survive
        ASSERT_TRUE(engine::Texture::DecodeImage(png, w, h, rgba));
        ASSERT_EQ(w, 5);
        ASSERT_EQ(h, 3);
        ASSERT_EQ(rgba.size(), 5u * 3u * 4u);
        auto texture = engine::Texture::LoadBytes(png);
        ASSERT_NE(texture, nullptr);
        // Loading a texture must keep the decoder's rows as they are, top first, with no flip on
        // the way.
        ASSERT_EQ(texture->rgba(), rgba);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const auto want = Expected(x, y, c.alpha);
                const uint8_t* got = &rgba[(static_cast<size_t>(y) * 5 + x) * 4];
                EXPECT_EQ((std::array<uint8_t, 4>{got[0], got[1], got[2], got[3]}), want)
                    << "pixel " << x << ", " << y;
            }
        // GetPixel counts rows from the bottom.
        EXPECT_EQ(texture->GetPixel(0, 2), engine::Color::FromBytes(10, 5, 0, c.alpha ? 255 : 255));
    }
}

// A 2 x 2 texture holds 16 bytes whatever it is given: 8 are padded with zeros, 40 are cut. A
// negative width counts as 0, which leaves no pixels to keep.
TEST(Texture, RgbaBuffersOfTheWrongLengthAreCutOrPaddedWithTransparentBlack) {
    const std::vector<uint8_t> shortBuffer = {1, 2, 3, 4, 5, 6, 7, 8};
    auto padded = engine::Texture::FromRGBA(2, 2, shortBuffer);
    ASSERT_EQ(padded->rgba().size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(padded->rgba().begin(), padded->rgba().begin() + 8), shortBuffer);
    EXPECT_EQ(std::vector<uint8_t>(padded->rgba().begin() + 8, padded->rgba().end()),
              std::vector<uint8_t>(8, 0));
    std::vector<uint8_t> longBuffer(40, 9);
    engine::Texture cut(2, 2, longBuffer);
    EXPECT_EQ(cut.rgba(), std::vector<uint8_t>(16, 9));
    engine::Texture empty(-3, 4, std::vector<uint8_t>(12, 1));
    EXPECT_EQ(empty.width(), 0);
    EXPECT_TRUE(empty.rgba().empty());
}

TEST(Sprite, MadeInCodeDefaultsToACentredPivotAndAHundredPixelsPerUnit) {
    auto s = engine::Sprite::Create(engine::Texture::Create(50, 20));
    EXPECT_EQ(s->pivot(), engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(s->pixelsPerUnit(), 100);
    // 50 x 20 pixels at 100 per unit make 0.5 x 0.2 units, and the centred pivot puts the corner
    // at half of that below zero.
    EXPECT_EQ(s->localBounds(), engine::Rect(-0.25f, -0.1f, 0.5f, 0.2f));
    EXPECT_EQ(engine::Sprite::Create(nullptr), nullptr);
}

TEST_F(RenderFixture, TexturesAreFreedWhenTheLastUserLetsGo) {
    // Counts are compared with this starting value because other textures may already be alive.
    size_t before = engine::Texture::liveCount();
    auto* r = AddSprite("s", Square(Color::red()), {0, 0, 0});
    Frame();
    EXPECT_EQ(engine::Texture::liveCount(), before + 1);
    r->SetSprite(nullptr);
    // The frame drawn before gave the renderer a chance to keep a reference; the texture must
    // still go as soon as the sprite is dropped, without waiting for another frame.
    EXPECT_EQ(engine::Texture::liveCount(), before);
    Frame();
    EXPECT_TRUE(Near(At(100, 50), {0, 0, 0}));
}

TEST_F(RenderFixture, LineRendererDrawsAStripBetweenItsPoints) {
    auto* line = engine::GameObject::Create("line")->AddComponent<engine::LineRenderer>();
    // On screen the strip runs from (50, 50) to (150, 50) and then up to (150, 20).
    line->SetPositions({{-5, 0, 0}, {5, 0, 0}, {5, 3, 0}});
    line->startWidth = line->endWidth = 0.6f;
    line->startColor = line->endColor = Color::green();
    Frame();
    EXPECT_TRUE(Near(At(70, 50), {0, 255, 0})) << At(70, 50);
    EXPECT_TRUE(Near(At(150, 35), {0, 255, 0})) << At(150, 35);
    EXPECT_TRUE(Near(At(70, 60), {0, 0, 0})) << "width is 0.6 units, 6 pixels";
    // A strip closed from the last point back to the first would pass here, at about row 29 for
    // column 120, so black shows the line stays open.
    EXPECT_TRUE(Near(At(120, 30), {0, 0, 0}));
}

TEST_F(RenderFixture, WidthAndColourRunFromTheFirstPointToTheLast) {
    auto* line = engine::GameObject::Create("line")->AddComponent<engine::LineRenderer>();
    line->SetPositions({{-8, 0, 0}, {8, 0, 0}});
    line->startWidth = 2;
    line->endWidth = 0.2f;
    line->startColor = Color::red();
    line->endColor = Color::blue();
    Frame();
    // Column 25 is x = -7.5, where the half width is still about 0.97 units, so row 42, 8 pixels
    // above the middle, is covered. At column 175 it has shrunk to about 0.13 units, and the same
    // row is empty.
    EXPECT_GT(At(25, 42).r, 150) << "thick and red at the start";
    EXPECT_EQ(At(175, 42).b, 0) << "thin at the end";
    EXPECT_GT(At(175, 50).b, 150) << "and blue";
}

TEST_F(RenderFixture, DebugOverlayDrawsOnlyWhenShown) {
    engine::DebugOverlay::Install(scene.engine());
    engine::DebugOverlay::SetVisible(false);
    Frame();
    EXPECT_TRUE(Near(At(10, 10), {0, 0, 0}));
    engine::DebugOverlay::SetVisible(true);
    Frame();
    // Hidden again before the checks, so a failure cannot leave the overlay on for later tests;
    // the pixels read below come from the frame already drawn.
    engine::DebugOverlay::SetVisible(false);
    bool lit = false;
    // Searches an area for one bright pixel, since which pixels are lit depends on the digits
    // shown.
    for (int y = 8; y < 20 && !lit; ++y)
        for (int x = 8; x < 60 && !lit; ++x)
            lit = At(x, y).r > 200;
    EXPECT_TRUE(lit) << "the frame rate line is written in the top-left corner";
}

// The overlay's rate comes from when frames were really drawn, not from the game clock's step.
TEST(FrameRateMeter, FollowsTheWallClockBetweenFrames) {
    struct Case {
        double interval;
        double fps;
    };
    for (const Case c : {Case{0.1, 10.0}, Case{1.0 / 240.0, 240.0}, Case{0.5, 2.0}}) {
        engine::FrameRateMeter meter;
        // Starting at 100 and not 0 shows that the rate comes from differences between ticks, not
        // from the time itself.
        meter.Tick(100.0);
        EXPECT_EQ(meter.framesPerSecond(), 0.0) << "one frame gives no rate";
        // Five equal gaps leave a smoothed average at the gap itself, so the result can be checked
        // without knowing the smoothing.
        for (int i = 1; i <= 5; ++i)
            meter.Tick(100.0 + i * c.interval);
        EXPECT_NEAR(meter.framesPerSecond(), c.fps, c.fps * 1e-6);
        EXPECT_NEAR(meter.frameMilliseconds(), c.interval * 1000.0, 1e-6);
    }
}

TEST(FrameRateMeter, SmoothsAChangeOfPaceAndIgnoresAClockThatDidNotAdvance) {
    engine::FrameRateMeter meter;
    double t = 0;
    meter.Tick(t);
    for (int i = 0; i < 5; ++i)
        meter.Tick(t += 0.01);
    meter.Tick(t);  // same moment: no zero-length frame
    EXPECT_NEAR(meter.framesPerSecond(), 100.0, 1e-6);
    meter.Tick(t += 0.1);  // one slow frame moves the average a tenth of the way
    // The average is taken over frame times, not rates: 10 ms moves to 19 ms, about 53 frames a
    // second, where averaging the rates would give 91.
    EXPECT_NEAR(meter.frameMilliseconds(), 10.0 * 0.9 + 100.0 * 0.1, 1e-6);
}

}  // namespace
}  // namespace tessera::test
