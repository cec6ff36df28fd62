/*
 * Draws sprites through the whole scene and checks where they land, what covers what, and how long
 * a sprite is kept alive. Most tests place sprites with AddSprite, call Frame and compare single
 * pixels with Near; positions follow from the fixture's 10 pixels per unit with (0, 0) at pixel
 * (100, 50). Sorting and mirroring run one test body over a table of cases. The last two tests
 * draw nothing to compare and instead follow shared_ptr counts and shownSpriteCount as renderers
 * change sprites or are destroyed.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/render/Material.h"
#include "engine/render/SortingLayer.h"

namespace tessera::test {
namespace {

using engine::Color;

const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kGreen{0, 255, 0};
const Rgb kBlack{0, 0, 0};

TEST_F(RenderFixture, SpriteCoversItsWorldRectangleAtTheExpectedPixels) {
    AddSprite("red", Square(Color::red()), {2, 1, 0});
    Frame();
    // World x in [1.5, 2.5) is pixels 115..124; world y in [0.5, 1.5) is pixels 35..44 from the top.
    EXPECT_TRUE(Near(At(115, 35), kRed)) << At(115, 35);
    EXPECT_TRUE(Near(At(124, 44), kRed)) << At(124, 44);
    // One pixel beyond the left, right, top and bottom edge in turn, so a sprite shifted or grown
    // by a single pixel fails.
    EXPECT_TRUE(Near(At(114, 40), kBlack)) << At(114, 40);
    EXPECT_TRUE(Near(At(125, 40), kBlack)) << At(125, 40);
    EXPECT_TRUE(Near(At(120, 34), kBlack)) << At(120, 34);
    EXPECT_TRUE(Near(At(120, 45), kBlack)) << At(120, 45);
}

// Sprite a is created first and b second, so with equal layer and order b is expected on top.
struct SortCase {
    const char* layerA;
    int orderA;
    const char* layerB;
    int orderB;
    bool aOnTop;
};

class SortingTest : public RenderFixture, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortingTest, LayerThenOrderThenCreationDecidesWhatIsOnTop) {
    // Layers are listed from back to front.
    engine::SortingLayer::Define({"Background", "Default", "Foreground"});
    const SortCase& c = GetParam();
    auto* a = AddSprite("a", Square(Color::red()), {0, 0, 0});
    auto* b = AddSprite("b", Square(Color::blue()), {0, 0, 0});
    a->SetSortingLayerName(c.layerA);
    a->sortingOrder = c.orderA;
    b->SetSortingLayerName(c.layerB);
    b->sortingOrder = c.orderB;
    Frame();
    // Both sprites cover the same square, so the centre pixel has the colour of whichever was
    // drawn last.
    EXPECT_TRUE(Near(At(100, 50), c.aOnTop ? kRed : kBlue)) << At(100, 50);
}

// The layer outranks the order: Foreground at -100 covers Default at 100. A layer name that was
// not defined, with order 1, still covers Default at 0.
INSTANTIATE_TEST_SUITE_P(Cases, SortingTest,
                         ::testing::Values(SortCase{"Default", 0, "Default", 0,
                                                    false},  // later creation on top
                                           SortCase{"Default", 1, "Default", 0, true},
                                           SortCase{"Default", -5, "Default", 3, false},
                                           SortCase{"Foreground", -100, "Default", 100, true},
                                           SortCase{"Background", 100, "Default", -100, false},
                                           SortCase{"Unknown", 1, "Default", 0, true}));

// redLeft and redTop say in which quarter the red is expected after the scale and flips.
struct MirrorCase {
    float scaleX;
    float scaleY;
    bool flipX;
    bool flipY;
    bool redLeft;
    bool redTop;
};

class MirrorTest : public RenderFixture, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(MirrorTest, NegativeScaleAndFlipsMirrorAboutThePivot) {
    // Left-top quarter red, the rest blue: a picture whose orientation shows.
    auto texture = Solid(20, 20, Color::blue());
    // Texture rows count from the bottom, so y from 10 to 19 is the upper half.
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            texture->SetPixel(x, y, Color::red());
    // Twenty pixels at 10 per unit make a square of 2 units, on screen columns 90 to 109 and rows
    // 40 to 59. The probes at 95 or 105 and 45 or 55 fall in the middle of its quarters.
    auto* r = AddSprite("quad", engine::Sprite::Create(texture, {0.5f, 0.5f}, 10), {0, 0, 0});
    const MirrorCase& c = GetParam();
    r->transform()->SetLocalScale({c.scaleX, c.scaleY, 1});
    r->SetFlipX(c.flipX);
    r->SetFlipY(c.flipY);
    Frame();
    int x = c.redLeft ? 95 : 105;
    int y = c.redTop ? 45 : 55;
    EXPECT_TRUE(Near(At(x, y), kRed)) << At(x, y);
    // The quarters beside and above or below the red one must be blue, which rules out a picture
    // that is red all over.
    EXPECT_TRUE(Near(At(c.redLeft ? 105 : 95, y), kBlue));
    EXPECT_TRUE(Near(At(x, c.redTop ? 55 : 45), kBlue));
}

// A negative scale and a flip on the same axis cancel out, as the last case shows: the red is back
// at the top left.
INSTANTIATE_TEST_SUITE_P(Cases, MirrorTest,
                         ::testing::Values(MirrorCase{1, 1, false, false, true, true},
                                           MirrorCase{-1, 1, false, false, false, true},
                                           MirrorCase{1, -1, false, false, true, false},
                                           MirrorCase{-1, -1, false, false, false, false},
                                           MirrorCase{1, 1, true, false, false, true},
                                           MirrorCase{1, 1, false, true, true, false},
                                           MirrorCase{-1, 1, true, false, true, true}));

TEST_F(RenderFixture, RotationTurnsTheSpriteAboutItsPivot) {
    auto texture = Solid(20, 20, Color::blue());
    // The same picture as in the mirror test: red in the top-left quarter, blue elsewhere.
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            texture->SetPixel(x, y, Color::red());
    auto* r = AddSprite("quad", engine::Sprite::Create(texture, {0.5f, 0.5f}, 10), {0, 0, 0});
    r->transform()->SetLocalEulerZ(-90);  // clockwise: the red top-left quarter goes top-right
    Frame();
    EXPECT_TRUE(Near(At(105, 45), kRed)) << At(105, 45);
    // The blue bottom-left quarter has moved up here, where an unturned sprite would show red.
    EXPECT_TRUE(Near(At(95, 45), kBlue)) << At(95, 45);
}

TEST_F(RenderFixture, AdditiveMaterialAddsWhereAlphaBlendingMixes) {
    // A red of 0.25 is 64 as a byte, so both the kept red and the halved red (32) can be told from
    // 0.
    camera->backgroundColor = Color(0.25f, 0.0f, 0.0f, 1.0f);
    auto* additive = AddSprite("add", Square(Color(0, 1, 0, 1)), {-2, 0, 0});
    additive->color = Color(1, 1, 1, 0.5f);
    additive->SetMaterial(engine::Material::Find("Particles/Additive"));
    auto* blended = AddSprite("blend", Square(Color(0, 1, 0, 1)), {2, 0, 0});
    blended->color = Color(1, 1, 1, 0.5f);
    Frame();
    // Additive keeps the red under it and adds half the green; alpha blending halves the red.
    EXPECT_TRUE(Near(At(80, 50), {64, 128, 0})) << At(80, 50);
    EXPECT_TRUE(Near(At(120, 50), {32, 128, 0})) << At(120, 50);
    // The sprites span columns 75 to 84 and 115 to 124, so column 100 shows the bare background.
    EXPECT_TRUE(Near(At(100, 50), {64, 0, 0})) << At(100, 50);
}

TEST_F(RenderFixture, TransparentClearColourShowsAsBlack) {
    camera->backgroundColor = Color(1, 1, 1, 0);
    Frame();
    EXPECT_TRUE(Near(At(10, 10), kBlack)) << At(10, 10);
    // Byte 3 is the alpha of the top-left pixel: the output is opaque even though the clear colour
    // is not.
    EXPECT_EQ(pixels[3], 255);
}

TEST_F(RenderFixture, SpriteRectangleCountsRowsFromTheBottom) {
    // Bottom half green, top half red; a sprite cut from rectangle y = 0 shows the bottom half.
    auto texture = Solid(10, 20, Color::red());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            texture->SetPixel(x, y, Color::green());
    // Each rectangle is 10 x 10 texels, one unit square, so the two sprites are centred at columns
    // 80 and 120.
    AddSprite("bottom", engine::Sprite::Create(texture, engine::Rect(0, 0, 10, 10), {0.5f, 0.5f}, 10),
              {-2, 0, 0});
    AddSprite("top", engine::Sprite::Create(texture, engine::Rect(0, 10, 10, 10), {0.5f, 0.5f}, 10),
              {2, 0, 0});
    Frame();
    EXPECT_TRUE(Near(At(80, 50), kGreen)) << At(80, 50);
    EXPECT_TRUE(Near(At(120, 50), kRed)) << At(120, 50);
}

TEST_F(RenderFixture, PivotPlacesTheSpriteRelativeToItsPosition) {
    // Pivot at the bottom-left corner: the square extends up and right from the position.
    AddSprite("corner", engine::Sprite::Create(Solid(10, 10, Color::red()), {0, 0}, 10), {0, 0, 0});
    Frame();
    // The square covers columns 100 to 109 and rows 40 to 49. The second probe is to the left of
    // and below the position, where nothing may be drawn.
    EXPECT_TRUE(Near(At(105, 45), kRed)) << At(105, 45);
    EXPECT_TRUE(Near(At(95, 55), kBlack)) << At(95, 55);
}

TEST_F(RenderFixture, InactiveOrDisabledRenderersAndClearTintDrawNothing) {
    // Three separate ways to hide a sprite: an inactive object, a disabled component and a colour
    // with zero alpha. They stand 30 pixels apart, so each is probed alone.
    auto* hidden = AddSprite("hidden", Square(Color::red()), {-3, 0, 0});
    hidden->gameObject()->SetActive(false);
    auto* disabled = AddSprite("disabled", Square(Color::red()), {0, 0, 0});
    disabled->SetEnabled(false);
    auto* invisible = AddSprite("invisible", Square(Color::red()), {3, 0, 0});
    invisible->color.a = 0;
    Frame();
    EXPECT_TRUE(Near(At(70, 50), kBlack));
    EXPECT_TRUE(Near(At(100, 50), kBlack));
    EXPECT_TRUE(Near(At(130, 50), kBlack));
}

TEST_F(RenderFixture, ChangedTexturePixelsShowAfterApply) {
    auto texture = Solid(10, 10, Color::red());
    AddSprite("t", engine::Sprite::Create(texture, {0.5f, 0.5f}, 10), {0, 0, 0});
    Frame();
    // The red has to be on screen first, or the check before Apply would prove nothing.
    ASSERT_TRUE(Near(At(100, 50), kRed));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            texture->SetPixel(x, y, Color::blue());
    Frame();
    EXPECT_TRUE(Near(At(100, 50), kRed)) << "not applied yet";
    texture->Apply();
    Frame();
    EXPECT_TRUE(Near(At(100, 50), kBlue)) << At(100, 50);
}

// A renderer points at the one shared entry of its sprite: a thousand tiles of one sprite add no
// owner of it each, and the sprite goes when the last of them does.
TEST_F(RenderFixture, RenderersOfOneSpriteShareOneHoldOfIt) {
    auto sprite = Square(engine::Color::red());
    // A weak pointer sees the sprite's end without counting as an owner, so use_count stays exact.
    std::weak_ptr<engine::Sprite> watch = sprite;
    // The count is shared by all renderers, so the test compares with its starting value instead
    // of assuming zero.
    const size_t shownBefore = engine::SpriteRenderer::shownSpriteCount();
    std::vector<engine::GameObject*> tiles;
    for (int i = 0; i < 1000; ++i)
        tiles.push_back(AddSprite("tile", sprite, {static_cast<float>(i % 20) - 10, 0, 0})->gameObject());
    EXPECT_EQ(sprite.use_count(), 2) << "the test's pointer and the renderers' one entry";
    EXPECT_EQ(engine::SpriteRenderer::shownSpriteCount(), shownBefore + 1);

    // Switching between two sprites keeps both alive only while shown.
    auto other = Square(engine::Color::blue());
    auto* first = tiles.front()->GetComponent<engine::SpriteRenderer>();
    first->SetSprite(other);
    EXPECT_EQ(first->sprite(), other);
    // The test's pointer and the entry made when the first renderer began to show it.
    EXPECT_EQ(other.use_count(), 2);
    first->SetSprite(sprite);
    EXPECT_EQ(other.use_count(), 1) << "no renderer shows it any more";
    first->SetSprite(nullptr);
    EXPECT_EQ(first->sprite(), nullptr);
    // A renderer without a sprite has empty bounds rather than failing.
    EXPECT_EQ(first->bounds().width, 0.0f);

    // From here only the renderers' entry keeps the sprite alive. The first tile shows nothing
    // now, which leaves 999.
    sprite.reset();
    EXPECT_FALSE(watch.expired()) << "still shown by 999 renderers";
    for (auto* go : tiles)
        engine::Destroy(go);
    // The scene is stepped before looking, so that the destruction has been carried out.
    scene.Step(1);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(engine::SpriteRenderer::shownSpriteCount(), shownBefore);
}

// Showing another renderer's sprite holds it as SetSprite does: the sprite
// stays while either shows it, and goes with the last.
TEST_F(RenderFixture, ARendererShowingAnothersSpriteHoldsItToo) {
    auto sprite = Square(engine::Color::red());
    auto other = Square(engine::Color::blue());
    std::weak_ptr<engine::Sprite> watch = sprite;
    const size_t shownBefore = engine::SpriteRenderer::shownSpriteCount();
    auto* lender = AddSprite("lender", sprite, {0, 0, 0});
    auto* borrower = AddSprite("borrower", other, {1, 0, 0});
    // The borrower was the only one showing its old sprite, so that entry goes; both renderers now
    // share a single one.
    borrower->ShowSpriteOf(*lender);
    EXPECT_EQ(borrower->sprite(), sprite);
    EXPECT_EQ(other.use_count(), 1) << "no renderer shows it any more";
    EXPECT_EQ(engine::SpriteRenderer::shownSpriteCount(), shownBefore + 1);

    sprite.reset();
    // The two renderers show different sprites again, which makes two entries, and the borrower
    // alone holds the first.
    lender->SetSprite(other);
    EXPECT_FALSE(watch.expired()) << "still shown by the borrower";
    EXPECT_EQ(engine::SpriteRenderer::shownSpriteCount(), shownBefore + 2);
    // This releases the last hold on the first sprite, which therefore ends at once, without a
    // scene step.
    borrower->ShowSpriteOf(*lender);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(borrower->sprite(), other);
    EXPECT_EQ(engine::SpriteRenderer::shownSpriteCount(), shownBefore + 1);

    auto* empty = AddSprite("empty", nullptr, {2, 0, 0});
    // Borrowing from a renderer that shows nothing clears the borrower's sprite too.
    borrower->ShowSpriteOf(*empty);
    EXPECT_EQ(borrower->sprite(), nullptr);
    EXPECT_EQ(other.use_count(), 2) << "the test's pointer and the lender's entry";
    // The lender is the last to show this sprite. Once it is gone only the test's pointer remains,
    // and the borrower and the empty renderer add no entry.
    engine::Destroy(lender->gameObject());
    scene.Step(1);
    EXPECT_EQ(other.use_count(), 1);
    EXPECT_EQ(engine::SpriteRenderer::shownSpriteCount(), shownBefore);
}

}  // namespace
}  // namespace tessera::test
