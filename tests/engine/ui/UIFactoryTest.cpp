/*
 * Drives factory-built widgets with queued input events on a 1920 x 1080 canvas and checks the
 * state they end up in. Each test creates its widgets, steps the scene once so they are laid out,
 * and only then measures or clicks them, since positions and sizes come from that layout.
 */
#include "engine/ui/UIFactory.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace tessera::test {
namespace {

namespace UIFactory = engine::UIFactory;

class UIFactoryTest : public UiFixture {};

TEST_F(UIFactoryTest, ScrollViewContentGrowsWithItsChildrenAndScrolls) {
    engine::ScrollRect* scroll = UIFactory::CreateVerticalScrollView(canvas->transform(), "Log", 10);
    engine::RectTransform* content = scroll->content.Get();
    ASSERT_NE(content, nullptr);
    for (int i = 0; i < 12; ++i) {
        engine::Text* line =
            UIFactory::CreateText(content->transform(), "Line", "line " + std::to_string(i), 30);
        line->color = engine::Color::white();
    }
    scene.Step();
    float lineHeight = content->gameObject()->GetComponentInChildren<engine::Text>()->preferredHeight();
    EXPECT_GT(lineHeight, 25);
    // Twelve lines have eleven gaps of the spacing passed at creation. With a line height of 36,
    // for example, that is 432 + 110 = 542.
    EXPECT_NEAR(content->size().y, 12 * lineHeight + 11 * 10, 0.5f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);  // at the top
    scroll->SetVerticalNormalizedPosition(0);                        // chat logs jump to the newest line
    scene.Step();
    // The offset grows as the view moves down, and at the bottom it is the content height less the
    // view's 400: a height of 542 gives 142.
    EXPECT_NEAR(content->anchoredPosition().y, content->size().y - 400, 0.5f);
    // The wheel over the view scrolls back up.
    MoveTo(960, 540);
    // The pointer move is queued first, so the wheel finds the pointer over the view when one step
    // handles both.
    engine::InputEvent wheel;
    wheel.type = engine::InputEvent::Type::Wheel;
    wheel.wheel = 1;
    engine::Input::QueueEvent(wheel);
    scene.Step();
    EXPECT_NEAR(content->anchoredPosition().y, content->size().y - 400 - scroll->scrollSensitivity, 0.5f);
}

TEST_F(UIFactoryTest, ButtonFieldAndSliderWork) {
    engine::Button* button = UIFactory::CreateButton(canvas->transform(), "Ok", "OK", engine::Color::blue());
    engine::RectTransform::Of(button->gameObject())->SetAnchoredPosition({0, 200});
    engine::InputField* field = UIFactory::CreateInputField(canvas->transform(), "Name", "Name...");
    engine::Slider* slider =
        UIFactory::CreateSlider(canvas->transform(), "Volume", engine::Color::gray(), engine::Color::white());
    engine::RectTransform::Of(slider->gameObject())->SetAnchoredPosition({0, -200});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    scene.Step();
    // Canvas y grows upwards but pointer y downwards, so the button at +200 is clicked at 340 and
    // the slider at -200 at 740.
    Click(960, 540 - 200);
    EXPECT_EQ(clicks, 1);
    // The field was never moved from the centre. Clicking it gives it the focus, which the typed
    // text needs.
    Click(960, 540);
    Type("Bo");
    EXPECT_EQ(field->text(), "Bo");
    EXPECT_FALSE(field->placeholder.Get()->enabled());
    // The track runs from 760 to 1160, so 860 gives (860 - 760) / 400 = 0.25. The same click takes
    // the focus from the field.
    Click(960 - 100, 540 + 200);  // a quarter along the 400-wide track
    EXPECT_NEAR(slider->value(), 0.25f, 0.01f);
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
}  // namespace tessera::test
