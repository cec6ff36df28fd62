/*
 * Edits one line of text shown by a Text component. The content is held as code points in chars_,
 * with text_ as its UTF-8 copy; caret_ and anchor_ index chars_, and the span between them is the
 * selection. OnUpdateSelected turns keys into edits, inserted characters pass through Check, and
 * user edits end in Changed, which updates text_, the display and the listeners. LateUpdate
 * scrolls the text to the caret, while the InputCaret child draws caret and selection. Focus
 * follows the event system's selected object.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Clipboard.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace engine {

// Draws the selection and the caret of its field over the field's text.
class InputCaret final : public Graphic {
public:
    Ref<InputField> field;

    // The caret lies over the field and must not take the pointer presses meant for it.
    InputCaret() { raycastTarget = false; }

    void Draw(const UIDrawContext& ctx, UIMesh& mesh) override {
        InputField* f = field.Get();
        if (!f || !f->focused_) return;
        Text* text = f->textComponent.Get();
        // Caret pixels come from where the text was last placed, so without a valid placement
        // there is nothing to line up with.
        if (!text || !text->lastPlacement().valid) return;
        const Text::Placement& p = text->lastPlacement();
        if (f->HasSelection()) {
            // Selecting leftwards leaves the caret before the anchor, so the two are put in order
            // first.
            int a = std::min(f->anchor_, f->caret_), b = std::max(f->anchor_, f->caret_);
            Vector2 t0, b0, t1, b1;
            if (text->CaretPixels(a, t0, b0) && text->CaretPixels(b, t1, b1)) {
                Vector2 q[4] = {t0, {t1.x, t0.y}, {t1.x, b0.y}, b0};
                Color c = f->selectionColor;
                c.a *= ctx.alpha;
                mesh.PixelQuad(nullptr, q, 0, 0, 1, 1, c);
            }
        }
        if (!f->caretVisible()) return;
        Vector2 top, bottom;
        if (!text->CaretPixels(f->caret_, top, bottom)) return;
        // The width scales with the canvas but keeps at least one pixel: 1 unit at scale 0.4 would
        // round to 0 and vanish.
        float w = std::max(1.0f, std::round(f->caretWidth * p.scale));
        // PixelQuad does no snapping of its own, so the caret is put on whole pixels here.
        top.x = std::round(top.x);
        bottom.x = std::round(bottom.x);
        Vector2 q[4] = {top, {top.x + w, top.y}, {bottom.x + w, bottom.y}, bottom};
        Color c = f->caretColor;
        c.a *= ctx.alpha;
        mesh.PixelQuad(nullptr, q, 0, 0, 1, 1, c);
    }
};

namespace {

// Working on code points gives each one a single index, so an edit cannot cut a UTF-8 sequence in
// half.
std::u32string Decode(std::string_view s) {
    std::vector<char32_t> cps;
    DecodeUtf8(s, cps);
    return std::u32string(cps.begin(), cps.end());
}

std::string Encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s)
        AppendUtf8(out, c);
    return out;
}

bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsLetter(char32_t c) {
    // Covers the accented Latin blocks, leaving out the multiplication and division signs that sit
    // among the letters.
    return IsAsciiLetter(c) || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

char32_t Upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // The lower case of this block lies 32 above its upper case, as é (0xE9) and É (0xC9). The
    // division sign is left out, as it would turn into the multiplication sign.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    return c;
}

}  // namespace

InputField::Validator InputField::UpperCaseFilter() {
    return [](const std::string&, int, char32_t c) { return Upper(c); };
}

void InputField::Awake() {
    GameObject* caret = CreateUIObject("Caret", transform());
    RectTransform::Of(caret)->Stretch();
    // The caret's Draw does nothing until this reference is set.
    caret->AddComponent<InputCaret>()->field = this;
    caret->AddComponent<LayoutElement>()->ignoreLayout = true;  // never a cell of a layout on the field
}

int InputField::Length() const {
    return static_cast<int>(chars_.size());
}

// Returns the character to store, which may differ from the one given, or 0 to reject it. The text
// before the insertion comes along because some rules depend on it: in a decimal field a comma
// after 12 becomes a point, and a second one is refused.
char32_t InputField::Check(const std::u32string& current, int position, char32_t c) const {
    if (c < 0x20 || c == 0x7F) return 0;
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password:
            break;
        case ContentType::IntegerNumber:
            if (c == '-') {
                // A minus sign fits just at the very front, and once.
                if (position != 0 || current.find(U'-') != std::u32string::npos) return 0;
            } else if (!IsDigit(c)) {
                return 0;
            }
            break;
        case ContentType::Pin:
            if (!IsDigit(c)) return 0;
            break;
        case ContentType::DecimalNumber:
            if (c == '-') {
                if (position != 0 || current.find(U'-') != std::u32string::npos) return 0;
            } else if (c == '.' || c == ',') {
                if (current.find(U'.') != std::u32string::npos) return 0;
                c = '.';
            } else if (!IsDigit(c)) {
                return 0;
            }
            break;
        case ContentType::Alphanumeric:
            if (!IsDigit(c) && !IsAsciiLetter(c)) return 0;
            break;
        case ContentType::Name:
            if (!IsLetter(c) && c != ' ' && c != '\'') return 0;
            break;
        case ContentType::EmailAddress:
            if (!IsDigit(c) && !IsAsciiLetter(c) &&
                std::u32string_view(U"!#$%&'*+-/=?^_`{|}~.@").find(c) == std::u32string_view::npos)
                return 0;
            break;
    }
    // The custom validator runs last, on characters the content type already accepts, and its
    // result is not checked again. The position counts code points, not bytes of the string passed
    // with it.
    if (onValidateInput) c = onValidateInput(Encode(current), position, c);
    return c;
}

void InputField::SetTextWithoutNotify(std::string_view value) {
    std::u32string next;
    // Each character is judged against what has been accepted so far, so 1-2 in an integer field
    // becomes 12.
    for (char32_t c : Decode(value)) {
        // A limit of zero or less means no limit.
        if (characterLimit > 0 && static_cast<int>(next.size()) >= characterLimit) break;
        char32_t ok = Check(next, static_cast<int>(next.size()), c);
        if (ok) next.push_back(ok);
    }
    chars_ = std::move(next);
    text_ = Encode(chars_);
    // The new text may be shorter, and later edits use both positions as indices without checking
    // them.
    caret_ = std::clamp(caret_, 0, Length());
    anchor_ = std::clamp(anchor_, 0, Length());
    RefreshDisplay();
}

void InputField::SetText(std::string_view value) {
    // The comparison comes after filtering, so a value that filters down to the current text
    // raises no event.
    std::string before = text_;
    SetTextWithoutNotify(value);
    if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::Changed() {
    // The copy has to be current before the display and the listeners read it.
    text_ = Encode(chars_);
    // Restarting the blink keeps the caret visible while the user types.
    blinkStart_ = Time::unscaledTime;
    RefreshDisplay();
    onValueChanged.Invoke(text_);
}

void InputField::RefreshDisplay() {
    if (Text* t = textComponent.Get()) {
        // The shown characters must match chars_ one for one, because caret indices go to the text
        // component unchanged.
        t->richText = false;
        t->enableWordWrapping = false;  // one line, scrolled to the caret
        bool hidden = contentType == ContentType::Password || contentType == ContentType::Pin;
        // One star per code point, not per byte, keeps caret positions valid in hidden fields too.
        t->SetText(hidden ? std::string(chars_.size(), '*') : text_);
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(chars_.empty());
}

void InputField::Select() {
    EventSystem::Current().SetSelectedGameObject(gameObject());
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    if (EventSystem::Current().currentSelectedGameObject() != gameObject()) {
        Select();  // OnSelect activates
        // Selecting can re-enter this method through OnSelect and complete the activation there.
        // If it did not, the code below finishes the job.
        if (focused_) return;
    }
    if (focused_) return;
    focused_ = true;
    // Escape goes back to this text.
    originalText_ = text_;
    caret_ = anchor_ = Length();
    blinkStart_ = Time::unscaledTime;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that deactivates the field again does not raise it
    // twice.
    focused_ = false;
    anchor_ = caret_;
    onEndEdit.Invoke(text_);
}

void InputField::OnSelect() {
    ActivateInputField();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    if (IsPendingDestroy() || gameObject()->IsPendingDestroy()) {
        // Being destroyed: listeners may belong to objects that are already
        // gone, so the edit ends without telling them.
        focused_ = false;
    } else {
        DeactivateInputField();
    }
    // Gives up the selection as well. The field is already unfocused, so a deselect call that
    // follows does not end the edit again.
    if (EventSystem::Current().currentSelectedGameObject() == gameObject()) {
        EventSystem::Current().SetSelectedGameObject(nullptr);
    }
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::SetCaretPosition(int position) {
    caret_ = anchor_ = std::clamp(position, 0, Length());
    blinkStart_ = Time::unscaledTime;
}

void InputField::SelectAll() {
    anchor_ = 0;
    caret_ = Length();
}

std::string InputField::SelectedText() const {
    int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    return Encode(chars_.substr(a, b - a));
}

// Leaves text_ and the display as they were, so callers must follow up with Changed. Removing 1 to
// 3 from hello leaves hlo with the caret at 1.
void InputField::DeleteSelection() {
    int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    chars_.erase(a, b - a);
    caret_ = anchor_ = a;
}

void InputField::Insert(std::string_view utf8) {
    if (readOnly) return;
    bool changed = false;
    // The selection goes first, which makes room under the character limit for its replacement.
    if (HasSelection()) {
        DeleteSelection();
        // Removing the selection is a change by itself, even if every new character is then
        // rejected.
        changed = true;
    }
    for (char32_t c : Decode(utf8)) {
        if (characterLimit > 0 && Length() >= characterLimit) break;
        char32_t ok = Check(chars_, caret_, c);
        // A rejected character is skipped and the rest goes on: 12a3 pasted into an integer field
        // inserts 123.
        if (!ok) continue;
        chars_.insert(chars_.begin() + caret_, ok);
        caret_ = anchor_ = caret_ + 1;
        changed = true;
    }
    // Listeners hear once about the whole insertion, not once per character.
    if (changed) Changed();
}

void InputField::Backspace() {
    if (readOnly) return;
    if (HasSelection()) {
        DeleteSelection();
    } else if (caret_ > 0) {
        chars_.erase(caret_ - 1, 1);
        caret_ = anchor_ = caret_ - 1;
    } else {
        return;
    }
    Changed();
}

void InputField::DeleteForward() {
    if (readOnly) return;
    if (HasSelection()) {
        DeleteSelection();
    } else if (caret_ < Length()) {
        chars_.erase(caret_, 1);
    } else {
        return;
    }
    Changed();
}

void InputField::MoveCaret(int delta, bool extend) {
    // A plain arrow key collapses the selection to the edge on its side without a further step:
    // from 2 to 5, left gives 2 and right gives 5. When extending, the anchor stays and just the
    // caret moves.
    if (!extend && HasSelection()) {
        caret_ = anchor_ = delta < 0 ? std::min(anchor_, caret_) : std::max(anchor_, caret_);
    } else {
        caret_ = std::clamp(caret_ + delta, 0, Length());
        if (!extend) anchor_ = caret_;
    }
    blinkStart_ = Time::unscaledTime;
}

void InputField::MoveToStart(bool extend) {
    caret_ = 0;
    if (!extend) anchor_ = 0;
}

void InputField::MoveToEnd(bool extend) {
    caret_ = Length();
    if (!extend) anchor_ = caret_;
}

void InputField::Paste() {
    std::string clip = Clipboard::GetText();
    // One line only: line breaks become spaces.
    for (char& c : clip) {
        // Check would drop these control characters and join the words around them.
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    Insert(clip);
}

void InputField::Copy() const {
    // Hidden content stays out of the clipboard.
    if (HasSelection() && contentType != ContentType::Password && contentType != ContentType::Pin) {
        Clipboard::SetText(SelectedText());
    }
}

void InputField::Submit() {
    // Copied first, because a listener of onEndEdit, which fires before onSubmit, may change the
    // text.
    std::string value = text_;
    DeactivateInputField();
    onSubmit.Invoke(value);
}

bool InputField::caretVisible() const {
    if (!focused_) return false;
    if (caretBlinkRate <= 0) return true;
    // A rate of 2 gives a period of half a second: a quarter visible, then a quarter hidden,
    // starting from the last restart.
    double period = 1.0 / caretBlinkRate;
    return std::fmod(Time::unscaledTime - blinkStart_, period) < period * 0.5;
}

int InputField::CharIndexAtScreen(Vector2 screen) const {
    Text* t = textComponent.Get();
    if (!t) return Length();
    // Screen y runs up from the bottom and pixel y down from the top: 1000 on a 1080 high screen
    // becomes 80.
    Vector2 pixel{screen.x, Canvas::ScreenSize().y - screen.y};
    return std::clamp(t->CharIndexAtPixel(pixel), 0, Length());
}

void InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    // Activation puts the caret at the end, so it has to come before the caret is set to the
    // pressed character.
    if (!focused_) ActivateInputField();
    SetCaretPosition(CharIndexAtScreen(e.position));
}

void InputField::OnDrag(PointerEventData& e) {
    if (!focused_) return;
    // The anchor stays where the press put it, so dragging extends the selection.
    caret_ = CharIndexAtScreen(e.position);
}

void InputField::OnUpdateSelected() {
    if (!focused_) return;
    // The field can be disabled or locked while it is being edited; that ends the edit before any
    // key is read.
    if (!IsInteractable() || !isActiveAndEnabled()) {
        DeactivateInputField();
        return;
    }
    bool ctrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
    bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    // With Ctrl held, typed input is ignored, so shortcuts leave no letters behind.
    if (ctrl) {
        if (Input::GetKeyDown(KeyCode::A)) SelectAll();
        if (Input::GetKeyDown(KeyCode::C)) Copy();
        if (Input::GetKeyDown(KeyCode::V)) Paste();
        if (Input::GetKeyDown(KeyCode::X) && HasSelection()) {
            Copy();
            // In a read-only field cutting amounts to copying.
            if (!readOnly) {
                DeleteSelection();
                Changed();
            }
        }
    } else if (!Input::inputString().empty()) {
        Insert(Input::inputString());
    }
    // On the frame of a press this just starts the repeat timer, and the checks below do the first
    // step, so a press does not act twice.
    RepeatKeys();
    if (Input::GetKeyDown(KeyCode::Backspace)) Backspace();
    if (Input::GetKeyDown(KeyCode::Delete)) DeleteForward();
    if (Input::GetKeyDown(KeyCode::LeftArrow)) MoveCaret(-1, shift);
    if (Input::GetKeyDown(KeyCode::RightArrow)) MoveCaret(1, shift);
    if (Input::GetKeyDown(KeyCode::Home)) MoveToStart(shift);
    if (Input::GetKeyDown(KeyCode::End)) MoveToEnd(shift);
    if (Input::GetKeyDown(KeyCode::Return)) {
        Submit();
        // Submitting ended the edit, so the remaining keys no longer apply.
        return;
    }
    if (Input::GetKeyDown(KeyCode::Escape)) {
        // Escape abandons the edit.
        SetText(originalText_);
        // Comes after the text is restored, so onEndEdit reports the original value.
        DeactivateInputField();
    }
}

void InputField::RepeatKeys() {
    // Held editing keys repeat after a pause, as a keyboard's own repeat would.
    static constexpr KeyCode kRepeating[] = {KeyCode::Backspace, KeyCode::Delete, KeyCode::LeftArrow,
                                             KeyCode::RightArrow};
    const double now = Time::unscaledTime;
    for (KeyCode k : kRepeating) {
        if (Input::GetKeyDown(k)) {
            // The latest pressed key takes over the repeat from one still held.
            repeatKey_ = k;
            repeatAt_ = now + 0.5;
            return;
        }
    }
    if (repeatKey_ == KeyCode::None) return;
    if (!Input::GetKey(repeatKey_)) {
        repeatKey_ = KeyCode::None;
        return;
    }
    if (now < repeatAt_) return;
    // Counted from now, not from the missed time, so a slow frame gives one step and no burst. At
    // most 20 steps a second follow the half-second pause.
    repeatAt_ = now + 0.05;
    bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    switch (repeatKey_) {
        case KeyCode::Backspace:
            Backspace();
            break;
        case KeyCode::Delete:
            DeleteForward();
            break;
        case KeyCode::LeftArrow:
            MoveCaret(-1, shift);
            break;
        case KeyCode::RightArrow:
            MoveCaret(1, shift);
            break;
        default:
            break;
    }
}

void InputField::ScrollToCaret() {
    Text* t = textComponent.Get();
    if (!t) return;
    t->clipToRect = true;
    const Text::Placement& p = t->lastPlacement();
    RectTransform* rt = t->rectTransform();
    if (!p.valid || !rt || p.scale <= 0) return;
    float visible = rt->rect().width;
    // The layout width is in pixels, while the rectangle and the scroll are in canvas units.
    float content = t->lastLayout().width / p.scale;
    float scroll = t->horizontalScroll;
    if (focused_) {
        Vector2 top, bottom;
        if (t->CaretPixels(caret_, top, bottom)) {
            // The origin is the scrolled start of the text, so this is the
            // caret's distance from the start of the whole line, in canvas units.
            float caretX = Vector2::Dot(top - p.origin, p.axisX) / p.scale;
            // Scrolls just far enough to show the whole caret: at 250, with 200 visible and a
            // caret 2 wide, the scroll becomes 52. Moving back to 30 then sets it to 30.
            if (caretX - scroll > visible - caretWidth) scroll = caretX - visible + caretWidth;
            if (caretX - scroll < 0) scroll = caretX;
        }
    }
    // After deletions this pulls the text back, so no needless gap opens at its end, and text that
    // fits does not scroll. The caret width leaves room for a caret behind the last character.
    scroll = std::clamp(scroll, 0.0f, std::max(0.0f, content - visible + caretWidth));
    t->horizontalScroll = scroll;
}

void InputField::LateUpdate() {
    // Runs before the comparison below, so it uses the placement from earlier drawing.
    ScrollToCaret();
    // A text component assigned after the field was built shows the text too.
    if (Text* t = textComponent.Get()) {
        bool hidden = contentType == ContentType::Password || contentType == ContentType::Pin;
        // Refreshes on a mismatch alone, so an unchanged text is not set again every frame.
        if (t->richText || t->enableWordWrapping ||
            t->text() != (hidden ? std::string(chars_.size(), '*') : text_))
            RefreshDisplay();
    }
    if (Graphic* p = placeholder.Get()) {
        if (p->enabled() != chars_.empty()) p->SetEnabled(chars_.empty());
    }
}

}  // namespace engine
