#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Text;

// A one-line text box. Characters are positions in code points. Every typed
// or pasted character passes the content type's check and then the
// validation hook, which may change it or refuse it (by returning 0).
class InputField : public Selectable, public ISelectHandler, public IDragHandler {
public:
    enum class ContentType {
        Standard,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin
    };

    // text so far, position of the character, the character; 0 refuses it.
    using Validator = std::function<char32_t(const std::string& text, int position, char32_t c)>;

    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // 0: no limit
    bool readOnly = false;
    Validator onValidateInput;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    Color caretColor = Color::FromBytes(50, 50, 50);
    Color selectionColor = Color::FromBytes(168, 206, 255, 192);
    float caretBlinkRate = 0.85f;
    float caretWidth = 2.0f;

    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;  // focus lost or Return
    UIEvent<const std::string&> onSubmit;   // Return

    const std::string& text() const { return text_; }
    // Replaces the text (checked against the content type and the limit,
    // as typing is not) and notifies onValueChanged when it changed.
    void SetText(std::string_view value);
    void SetTextWithoutNotify(std::string_view value);

    // Keyboard focus: Select makes it the selected element; Activate starts
    // editing (the on-screen keyboard would open here on touch devices).
    void Select();
    void ActivateInputField();
    void DeactivateInputField();
    bool isFocused() const { return focused_; }

    int caretPosition() const { return caret_; }
    void SetCaretPosition(int position);
    int selectionAnchorPosition() const { return anchor_; }
    void SelectAll();
    std::string SelectedText() const;

    // Editing operations, as keys and paste perform them.
    void Insert(std::string_view utf8);
    void Backspace();
    void DeleteForward();
    void MoveCaret(int delta, bool extendSelection);
    void MoveToStart(bool extendSelection);
    void MoveToEnd(bool extendSelection);
    void Paste();
    void Copy() const;
    void Submit();

    // Turns every character into its upper-case form.
    static Validator UpperCaseFilter();

    void OnSelect() override;
    void OnDeselect() override;
    void OnUpdateSelected() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    // Whether the caret is in its visible half of the blink.
    bool caretVisible() const;

private:
    friend class InputCaret;
    int Length() const;
    bool HasSelection() const { return anchor_ != caret_; }
    void DeleteSelection();
    char32_t Check(const std::u32string& current, int position, char32_t c) const;
    void Changed();
    void RefreshDisplay();
    int CharIndexAtScreen(Vector2 screen) const;
    void ScrollToCaret();
    void RepeatKeys();

    KeyCode repeatKey_ = KeyCode::None;
    double repeatAt_ = 0;

    std::u32string chars_;
    std::string text_;
    std::string originalText_;
    int caret_ = 0;
    int anchor_ = 0;
    bool focused_ = false;
    double blinkStart_ = 0;
};

}  // namespace engine
