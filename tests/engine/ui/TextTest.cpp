/*
 * Checks text layout and drawing by running frames against an offscreen device and looking at the
 * results. A test builds objects under a canvas, calls scene.Step() so that layout and rendering
 * run, then reads either a text's layout figures or the pixels of the output. After changing a
 * text, scale, alpha or order, it steps again before reading. The output and the sprite sets are
 * engine-wide state that outlives a single test, so TearDown clears both.
 */
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteSet.h"

namespace tessera::test {
namespace {

using engine::Text;

// Draws into a 1280 x 720 offscreen output so texts are laid out at their drawn size.
class TextTest : public UiFixture {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is, so
        // TearDown must cope with a device that was never created.
        if (!engine::Font::Default().Available()) GTEST_SKIP() << "no interface font installed";
        UiFixture::SetUp();
        device = engine::RenderDevice::CreateOffscreen(1280, 720);
        engine::RenderSystem::SetOutput(device.get());
        engine::RenderSystem::Install(scene.engine());
        // Has to follow UiFixture::SetUp, which sets 1920 x 1080; from here on the fallback screen
        // size matches the device.
        SetScreen(1280, 720);
    }
    void TearDown() override {
        // The output is a raw pointer to a device owned by the fixture. It is detached here, while
        // the device still exists, because members are destroyed after TearDown.
        engine::RenderSystem::SetOutput(nullptr);
        engine::SpriteSet::Clear();
        UiFixture::TearDown();
    }
    Text* Label(const char* text, float size, engine::Transform* parent = nullptr) {
        auto* t = Rect("Label", {0, 0}, {600, 100}, parent)->gameObject()->AddComponent<Text>();
        t->fontSize = size;
        t->SetText(text);
        return t;
    }
    std::unique_ptr<engine::RenderDevice> device;
};

// Both counters are compared with snapshots taken after the first frame, since the default atlas
// is shared and may already hold glyphs from other tests. Repeating the same string must leave
// them unchanged, while one added letter must raise the layout count.
TEST_F(TextTest, StaticTextIsShapedOnceAndSameTextCostsNothing) {
    Text* t = Label("Name <color=yellow>Tag</color>", 30);
    scene.Step();
    uint64_t layouts = t->layoutCount();
    uint64_t glyphs = engine::GlyphAtlas::Default().rasterizedCount();
    EXPECT_GE(layouts, 1u);
    for (int i = 0; i < 5; ++i) {
        t->SetText("Name <color=yellow>Tag</color>");  // as name tags are set every frame
        scene.Step();
    }
    EXPECT_EQ(t->layoutCount(), layouts);
    EXPECT_EQ(engine::GlyphAtlas::Default().rasterizedCount(), glyphs);
    t->SetText("Name <color=yellow>Tags</color>");
    scene.Step();
    EXPECT_GT(t->layoutCount(), layouts);
}

TEST_F(TextTest, GlyphsAreRasterisedAtTheirOnScreenSize) {
    Text* screenLabel = Label("Screen", 36);
    // A world label: 150 x 30 units at scale 0.02 under a camera showing 10 units over 720 px.
    auto* camGo = engine::GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    auto* camera = camGo->AddComponent<engine::Camera>();
    camera->orthographicSize = 5;
    auto* world = MakeCanvas("World");
    world->SetRenderMode(engine::RenderMode::WorldSpace);
    world->transform()->SetLocalScale({0.02f, 0.02f, 1});
    engine::RectTransform::Of(world->gameObject())->SetSizeDelta({150, 30});
    auto* tagRt = engine::CreateUIRect("Tag", world->transform());
    tagRt->SetSizeDelta({150, 30});
    auto* tag = tagRt->gameObject()->AddComponent<Text>();
    tag->fontSize = 18;
    tag->SetText("+3 Dirt");
    scene.Step();
    ASSERT_FALSE(screenLabel->lastLayout().glyphs.empty());
    // The 2/3 is the 1280 px output divided by the 1920 units the canvas spans.
    EXPECT_EQ(screenLabel->lastLayout().glyphs[0].px, 24);  // 36 units at 2/3 px per unit
    ASSERT_FALSE(tag->lastLayout().glyphs.empty());
    // The product is 25.92, so the glyph size is rounded to a whole pixel.
    EXPECT_EQ(tag->lastLayout().glyphs[0].px, 26);  // 18 x 0.02 x 72 px per world unit
    camera->orthographicSize = 2.5f;                // zooming in doubles the on-screen size
    // The text itself is untouched, so the new size depends on the step noticing the zoom: 720 px
    // over 5 units is 144 px per unit, and 18 x 0.02 x 144 = 51.84 rounds to 52.
    scene.Step();
    EXPECT_EQ(tag->lastLayout().glyphs[0].px, 52);
    // The layout width is in output pixels as well: the 150-unit rectangle covers 432 px at this
    // zoom, with one pixel allowed for rounding.
    EXPECT_TRUE(tag->lastLayout().width <= 150 * 0.02f * 144 + 1);
}

TEST_F(TextTest, ZeroScaleDrawsNothingAndDoesNotFail) {
    Text* t = Label("Pop!", 40);
    // The image shares the text's object, so one scale governs both and the red square shows in
    // the pixels whether the rectangle was drawn.
    engine::Image* image = t->gameObject()->AddComponent<engine::Image>();
    image->color = engine::Color::red();
    t->transform()->SetLocalScale({0, 0, 1});
    scene.Step();
    EXPECT_FALSE(t->lastPlacement().valid);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(device->ReadPixels(rgba, w, h));
    // Index of the red byte of the middle pixel, here (360 x 1280 + 640) x 4 = 1845760. It stays
    // usable for the second read because the output keeps its size.
    size_t centre = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
    EXPECT_LT(rgba[centre], 200);  // no red square at the centre
    t->transform()->SetLocalScale({1, 1, 1});
    scene.Step();
    EXPECT_TRUE(t->lastPlacement().valid);
    ASSERT_TRUE(device->ReadPixels(rgba, w, h));
    EXPECT_GT(rgba[centre], 200);
}

// The alpha is set on the parent while the square is its child, so a changed pixel shows that the
// fade reaches down the tree. Margins of 40 avoid tying the test to an exact blend: if the faded
// value is 0, anything from 41 to 214 passes as half.
TEST_F(TextTest, CanvasGroupFadesItsSubtree) {
    auto* group = Rect("Group", {0, 0}, {200, 200});
    auto* cg = group->gameObject()->AddComponent<engine::CanvasGroup>();
    auto* image =
        Rect("Square", {0, 0}, {100, 100}, group->transform())->gameObject()->AddComponent<engine::Image>();
    image->color = engine::Color::white();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // Steps before reading so that the alpha just assigned is in the picture; the + 1 picks the
    // green byte.
    auto centre = [&] {
        scene.Step();
        EXPECT_TRUE(device->ReadPixels(rgba, w, h));
        return static_cast<int>(rgba[(static_cast<size_t>(h / 2) * w + w / 2) * 4 + 1]);
    };
    int opaque = centre();
    cg->alpha = 0.5f;
    int half = centre();
    cg->alpha = 0.0f;
    int none = centre();
    EXPECT_EQ(opaque, 255);
    EXPECT_GT(half, none + 40);
    EXPECT_LT(half, opaque - 40);
}

TEST_F(TextTest, SpriteSetsComeFromTheManifestThroughTheLoader) {
    auto manifest = nlohmann::json::parse(R"({"spriteSets": {"default": ["Images/UI/coin", "Images/UI/star"],
                                              "roles": ["a", 7], "bad": 3}})");
    std::vector<std::string> asked;
    auto load = [&](const std::string& path) -> std::shared_ptr<engine::Sprite> {
        asked.push_back(path);
        if (path == "Images/UI/coin") return engine::Sprite::Create(engine::Texture::Create(8, 4));
        return nullptr;
    };
    // The two arrays count as sets, "roles" even though its only path loads nothing, and "bad"
    // does not. The number 7 is skipped without reaching the loader, as the list of asked paths
    // shows.
    EXPECT_EQ(engine::SpriteSet::LoadFromManifest(manifest, load), 2);
    EXPECT_EQ(asked, (std::vector<std::string>{"Images/UI/coin", "Images/UI/star", "a"}));
    asked.clear();
    ASSERT_NE(engine::SpriteSet::Get("default", 0), nullptr);
    EXPECT_EQ(engine::SpriteSet::Get("default", 1), nullptr);
    EXPECT_EQ(engine::SpriteSet::Get("roles", 1), nullptr);
    EXPECT_EQ(engine::SpriteSet::Find("bad"), nullptr);

    // An inline sprite takes the sprite's aspect: the 8 x 4 coin is twice as wide as the line is high,
    // also when the set arrives after the text was first laid out.
    engine::SpriteSet::Clear();
    Text* t = Label("a<sprite=0>b", 30);
    scene.Step();
    // The sprite tag takes one glyph entry, so index 1 is the coin between the two letters. While
    // no set is loaded it is laid out as a square.
    ASSERT_EQ(t->lastLayout().glyphs.size(), 3u);
    EXPECT_NEAR(t->lastLayout().glyphs[1].width, t->lastLayout().glyphs[1].height, 1.0f);
    // The text is not set again, so the next step has to lay it out anew because the sets changed.
    EXPECT_EQ(engine::SpriteSet::LoadFromManifest(manifest, load), 2);
    scene.Step();
    const auto& g = t->lastLayout().glyphs;
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(g[1].width, 2 * g[1].height, 1.0f);

    int calls = 0;
    engine::SpriteSet::Clear();
    engine::SpriteSet::SetLoader([&](const std::string& name) {
        ++calls;
        std::vector<std::shared_ptr<engine::Sprite>> set;
        if (name == "icons") set.push_back(engine::Sprite::Create(engine::Texture::Create(4, 4)));
        return set;
    });
    EXPECT_NE(engine::SpriteSet::Get("icons", 0), nullptr);
    // An empty answer is remembered like a full one, so the second lookup of "missing" must not
    // call the loader again.
    EXPECT_EQ(engine::SpriteSet::Get("missing", 0), nullptr);
    EXPECT_EQ(engine::SpriteSet::Get("missing", 0), nullptr);
    EXPECT_NE(engine::SpriteSet::Get("icons", 0), nullptr);
    EXPECT_EQ(calls, 2);  // once per name
    // The loader refers to the local counter, so it is removed before the counter goes out of
    // scope. The checks since SetLoader are EXPECTs, which do not return early and so cannot skip
    // this line.
    engine::SpriteSet::SetLoader(nullptr);
}

