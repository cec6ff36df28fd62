/*
 * Writes a small asset tree into a temporary directory, points Resources at it and checks how
 * paths turn into sprites, textures, clips, text and game objects. SetUp puts the files and the
 * manifest on disk first and sets the root last; TearDown replaces the root while the directory
 * still exists. The root and the miss counter are static and outlive a single test, so a test that
 * counts compares with a value taken at its start. Lookups use the manifest entry if there is one
 * and otherwise try plain files under the root.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Resources.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDevice.h"
#include "support/TestScene.h"

namespace tessera::test {
namespace {

using engine::Color;
using engine::Resources;

// A 4 x 4 sheet: top-left 2 x 2 red, top-right green, bottom half blue.
void WriteSheet(const std::string& path) {
    std::vector<uint8_t> rgba(4 * 4 * 4, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Four bytes per texel, rows from the top: texel (2, 1) starts at byte (1 * 4 + 2) * 4
            // = 24. Alpha keeps the 255 from the fill.
            uint8_t* p = &rgba[(y * 4 + x) * 4];
            bool top = y < 2;
            p[0] = top && x < 2 ? 255 : 0;
            p[1] = top && x >= 2 ? 255 : 0;
            p[2] = top ? 0 : 255;
        }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(engine::WritePng(path, 4, 4, rgba));
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSheet(dir / "sheets/0.png");
        WriteSheet(dir / "Images/Loose/picture.png");
        // The broken sprite names sheet 7 although the list has only sheet 0, and the default set
        // names a sprite with no entry, which gives two different kinds of miss. picture.png and
        // loose.json are not listed, so they exercise the fallback to plain files.
        dir.Write("resources.json", R"({
          "sheets": ["sheets/0.png"],
          "sprites": {
            "Images/UI/red": {"sheet": 0, "x": 0, "y": 0, "w": 2, "h": 2, "pivotX": 0.5, "pivotY": 0, "ppu": 32},
            "Images/UI/green": {"sheet": 0, "x": 2, "y": 0, "w": 2, "h": 2, "border": [1, 0, 1, 0]},
            "Images/UI/broken": {"sheet": 7, "x": 0, "y": 0, "w": 2, "h": 2}
          },
          "audio": {"Sounds/clk": "audio/clk.wav"},
          "data": {"Particles/WingsParticles": "data/WingsParticles.json"},
          "spriteSets": {"default": ["Images/UI/red", "Images/UI/nothing", "Images/UI/green"]}
        })");
        dir.Write("audio/clk.wav", WavBytes(8000, 0.25));
        dir.Write("data/WingsParticles.json", R"({"rate": 12})");
        dir.Write("Config/loose.json", R"({"loose": true})");
        engine::Audio::Open(true);
        Resources::SetRoot(dir.path().string());
    }
    void TearDown() override { Resources::SetRoot(""); }

    TempDir dir;
};

TEST_F(ResourcesTest, PackedSpritesResolveWithTheirCellPivotAndScale) {
    // With y 0 and h 2 on a sheet 4 pixels high, the bottom edge becomes 4 - 0 - 2 = 2.
    auto red = Resources::Load<engine::Sprite>("Images/UI/red");
    ASSERT_NE(red, nullptr);
    // The manifest measures from the top; the sprite rectangle from the bottom of the 4-pixel sheet.
    EXPECT_EQ(red->rect(), engine::Rect(0, 2, 2, 2));
    EXPECT_EQ(red->pivot(), engine::Vector2(0.5f, 0));
    EXPECT_EQ(red->pixelsPerUnit(), 32);
    EXPECT_EQ(red->texture()->GetPixel(0, 2), Color(1, 0, 0, 1));
    EXPECT_EQ(red->texture()->filterMode(), engine::FilterMode::Point);

    auto green = Resources::LoadSprite("Images/UI/green");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->texture(), red->texture()) << "cells of one sheet share its texture";
    EXPECT_EQ(green->border().left, 1);
    EXPECT_EQ(
        green->texture()->GetPixel(static_cast<int>(green->rect().x), static_cast<int>(green->rect().y)),
        Color(0, 1, 0, 1));
}

TEST_F(ResourcesTest, PackedCellAskedForAsATextureIsCutOut) {
    auto texture = Resources::Load<engine::Texture>("Images/UI/green");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 2);
    // The sheet's own (0, 0) is blue, so green here shows that the cell was cut out and the whole
    // sheet was not returned.
    EXPECT_EQ(texture->GetPixel(0, 0), Color(0, 1, 0, 1));
}

TEST_F(ResourcesTest, LooseFilesResolveWhenTheManifestHasNoEntry) {
    auto sprite = Resources::LoadSprite("Images/Loose/picture");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect(), engine::Rect(0, 0, 4, 4));
    EXPECT_EQ(sprite->pixelsPerUnit(), 32);
    auto text = Resources::LoadText("Config/loose");
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("loose"), std::string::npos);
    // Unlike the two lookups above, this path is in the manifest, whose data table maps it to a
    // file in another folder.
    auto data = Resources::LoadText("Particles/WingsParticles");
    ASSERT_TRUE(data.has_value());
    EXPECT_NE(data->find("rate"), std::string::npos);
}

TEST_F(ResourcesTest, AudioClipsKnowTheirLengthOnTheSilentBackend) {
    auto clip = Resources::Load<engine::AudioClip>("Sounds/clk");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->length(), 0.25f, 1e-3f);
    EXPECT_EQ(clip->name, "clk");
}

TEST_F(ResourcesTest, MissingResourcesAreNullAndCountedNotLogged) {
    engine::LogCapture log;
    size_t before = Resources::missCount();
    EXPECT_EQ(Resources::LoadSprite("Images/Textures/Clothe Animations/12 0 1"), nullptr);
    EXPECT_EQ(Resources::LoadSprite("Images/Textures/Clothe Animations/12 0 1"), nullptr);
    EXPECT_EQ(Resources::LoadSprite("Images/UI/broken"), nullptr);
    EXPECT_EQ(Resources::LoadAudioClip("Sounds/none"), nullptr);
    EXPECT_FALSE(Resources::LoadText("Particles/None").has_value());
    // A repeated lookup counts again: two for the same sprite, then the broken cell, the clip and
    // the text make five. The path list below still holds the repeated path once.
    EXPECT_EQ(Resources::missCount() - before, 5u);
    auto missed = Resources::missedPaths();
    EXPECT_EQ(std::count(missed.begin(), missed.end(), "Images/Textures/Clothe Animations/12 0 1"), 1);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourcesTest, PathsCannotLeaveTheAssetsRoot) {
    // The file really exists one level above the root, so the empty result comes from refusing the
    // path and not from a missing file.
    dir.Write("../tessera_outside.json", "{}");
    EXPECT_FALSE(Resources::LoadText("../tessera_outside").has_value());
    EXPECT_EQ(Resources::LoadSprite("/etc/passwd"), nullptr);
    // TempDir removes only its own directory, so the file beside it has to be deleted by hand.
    std::filesystem::remove(dir.path().parent_path() / "tessera_outside.json");
}

TEST_F(ResourcesTest, SpriteSetsKeepTheirOrderWithGapsForMissingEntries) {
    auto set = Resources::LoadSpriteSet("default");
    ASSERT_EQ(set.size(), 3u);
    EXPECT_NE(set[0], nullptr);
    // The unresolved name keeps its slot as null, so index 2 still means the third entry of the
    // manifest's list.
    EXPECT_EQ(set[1], nullptr);
    EXPECT_NE(set[2], nullptr);
    EXPECT_TRUE(Resources::LoadSpriteSet("unknown").empty());
}

TEST_F(ResourcesTest, TexturesAreFreedWhenNothingHoldsThem) {
    size_t before = engine::Texture::liveCount();
    {
        auto a = Resources::LoadSprite("Images/UI/red");
        auto b = Resources::LoadSprite("Images/UI/red");
        EXPECT_EQ(a, b) << "cached while held";
        // Both handles share one sprite and so one texture. When the block ends the count must
        // drop again, which it could not do if the cache held an owning reference.
        EXPECT_EQ(engine::Texture::liveCount(), before + 1);
    }
    EXPECT_EQ(engine::Texture::liveCount(), before);
    EXPECT_NE(Resources::LoadSprite("Images/UI/red"), nullptr) << "and loaded again on demand";
}

TEST_F(ResourcesTest, TemplatesBuildAFreshObjectEachTime) {
    TestScene scene;
    int built = 0;
    // The manifest also has data under this path; two builds for two calls show that the
    // registered builder wins over it.
    Resources::RegisterTemplate("Particles/WingsParticles", [&](engine::Transform* parent) {
        ++built;
        return engine::GameObject::Create("WingsParticles", parent);
    });
    auto* root = engine::GameObject::Create("root");
    auto* a = Resources::Instantiate("Particles/WingsParticles", root->transform());
    auto* b = Resources::Instantiate("Particles/WingsParticles");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->transform()->parent(), root->transform());
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(Resources::HasTemplate("Particles/WingsParticles"));
    EXPECT_EQ(Resources::Instantiate("Particles/Unknown"), nullptr);
}

TEST_F(ResourcesTest, ParticleDataWithoutABuilderMakesAParticleObject) {
    TestScene scene;
    dir.Write("data/Sparks.json", R"({"emissionRate": 3, "sprite": "Images/UI/red", "sortingOrder": 1998})");
    dir.Write("resources.json", R"({"sheets": ["sheets/0.png"],
        "sprites": {"Images/UI/red": {"sheet": 0, "x": 0, "y": 0, "w": 2, "h": 2}},
        "data": {"Particles/Sparks": "data/Sparks.json"}})");
    // SetUp already used this root with the earlier manifest, which has no Sparks entry, so the
    // root is set again after the rewrite.
    Resources::SetRoot(dir.path().string());
    auto* go = Resources::Instantiate("Particles/Sparks");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name, "Sparks");
    auto* ps = go->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->rateOverTime, 3);
    EXPECT_EQ(ps->sortingOrder, 1998);
    EXPECT_EQ(ps->sprite, Resources::LoadSprite("Images/UI/red"));
}

}  // namespace
}  // namespace tessera::test
