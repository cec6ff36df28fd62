/*
 * Types into a text field through simulated clicks and keys, then checks the stored text, the text
 * shown and the events fired. SetUp() builds one field with a label and a placeholder and records
 * its three events in vectors, so a test can check both what was reported and how many times. Most
 * tests begin with Focus(), because typed characters reach the field only while it has focus.
 * Filters, limits, masking and scrolling are then checked from that state.
 */
#include "engine/ui/InputField.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Clipboard.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tessera::test {
namespace {

using engine::InputField;
using engine::KeyCode;

class InputFieldTest : public UiFixture {
protected:
    // The base SetUp() runs first, since Rect() needs its canvas. The Image gives the field a
    // surface to click, the label and placeholder share the same insets, and the closing step lets
    // the new objects take part in a frame before any input arrives.
    void SetUp() override {
        UiFixture::SetUp();
        auto* rt = Rect("Field", {0, 0}, {400, 60});
        rt->gameObject()->AddComponent<engine::Image>();
        field = rt->gameObject()->AddComponent<InputField>();
        auto* textRt = engine::CreateUIRect("Text", rt->transform());
        textRt->Stretch(10, 5, 10, 5);
        text = textRt->gameObject()->AddComponent<engine::Text>();
        text->fontSize = 28;
        field->textComponent = text;
        auto* phRt = engine::CreateUIRect("Placeholder", rt->transform());
        phRt->Stretch(10, 5, 10, 5);
        placeholder = phRt->gameObject()->AddComponent<engine::Text>();
        placeholder->SetText("Enter text...");
        field->placeholder = placeholder;
        field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](const std::string& s) { endEdits.push_back(s); });
        field->onSubmit.AddListener([this](const std::string& s) { submits.push_back(s); });
        scene.Step();
    }
    // The field is centred on the screen and spans 760 to 1160 by 510 to 570, so this lands in its
    // middle.
    void Focus() { Click(960, 540); }

    InputField* field = nullptr;
    engine::Text* text = nullptr;
    engine::Text* placeholder = nullptr;
    std::vector<std::string> changes, endEdits, submits;
};

TEST_F(InputFieldTest, ClickFocusesAndTypingGoesIntoTheField) {
    EXPECT_FALSE(field->isFocused());
    Focus();
    EXPECT_TRUE(field->isFocused());
    Type("Hello");
    Type(" world");
    EXPECT_EQ(field->text(), "Hello world");
    EXPECT_EQ(text->text(), "Hello world");
    EXPECT_FALSE(placeholder->enabled());
    Key(KeyCode::Backspace);
    Key(KeyCode::LeftArrow);
    Key(KeyCode::LeftArrow);
    // Backspace leaves "Hello worl" with the caret at 10, two steps left put it at 8, and the X
    // goes in there, which moves the caret to 9.
    Type("X");
    EXPECT_EQ(field->text(), "Hello woXrl");
    EXPECT_EQ(field->caretPosition(), 9);
    EXPECT_EQ(changes.back(), "Hello woXrl");
}

TEST_F(InputFieldTest, IntegerFieldRefusesLetters) {
    field->contentType = InputField::ContentType::IntegerNumber;
    Focus();
    struct Case {
        const char* typed;
        const char* expected;
    };
    // A minus sign only goes first.
    const Case cases[] = {{"12ab3", "123"}, {"-5", "1235"}, {"x-9.5", "123595"}};
    for (const Case& c : cases) {
        Type(c.typed);
        EXPECT_EQ(field->text(), c.expected) << c.typed;
    }
    field->SetText("");
    // The field is empty again, so this minus does come first and is kept, while the z is dropped.
    Type("-42z");
    EXPECT_EQ(field->text(), "-42");
    field->SetText("abc7");  // code paths go through the same check
    EXPECT_EQ(field->text(), "7");
}

TEST_F(InputFieldTest, UpperCaseFilterChangesEveryTypedCharacter) {
    field->onValidateInput = InputField::UpperCaseFilter();
    Focus();
    // The é takes two bytes in UTF-8, so this fails if the filter is handed bytes instead of whole
    // characters.
    Type("world 1é");
    EXPECT_EQ(field->text(), "WORLD 1É");
}

TEST_F(InputFieldTest, HookCanRefuseCharacters) {
    // Returning 0 refuses a character. The space goes, c and d fill the text up to four, and then
    // e and f are turned away.
    field->onValidateInput = [](const std::string& current, int position, char32_t c) -> char32_t {
        return (c == ' ' || position >= 4 || current.size() >= 4) ? 0 : c;
    };
    Focus();
    Type("ab cdef");
    EXPECT_EQ(field->text(), "abcd");
}