TEST_F(TextTest, WorldCanvasSortsAmongSpritesByOrder) {
    auto* camGo = engine::GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    auto* camera = camGo->AddComponent<engine::Camera>();
    camera->orthographicSize = 5;
    camera->backgroundColor = engine::Color::black();
    std::vector<uint8_t> red(4 * 4 * 4, 0);
    // The buffer starts as transparent black; setting the first and last byte of each pixel makes
    // it opaque red.
    for (size_t i = 0; i < red.size(); i += 4)
        red[i] = red[i + 3] = 255;
    auto* spriteGo = engine::GameObject::Create("Block");
    auto* sprite = spriteGo->AddComponent<engine::SpriteRenderer>(
        engine::Sprite::Create(engine::Texture::FromRGBA(4, 4, red), {0.5f, 0.5f}, 4.0f));
    sprite->sortingOrder = 5;
    auto* world = MakeCanvas("Labels");
    world->SetRenderMode(engine::RenderMode::WorldSpace);
    world->transform()->SetLocalScale({0.02f, 0.02f, 1});
    auto* square = engine::CreateUIRect("Square", world->transform());
    square->SetSizeDelta({100, 100});  // two world units, over the one-unit sprite
    square->gameObject()->AddComponent<engine::Image>()->color = engine::Color::green();
    // Returns red and green of the middle pixel, which the block and the square both cover, so the
    // pair tells which one is on top.
    auto centre = [&] {
        scene.Step();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(device->ReadPixels(rgba, w, h));
        const uint8_t* p = &rgba[(static_cast<size_t>(h / 2) * w + w / 2) * 4];
        return std::pair<int, int>{p[0], p[1]};
    };
    // Canvas and sprite orders are compared on one scale: 3 lies below the sprite's 5, and 10
    // above it.
    world->sortingOrder = 3;
    EXPECT_EQ(centre(), (std::pair<int, int>{255, 0}));  // the sprite is on top
    world->sortingOrder = 10;
    EXPECT_EQ(centre(), (std::pair<int, int>{0, 255}));
}

}  // namespace
}  // namespace tessera::test
