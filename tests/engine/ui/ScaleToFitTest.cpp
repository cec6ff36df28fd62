#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScaleToFit.h"

namespace tessera::test {
namespace {

using engine::Vector2;

class ScaleToFitTest : public UiFixture {
protected:
    void TearDown() override {
        engine::Canvas::SetInterfaceScale(1.0f);
        UiFixture::TearDown();
    }
    // A screen under the canvas that keeps `need` units, with a marker in its top-right corner.
    engine::ScaleToFit* Screen(Vector2 need) {
        engine::RectTransform* screen = engine::CreateUIRect("Screen", canvas->transform());
        auto* fit = screen->gameObject()->AddComponent<engine::ScaleToFit>();
        fit->referenceSize = need;
        corner = engine::CreateUIRect("Corner", screen->transform());
        corner->SetAnchors({1, 1}, {1, 1});
        corner->SetPivot({1, 1});
        corner->SetSizeDelta({100, 50});
        corner->SetAnchoredPosition({-10, -10});
        return fit;
    }
    engine::RectTransform* corner = nullptr;
};

TEST_F(ScaleToFitTest, ShrinksOnlyAsFarAsTheCanvasFallsShortOfTheReferenceAndStillCoversIt) {
    struct Case {
        int width, height;
        float interfaceScale;
        Vector2 need;
        float scale;
    };
    const Case cases[] = {
        {1920, 1080, 1.0f, {1920, 1080}, 1.0f},
        {1280, 720, 0.75f, {1920, 1080}, 1.0f},  // a larger canvas than needed: untouched
        {1280, 720, 2.0f, {1920, 1080}, 0.5f},
        {1280, 720, 2.0f, {1000, 900}, 0.6f},  // the height is what falls short
        {1920, 1080, 1.5f, {1000, 900}, 0.8f},
        // A squarer window is narrower in canvas units than the reference: at the plain scale its
        // layout stays the canvas's own, and a larger scale is taken back at most to that.
        {1280, 1024, 1.0f, {1920, 1080}, 1.0f},
        {1280, 1024, 2.0f, {1920, 1080}, 0.5f},
        {1280, 1024, 1.25f, {1920, 1080}, 0.8f},
    };
    for (const Case& c : cases) {
        SetScreen(c.width, c.height);
        engine::Canvas::SetInterfaceScale(c.interfaceScale);
        engine::ScaleToFit* fit = Screen(c.need);
        scene.Step();
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.interfaceScale);
        EXPECT_NEAR(fit->appliedScale(), c.scale, 1e-3f);

        // On screen the element covers the canvas exactly, whatever the scale.
        const Vector2 size = canvas->canvasSize();
        Vector2 corners[4];
        engine::RectTransform::Of(fit->gameObject())->GetWorldCorners(corners);
        EXPECT_NEAR(corners[0].x, 0, 0.01f);
        EXPECT_NEAR(corners[0].y, 0, 0.01f);
        EXPECT_NEAR(corners[2].x, size.x, 0.01f);
        EXPECT_NEAR(corners[2].y, size.y, 0.01f);
        // Its content is laid out in at least the reference and shrinks with it.
        corner->GetWorldCorners(corners);
        EXPECT_NEAR(corners[2].x, size.x - 10 * c.scale, 0.01f);
        EXPECT_NEAR(corners[2].y, size.y - 10 * c.scale, 0.01f);
        EXPECT_NEAR(corners[2].x - corners[0].x, 100 * c.scale, 0.01f);
        engine::Destroy(fit->gameObject());
    }
}

TEST_F(ScaleToFitTest, ClicksReachAButtonWhereTheShrunkScreenDrawsIt) {
    SetScreen(1280, 720);
    engine::Canvas::SetInterfaceScale(2.0f);
    engine::ScaleToFit* fit = Screen({1920, 1080});
    engine::RectTransform* rt = Rect("Button", {300, 0}, {200, 100}, fit->transform());
    rt->gameObject()->AddComponent<engine::Image>();
    int clicks = 0;
    rt->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    scene.Step();
    ASSERT_NEAR(fit->appliedScale(), 0.5f, 1e-4f);

    // 300 units right of the centre at half size, 4/3 pixels per canvas unit: 200 pixels.
    Click(640 + 300 * 2.0f / 3.0f * 2.0f * 0.5f, 360);
    EXPECT_EQ(clicks, 1);
    // Where it would be drawn without the fit, there is nothing.
    Click(640 + 300 * 2.0f / 3.0f * 2.0f, 360);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tessera::test
