#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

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

TEST(SortingLayer, NamedOrderedRegistryWithDefaultAlwaysPresent) {
    engine::SortingLayer::Define({"Back", "Front"});
    EXPECT_EQ(engine::SortingLayer::layers(), (std::vector<std::string>{"Default", "Back", "Front"}));
    engine::SortingLayer::Define({"Back", "Default", "Front"});
    EXPECT_LT(engine::SortingLayer::GetLayerValueFromName("Back"),
              engine::SortingLayer::GetLayerValueFromName("Default"));
    EXPECT_EQ(engine::SortingLayer::GetLayerValueFromName("Missing"),
              engine::SortingLayer::GetLayerValueFromName("Default"));
    int top = engine::SortingLayer::Add("Top");
    EXPECT_EQ(top, 3);
    EXPECT_EQ(engine::SortingLayer::Add("Top"), 3);
    EXPECT_TRUE(engine::SortingLayer::Exists("Top"));
}

TEST(Texture, PixelsCountFromTheBottomAndWrapOrClampOutside) {
    auto t = engine::Texture::Create(2, 2);
    t->SetPixel(0, 0, Color::red());    // bottom-left
    t->SetPixel(1, 1, Color::green());  // top-right
    EXPECT_EQ(t->rgba()[(1 * 2 + 0) * 4 + 0], 255) << "bottom row is stored last, as in an image file";
    EXPECT_EQ(t->rgba()[(0 * 2 + 1) * 4 + 1], 255);
    t->SetWrapMode(engine::TextureWrapMode::Clamp);
    EXPECT_EQ(t->GetPixel(-5, -5), Color::red());
    EXPECT_EQ(t->GetPixel(9, 9), Color::green());
    t->SetWrapMode(engine::TextureWrapMode::Repeat);
    EXPECT_EQ(t->GetPixel(2, 2), Color::red());
    EXPECT_EQ(t->GetPixel(-1, -1), Color::green());
    uint32_t before = t->version();
    t->SetFilterMode(engine::FilterMode::Point);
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
    EXPECT_FALSE(engine::Texture::DecodeImage(huge, w, h, rgba));
    EXPECT_EQ(engine::Texture::LoadBytes(huge), nullptr);
}

// An 8 x 8 picture saved by SDL in the given format.
std::vector<uint8_t> Encoded(bool jpeg) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    std::vector<uint8_t> bytes(64 * 1024);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    int ok = jpeg ? IMG_SaveJPG_RW(surface, out, 0, 90) : SDL_SaveBMP_RW(surface, out, 0);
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
    for (size_t i = 2; i + 8 < jpeg.size() && !patched; ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 7] = 20000 >> 8;
            jpeg[i + 6] = jpeg[i + 8] = 20000 & 0xFF;
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    EXPECT_FALSE(engine::Texture::DecodeImage(jpeg, w, h, rgba));
    // Formats whose header is not read first are not handed to a decoder at all.
    std::vector<uint8_t> bmp = Encoded(false);
    ASSERT_FALSE(bmp.empty());
    EXPECT_FALSE(engine::Texture::DecodeImage(bmp, w, h, rgba));
}

TEST(Sprite, MadeInCodeDefaultsToACentredPivotAndAHundredPixelsPerUnit) {
    auto s = engine::Sprite::Create(engine::Texture::Create(50, 20));
    EXPECT_EQ(s->pivot(), engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(s->pixelsPerUnit(), 100);
    EXPECT_EQ(s->localBounds(), engine::Rect(-0.25f, -0.1f, 0.5f, 0.2f));
    EXPECT_EQ(engine::Sprite::Create(nullptr), nullptr);
}

TEST_F(RenderFixture, TexturesAreFreedWhenTheLastUserLetsGo) {
    size_t before = engine::Texture::liveCount();
    auto* r = AddSprite("s", Square(Color::red()), {0, 0, 0});
    Frame();
    EXPECT_EQ(engine::Texture::liveCount(), before + 1);
    r->SetSprite(nullptr);
    EXPECT_EQ(engine::Texture::liveCount(), before);
    Frame();
    EXPECT_TRUE(Near(At(100, 50), {0, 0, 0}));
}

TEST_F(RenderFixture, LineRendererDrawsAStripBetweenItsPoints) {
    auto* line = engine::GameObject::Create("line")->AddComponent<engine::LineRenderer>();
    line->SetPositions({{-5, 0, 0}, {5, 0, 0}, {5, 3, 0}});
    line->startWidth = line->endWidth = 0.6f;
    line->startColor = line->endColor = Color::green();
    Frame();
    EXPECT_TRUE(Near(At(70, 50), {0, 255, 0})) << At(70, 50);
    EXPECT_TRUE(Near(At(150, 35), {0, 255, 0})) << At(150, 35);
    EXPECT_TRUE(Near(At(70, 60), {0, 0, 0})) << "width is 0.6 units, 6 pixels";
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
    engine::DebugOverlay::SetVisible(false);
    bool lit = false;
    for (int y = 8; y < 20 && !lit; ++y)
        for (int x = 8; x < 60 && !lit; ++x)
            lit = At(x, y).r > 200;
    EXPECT_TRUE(lit) << "the frame rate line is written in the top-left corner";
}

}  // namespace
}  // namespace tessera::test