TEST_F(InputFieldTest, CharacterLimitAndPaste) {
    field->characterLimit = 8;
    engine::Clipboard::SetText("pasted\nline");
    Focus();
    Type("ab");
    // The 2 typed and 6 pasted characters fill the limit of 8, so nothing from the line break
    // onwards gets in.
    Key(KeyCode::V, true);
    EXPECT_EQ(field->text(), "abpasted");
    Key(KeyCode::A, true);
    Type("z");
    EXPECT_EQ(field->text(), "z");  // typing replaces the selection
}

TEST_F(InputFieldTest, ReturnSubmitsAndEndsTheEdit) {
    Focus();
    Type("name");
    Key(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(submits, (std::vector<std::string>{"name"}));
    EXPECT_EQ(endEdits, (std::vector<std::string>{"name"}));
    Type("more");  // no longer focused: nothing goes in
    EXPECT_EQ(field->text(), "name");
}

TEST_F(InputFieldTest, ClickingElsewhereLosesFocus) {
    Focus();
    Type("abc");
    // Well outside the field. Losing focus this way reports the end of the edit but is not a
    // submit.
    Click(50, 50);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(endEdits, (std::vector<std::string>{"abc"}));
    EXPECT_TRUE(submits.empty());
}

TEST_F(InputFieldTest, HidingTheFieldEndsTheEdit) {
    Focus();
    Type("half");
    // The field goes inactive in mid-edit, yet it must still give up focus and report its text
    // exactly once.
    field->gameObject()->SetActive(false);
    scene.Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(endEdits, (std::vector<std::string>{"half"}));
    field->gameObject()->SetActive(true);
    Type("more");  // shown again, but not focused until selected
    EXPECT_EQ(field->text(), "half");
    EXPECT_EQ(engine::EventSystem::Current().currentSelectedGameObject(), nullptr);
}

TEST_F(InputFieldTest, SelectAndActivateFromCode) {
    // Selecting from code focuses at once, with no click and no step in between.
    field->Select();
    EXPECT_TRUE(field->isFocused());
    Type("hi");
    EXPECT_EQ(field->text(), "hi");
    field->DeactivateInputField();
    EXPECT_EQ(endEdits.size(), 1u);
}

TEST_F(InputFieldTest, PasswordShowsStarsAndKeepsTheText) {
    field->contentType = InputField::ContentType::Password;
    Focus();
    Type("s3cret");
    EXPECT_EQ(field->text(), "s3cret");
    EXPECT_EQ(text->text(), "******");
    // A known clipboard value, so that a copy of either the password or its stars would show.
    engine::Clipboard::SetText("unchanged");
    Key(KeyCode::A, true);
    Key(KeyCode::C, true);
    EXPECT_EQ(engine::Clipboard::GetText(), "unchanged");
}

TEST_F(InputFieldTest, EscapeRestoresTheTextFromBeforeTheEdit) {
    // Set before focus, so this is the text that Escape brings back in place of "keepxyz".
    field->SetText("keep");
    Focus();
    Type("xyz");
    Key(KeyCode::Escape);
    EXPECT_EQ(field->text(), "keep");
    EXPECT_FALSE(field->isFocused());
}

TEST_F(InputFieldTest, LongTextScrollsToKeepTheCaretInsideTheField) {
    Focus();
    engine::Vector2 top, bottom;
    ASSERT_TRUE(text->CaretPixels(field->caretPosition(), top, bottom));  // an empty field has a caret too
    Type("a rather long line of text that cannot fit into four hundred units");
    scene.Step(2);
    auto* rt = text->rectTransform();
    engine::Vector2 corners[4];
    rt->GetWorldCorners(corners);
    // Corner 0 gives the left edge and corner 2 the right. Both are converted to screen pixels
    // because CaretPixels() reports in pixels too.
    float left = canvas->CanvasToScreenPoint(corners[0]).x, right = canvas->CanvasToScreenPoint(corners[2]).x;
    EXPECT_GT(text->horizontalScroll, 0.0f);
    ASSERT_TRUE(text->CaretPixels(field->caretPosition(), top, bottom));
    EXPECT_GE(top.x, left);
    EXPECT_LE(top.x, right);
    // Going home must undo the scroll completely; an offset left behind would hide the start of
    // the text.
    Key(KeyCode::Home);
    scene.Step();
    EXPECT_FLOAT_EQ(text->horizontalScroll, 0.0f);
    ASSERT_TRUE(text->CaretPixels(0, top, bottom));
    EXPECT_NEAR(top.x, left, 1.0f);
}

}  // namespace
}  // namespace tessera::test
