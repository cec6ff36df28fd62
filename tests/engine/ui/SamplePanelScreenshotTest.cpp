/*
 * Renders the sample panel offscreen at two window sizes and compares real pixels with the
 * laid-out boxes. SetUp creates the device, makes it the render output and installs rendering and
 * events in the scene's engine; Frame then steps the scene and reads the image back. PixelBox
 * turns an element's corners into image coordinates, so that colour counts can be confined to that
 * element. The output is a raw pointer to a device the fixture owns, so it is cleared before the
 * device goes away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SamplePanel.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/PixelBoxes.h"
#include "support/TestScene.h"

namespace tessera::test {
namespace {

// Canvas points have y going up and image rows go down, so the upper corner gives the first row.
// With a height of 720, y from 100 to 300 becomes rows 420 to 620. The casts drop fractions, so an
// edge can be off by up to a pixel.
Box PixelBox(const engine::RectTransform* rt, const engine::Canvas* canvas, int screenH) {
    engine::Vector2 c[4];
    rt->GetWorldCorners(c);
    engine::Vector2 lo = canvas->CanvasToScreenPoint(c[0]), hi = canvas->CanvasToScreenPoint(c[2]);
    return {static_cast<int>(lo.x), static_cast<int>(screenH - hi.y), static_cast<int>(hi.x),
            static_cast<int>(screenH - lo.y)};
}

class SamplePanelScreenshot : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        // Skipping here also skips the test body, so nothing touches the device that was not
        // created.
        if (!engine::Font::Default().Available()) GTEST_SKIP() << "no interface font installed";
        auto [w, h] = GetParam();
        device = engine::RenderDevice::CreateOffscreen(w, h);
        ASSERT_NE(device, nullptr);
        engine::RenderSystem::SetOutput(device.get());
        engine::RenderSystem::Install(scene.engine());
        engine::EventSystem::Install(scene.engine());
    }
    // Runs before the fixture's members are destroyed, so the render system is never left holding
    // a dead device.
    void TearDown() override { engine::RenderSystem::SetOutput(nullptr); }

    Pixels Frame() {
        scene.Step(2);
        Pixels p;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and only works in void
        // functions.
        EXPECT_TRUE(device->ReadPixels(p.rgba, p.width, p.height));
        return p;
    }

    TestScene scene;
    std::unique_ptr<engine::RenderDevice> device;
};

TEST_P(SamplePanelScreenshot, PanelDrawsTitleWrappedTextCoinButtonAndField) {
    auto [w, h] = GetParam();
    SamplePanel& panel = BuildSamplePanel();
    Pixels shot = Frame();
    ASSERT_EQ(shot.width, w);
    // The size is part of the name, so the two runs do not overwrite each other's image.
    std::string path = (std::filesystem::path(::testing::TempDir()) /
                        ("sample_panel_" + std::to_string(w) + "x" + std::to_string(h) + ".png"))
                           .string();
    EXPECT_TRUE(engine::WritePng(path, shot.width, shot.height, shot.rgba));

    auto box = [&](engine::Component* c) {
        return PixelBox(engine::RectTransform::Of(c->gameObject()), panel.canvas, h);
    };
    // The panel's own rectangle is reached as the parent of the title.
    Box panelBox =
        PixelBox(engine::RectTransform::Of(panel.title->gameObject())->parentRect(), panel.canvas, h);
    Box title = box(panel.title), body = box(panel.body), field = box(panel.field),
        button = box(panel.button), status = box(panel.status);
    // Everything sits inside the panel and nothing overlaps.
    for (const Box& b : {title, body, field, button, status})
        EXPECT_TRUE(Inside(b, panelBox));
    EXPECT_FALSE(Overlap(title, body));
    EXPECT_FALSE(Overlap(body, field));
    EXPECT_FALSE(Overlap(field, button));
    EXPECT_FALSE(Overlap(button, status));
    // The body wrapped onto several lines within its width.
    EXPECT_GE(panel.body->lastLayout().lines.size(), 3u);
    // The extra pixel makes up for the fractions PixelBox cuts off.
    EXPECT_LE(panel.body->lastLayout().width, (body.x1 - body.x0) + 1);

    // Only exact white counts, so antialiased glyph edges are left out. The minimum for the title
    // grows with the window: 40 pixels at 1280 wide, 60 at 1920.
    auto white = [](const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; };
    auto gold = [](const uint8_t* p) { return p[0] > 200 && p[1] > 140 && p[2] < 90; };
    auto blue = [](const uint8_t* p) { return p[0] < 70 && p[1] > 110 && p[1] < 160 && p[2] > 220; };
    // Crisp title: glyph stems reach full white rather than a blur of greys.
    EXPECT_GT(Count(shot, title, white), 40 * w / 1280);
    // The inline coin shows in the body text, and nowhere else near the title.
    EXPECT_GT(Count(shot, body, gold), 30 * w / 1280);
    // White text cannot pass as gold, since gold needs a blue value below 90.
    EXPECT_EQ(Count(shot, title, gold), 0);
    // The button is blue with its white label; the field is light.
    Box buttonInner{button.x0 + 10, button.y0 + 4, button.x1 - 10, button.y1 - 4};
    // The area is that of the inset box, which keeps the button's border pixels out of both
    // counts. More than half of it has to be blue, leaving the rest for the label.
    int area = (buttonInner.x1 - buttonInner.x0) * (buttonInner.y1 - buttonInner.y0);
    EXPECT_GT(Count(shot, buttonInner, blue), area / 2);
    EXPECT_GT(Count(shot, buttonInner, white), 20);
    Box fieldInner{field.x0 + 10, field.y0 + 4, field.x1 - 10, field.y1 - 4};
    EXPECT_GT(
        Count(shot, fieldInner, [](const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 240; }),
        (fieldInner.x1 - fieldInner.x0) * (fieldInner.y1 - fieldInner.y0) / 2);
    // The panel's nine-sliced corners are round: the very corner shows the
    // background, a little way in along the edge is the panel's colour.
    auto panelColour = [](const uint8_t* p) { return p[0] < 45 && p[1] < 50 && p[2] < 70; };
    EXPECT_FALSE(panelColour(shot.At(panelBox.x0, panelBox.y0)));
    EXPECT_TRUE(panelColour(shot.At(panelBox.x0 + 1, (panelBox.y0 + panelBox.y1) / 2)));
    EXPECT_TRUE(panelColour(shot.At((panelBox.x0 + panelBox.x1) / 2, panelBox.y0 + 1)));
    // Twelve pixels in on both axes is already past the rounding, so the corner cut must be
    // smaller than that.
    EXPECT_TRUE(panelColour(shot.At(panelBox.x0 + 12, panelBox.y0 + 12)));
    // The world-space name tag draws white letters with a black outline.
    Box tag = {0, h / 2, w, h};
    EXPECT_GT(Count(shot, tag, white), 10);
    EXPECT_GT(Count(shot, tag, [](const uint8_t* p) { return p[0] < 20 && p[1] < 20 && p[2] < 20; }), 30);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, SamplePanelScreenshot,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sizes are joined with a plain x, as in 1280x720.
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace tessera::test
