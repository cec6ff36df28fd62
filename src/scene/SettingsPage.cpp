/*
 * Builds the settings page and applies stored preferences. ApplyStoredSettings puts saved choices
 * in force first, then the builders create the widgets and hand them to one SettingsPage
 * component. From there, button clicks call that component's methods, while its Update polls the
 * scale slider, refreshes the captions and catches the key press for a binding. Choices are
 * written to Prefs as they are made, and the window settings also go to the render device when
 * there is one.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/KeyBindings.h"

namespace tessera::scene {

using engine::KeyCode;
using engine::Vector2;

namespace {

// The names the choices are stored under. Renaming one makes an already stored choice go unread.
constexpr const char* kScalePref = "InterfaceScale";
constexpr const char* kFrameRatePref = "ShowFrameRate";
constexpr const char* kFullscreenPref = "Fullscreen";
constexpr const char* kVSyncPref = "VSync";
constexpr const char* kWindowSizePref = "WindowSize";
// The window sizes the size button steps through.
constexpr std::array<std::pair<int, int>, 4> kWindowSizes = {
    {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}}};
constexpr const char* kNoWindow = "No window in this run: stored for the next one.";
// The scale moves in steps small enough to feel continuous and large enough
// that a stored value reads back exactly.
constexpr float kScaleStep = 0.05f;
// The panels' area starts under the scale strip, whose bottom is 238 units below the page's top, and
// ends above the beta notice at the bottom; the panels' tops are 30 units into it, and it needs room
// for both panels side by side.
constexpr float kPanelsAreaTop = 250.0f, kPanelsAreaBottom = 80.0f;
// Negative because offsets from a top anchor run downward.
constexpr float kPanelsTop = -30.0f;
// The panels are 860 wide and centred at -445 and 445, so they span 1750 units; 30 above them plus
// their 700 height makes 730. Changing either panel's size or place means changing this too.
constexpr engine::Vector2 kPanelsNeed{1800.0f, 740.0f};

// Rounds to the nearest step, then clamps, so the result is within the canvas limits even for a
// stored value outside them. For 1.13 the quotient 22.6 rounds to 23, giving 1.15.
float SnapScale(float v) {
    v = std::round(v / kScaleStep) * kScaleStep;
    return std::clamp(v, engine::Canvas::kMinInterfaceScale, engine::Canvas::kMaxInterfaceScale);
}

std::string ScaleText(float v) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2fx", static_cast<double>(v));
    return text;
}

// Writes the form that StoredWindowSize reads back through ParseWindowSize, such as 1600x900.
std::string SizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Null when the run has no output device, so callers test it before use.
engine::RenderDevice* Output() {
    return engine::RenderSystem::output();
}

// The stored window size, or none.
std::optional<std::pair<int, int>> StoredWindowSize() {
    int w = 0, h = 0;
    // Text that does not parse counts the same as nothing stored.
    if (!engine::Prefs::HasKey(kWindowSizePref) ||
        !engine::App::ParseWindowSize(engine::Prefs::GetString(kWindowSizePref), w, h))
        return std::nullopt;
    return std::pair{w, h};
}

engine::Text* ButtonLabel(engine::Button* button) {
    return button->gameObject()->GetComponentInChildren<engine::Text>(true);
}

// The live part of the settings page: the key buttons wait for a key after a
// click, the scale applies once the slider is let go (the canvas changes size
// under a dragging pointer otherwise) and the toggles show what is in force.
class SettingsPage final : public engine::Component {
public:
    // Ties one button to the binding it edits: an action and the slot within that action's keys.
    struct KeyButton {
        GameAction action;
        int slot;
        engine::Ref<engine::Button> button;
    };
    // Filled once by BuildControlsPanel. Listeners and waiting_ refer to entries by index, so the
    // order must not change afterwards.
    std::vector<KeyButton> keys;
    engine::Ref<engine::Slider> scale;
    engine::Ref<engine::Text> scaleValue;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Button> frameRate;
    engine::Ref<engine::Button> fullscreen;
    engine::Ref<engine::Button> vsync;
    engine::Ref<engine::Button> windowSize;
    engine::Ref<engine::Text> displayNote;

    // Flips the stored preference, not the device's state, and saves it before trying to apply it.
    // The choice is therefore kept even when there is no window to change.
    void ToggleFullscreen() {
        const bool on = engine::Prefs::GetInt(kFullscreenPref, 0) == 0;
        engine::Prefs::SetInt(kFullscreenPref, on ? 1 : 0);
        engine::Prefs::Save();
        Applied(Output() && Output()->SetFullscreen(on));
    }
    void ToggleVSync() {
        // An unset preference counts as on here, unlike fullscreen, so the first click turns VSync
        // off. The caption in Update uses the same default.
        const bool on = engine::Prefs::GetInt(kVSyncPref, 1) == 0;
        engine::Prefs::SetInt(kVSyncPref, on ? 1 : 0);
        engine::Prefs::Save();
        Applied(Output() && Output()->SetVSync(on));
    }
    // The size after the stored one in the list (the first when none is stored).
    void NextWindowSize() {
        // Stays 0 for a stored size that is not in the list, too. The modulo wraps the end: after
        // 2560x1440 at index 3 comes index 0, 1280x720.
        size_t next = 0;
        if (auto stored = StoredWindowSize()) {
            for (size_t i = 0; i < kWindowSizes.size(); ++i)
                if (kWindowSizes[i] == *stored) next = (i + 1) % kWindowSizes.size();
        }
        const auto [w, h] = kWindowSizes[next];
        engine::Prefs::SetString(kWindowSizePref, SizeText(w, h));
        engine::Prefs::Save();
        Applied(Output() && Output()->SetWindowSize(w, h));
    }
    // Receives false both when there is no output device and when the device refuses the change;
    // success clears an earlier note.
    void Applied(bool ok) {
        if (engine::Text* t = displayNote.Get()) t->SetText(ok ? "" : kNoWindow);
    }

    // Starts waiting for a key for keys[index]. A click on another key button while waiting simply
    // moves the wait there, and Refresh gives the earlier button its key caption back.
    void Listen(size_t index) {
        waiting_ = static_cast<int>(index);
        waitFrames_ = 1;  // the click's own frame is not a key press
        Refresh();
        SetMessage("Press a key for " + std::string(KeyBindings::Label(keys[index].action)) + ".");
    }
    void StopListening() {
        waiting_ = -1;
        Refresh();
    }
    void SetMessage(const std::string& text) {
        if (engine::Text* t = message.Get()) t->SetText(text);
    }
    // Brings the key captions and the scale widgets in line with the current bindings and canvas
    // scale. Widgets that are not set are skipped, so it can run before the page is complete.
    void Refresh() {
        for (size_t i = 0; i < keys.size(); ++i) {
            engine::Button* b = keys[i].button.Get();
            if (b == nullptr) continue;
            const KeyCode key = KeyBindings::Get(keys[i].action)[keys[i].slot];
            if (engine::Text* t = ButtonLabel(b))
                t->SetText(static_cast<int>(i) == waiting_ ? "..." : KeyBindings::KeyLabel(key));
        }
        shownScale_ = engine::Canvas::interfaceScale();
        // Set without notification, since this shows a value that is already in force.
        if (engine::Slider* s = scale.Get()) s->SetValueWithoutNotify(shownScale_);
        if (engine::Text* t = scaleValue.Get()) t->SetText(ScaleText(engine::Canvas::interfaceScale()));
    }
    // A wait for a key does not outlive the page being hidden; it is cleared both here and in
    // OnDisable, so a later key press cannot change a binding unasked.
    void OnEnable() override {
        waiting_ = -1;
        Refresh();
    }
    void OnDisable() override { waiting_ = -1; }

    void Update() override {
        if (engine::Slider* s = scale.Get()) {
            // Only a move of the slider changes the scale; a scale set from
            // elsewhere is shown, never undone.
            const float wanted = SnapScale(s->value());
            // A drag moves the number beside the slider at once, but the canvas waits until the
            // pointer is up. Dragging from 1.00 to 1.13 shows 1.15x, and on release 1.15 is
            // applied, saved and put back on the slider.
            if (wanted != shownScale_ && !engine::Input::GetPointer()) {
                engine::Canvas::SetInterfaceScale(wanted);
                engine::Prefs::SetFloat(kScalePref, wanted);
                engine::Prefs::Save();
                s->SetValueWithoutNotify(wanted);
                shownScale_ = wanted;
            } else if (wanted == shownScale_ && engine::Canvas::interfaceScale() != shownScale_) {
                // The slider has not asked for anything new, yet the canvas scale differs, so it
                // was set elsewhere: follow it.
                shownScale_ = engine::Canvas::interfaceScale();
                s->SetValueWithoutNotify(shownScale_);
            }
            if (engine::Text* t = scaleValue.Get()) t->SetText(ScaleText(SnapScale(s->value())));
        }
        // Sets a caption only when its text differs, as this runs every frame.
        auto label = [](engine::Ref<engine::Button>& ref, const std::string& text) {
            if (engine::Button* b = ref.Get())
                if (engine::Text* t = ButtonLabel(b); t && t->text() != text) t->SetText(text);
        };
        label(frameRate, engine::DebugOverlay::visible() ? "Frame Rate: On" : "Frame Rate: Off");
        // Fullscreen and VSync captions show the stored preference, so they change even in a run
        // without a window; the frame rate caption above shows the overlay's actual state.
        label(fullscreen,
              engine::Prefs::GetInt(kFullscreenPref, 0) != 0 ? "Fullscreen: On" : "Fullscreen: Off");
        label(vsync, engine::Prefs::GetInt(kVSyncPref, 1) != 0 ? "VSync: On" : "VSync: Off");
        std::string size = "Window: as started";
        if (auto stored = StoredWindowSize()) size = "Window: " + SizeText(stored->first, stored->second);
        label(windowSize, size);
        // The rest of Update matters only while a key button is waiting.
        if (waiting_ < 0 || static_cast<size_t>(waiting_) >= keys.size()) return;
        if (waitFrames_ > 0) {
            --waitFrames_;
            return;
        }
        // Value 0 is left out. If several keys go down in the same frame, the lowest key code
        // wins.
        for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
            const auto key = static_cast<KeyCode>(k);
            if (!engine::Input::GetKeyDown(key)) continue;
            const KeyButton& target = keys[static_cast<size_t>(waiting_)];
            // Bound before StopListening, whose Refresh then already shows the new key. The
            // result's message goes out last and replaces the prompt from Listen.
            const KeyBindings::Result result = KeyBindings::Bind(target.action, target.slot, key);
            StopListening();
            SetMessage(result.message);
            return;
        }
    }

private:
    // Index into keys of the button waiting for a key, or -1 for none.
    int waiting_ = -1;
    // Updates still to let pass before key presses count.
    int waitFrames_ = 0;
    // The scale last shown on or applied from the slider. Update compares against it to tell a
    // move of the slider from a change made elsewhere.
    float shownScale_ = 1.0f;
};

engine::Text* Caption(engine::Transform* parent, Vector2 pos, float width, const std::string& text) {
    engine::RectTransform* rt = Place("Caption", parent, pos, {width, 40}, kTop);
    return AddLabel(rt->gameObject(), text, Style::kSmallSize, Style::kMuted, engine::TextAnchor::MiddleLeft,
                    true);
}

// Makes a slider with a fill and a handle inside one bar. Range and value are left to the caller.
engine::Slider* MakeSlider(const std::string& name, engine::Transform* parent, Vector2 pos, float width) {
    engine::RectTransform* sliderRt = Place(name, parent, pos, {width, 36}, kTop);
    AddPanel(sliderRt->gameObject(), Style::kPanelInner);
    auto* slider = sliderRt->gameObject()->AddComponent<engine::Slider>();
    engine::RectTransform* area = Fill("Fill Area", sliderRt->transform());
    engine::RectTransform* fill = engine::CreateUIRect("Fill", area->transform());
    fill->Stretch();
    // Neither the fill nor the handle takes the pointer, so presses land on the bar, which carries
    // the Slider.
    AddPanel(fill->gameObject(), Style::kButton)->raycastTarget = false;
    engine::RectTransform* handle = engine::CreateUIRect("Handle", area->transform());
    handle->SetSizeDelta({40, 20});
    AddPanel(handle->gameObject(), Style::kField)->raycastTarget = false;
    slider->fillRect = fill;
    slider->handleRect = handle;
    return slider;
}

void BuildScaleStrip(SettingsPage& page, engine::Transform* parent) {
    // Centred and near the top, so it stays on screen at the largest scale.
    engine::RectTransform* strip = Place("Interface Scale Strip", parent, {0, -190}, {900, 96}, kTop);
    AddPanel(strip->gameObject());
    engine::RectTransform* caption = Place("Caption", strip->transform(), {-305, 0}, {250, 40});
    AddLabel(caption->gameObject(), "INTERFACE SCALE", Style::kSmallSize, Style::kMuted,
             engine::TextAnchor::MiddleLeft, true);
    engine::Slider* slider = MakeSlider("Interface Scale", strip->transform(), {60, -30}, 420);
    // The limits are the ones SnapScale clamps to, and they are set before the value so that the
    // value is placed in the right range.
    slider->minValue = engine::Canvas::kMinInterfaceScale;
    slider->maxValue = engine::Canvas::kMaxInterfaceScale;
    slider->SetValueWithoutNotify(engine::Canvas::interfaceScale());
    engine::RectTransform* value = Place("Interface Scale Value", strip->transform(), {360, 0}, {120, 40});
    page.scale = slider;
    page.scaleValue = AddLabel(value->gameObject(), ScaleText(engine::Canvas::interfaceScale()),
                               Style::kBodySize, Style::kText, engine::TextAnchor::MiddleRight, true);
}

// Creates the music slider and the four display buttons. The button captions given here are
// placeholders that Update replaces with the actual state.
void BuildGeneralPanel(UIController& ui, SettingsPage& page, engine::Transform* parent) {
    engine::RectTransform* panel = TitledPanel("Settings Panel", parent, {0, 0}, {860, 700}, "Settings");
    panel->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    // The offset is to the panel's centre: half its 700 height below kPanelsTop gives -380, which
    // puts its top edge 30 units into the area.
    panel->SetAnchoredPosition({-445, kPanelsTop - 350});
    Caption(panel->transform(), {0, -140}, 760, "MUSIC VOLUME");
    // The audio builder binds it to the music and sets its first value.
    ui.musicVolumeSlider = MakeSlider("Music Volume", panel->transform(), {0, -200}, 760);
    Caption(panel->transform(), {0, -280}, 760, "DISPLAY");
    // The listeners keep this raw pointer, so the component has to stay on the page for as long as
    // the buttons do.
    SettingsPage* live = &page;
    engine::Button* full = MakeButton("Fullscreen", panel->transform(), {-195, -350}, {370, 72},
                                      "Fullscreen: Off", 2, Style::kBodySize, kTop);
    full->onClick.AddListener([live] { live->ToggleFullscreen(); });
    page.fullscreen = full;
    engine::Button* sync = MakeButton("VSync", panel->transform(), {195, -350}, {370, 72}, "VSync: On", 2,
                                      Style::kBodySize, kTop);
    sync->onClick.AddListener([live] { live->ToggleVSync(); });
    page.vsync = sync;
    engine::Button* size = MakeButton("Window Size", panel->transform(), {-195, -440}, {370, 72},
                                      "Window: as started", 2, Style::kBodySize, kTop);
    size->onClick.AddListener([live] { live->NextWindowSize(); });
    page.windowSize = size;
    engine::Button* rate = MakeButton("Frame Rate", panel->transform(), {195, -440}, {370, 72},
                                      "Frame Rate: Off", 2, Style::kBodySize, kTop);
    // Needs neither the page nor a window. The overlay is switched first, and what it then reports
    // is what gets stored.
    rate->onClick.AddListener([] {
        engine::DebugOverlay::SetVisible(!engine::DebugOverlay::visible());
        engine::Prefs::SetInt(kFrameRatePref, engine::DebugOverlay::visible() ? 1 : 0);
        engine::Prefs::Save();
    });
    page.frameRate = rate;
    engine::RectTransform* note = Place("Display Note", panel->transform(), {0, -525}, {760, 44}, kTop);
    page.displayNote = AddLabel(note->gameObject(), "", Style::kSmallSize, Style::kMuted,
                                engine::TextAnchor::MiddleCenter, false);
}

// Makes a row per game action with a button for each key slot, and registers the buttons in
// page.keys in that order.
void BuildControlsPanel(SettingsPage& page, engine::Transform* parent) {
    engine::RectTransform* panel = TitledPanel("Controls Panel", parent, {0, 0}, {860, 700}, "Controls");
    panel->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    panel->SetAnchoredPosition({445, kPanelsTop - 350});
    SettingsPage* live = &page;
    for (int a = 0; a < kGameActionCount; ++a) {
        const auto action = static_cast<GameAction>(a);
        // Rows 64 high, 72 apart, going down from the title: action 0 is at -140, action 2 at
        // -284.
        const float y = -140.0f - 72.0f * static_cast<float>(a);
        engine::RectTransform* row =
            Place(KeyBindings::Label(action), panel->transform(), {0, y}, {760, 64}, kTop);
        engine::RectTransform* name = Place("Action", row->transform(), {-230, 0}, {300, 64});
        AddLabel(name->gameObject(), KeyBindings::Label(action), Style::kBodySize, Style::kText,
                 engine::TextAnchor::MiddleLeft, true);
        for (int slot = 0; slot < KeyBindings::kSlots; ++slot) {
            const std::string id = std::string(KeyBindings::Label(action)) + (slot == 0 ? " Key" : " Key 2");
            engine::Button* b = MakeButton(id, row->transform(), {90.0f + 200.0f * slot, 0}, {190, 60}, "-",
                                           2, Style::kSmallSize);
            // Taken before the push, so it is the new entry's own index. The listener keeps the
            // index because a pointer into the vector would dangle when a later push reallocates
            // it.
            const size_t index = page.keys.size();
            page.keys.push_back({action, slot, b});
            b->onClick.AddListener([live, index] { live->Listen(index); });
        }
    }
    engine::RectTransform* msg = Place("Key Message", panel->transform(), {0, -580}, {760, 44}, kTop);
    page.message = AddLabel(msg->gameObject(), "Click a key to change it.", Style::kSmallSize, Style::kMuted,
                            engine::TextAnchor::MiddleCenter, false);
    MakeButton("Reset Keys", panel->transform(), {0, -645}, {300, 60}, "Reset Keys", 1, Style::kSmallSize,
               kTop)
        ->onClick.AddListener([live] {
            // Reset before StopListening, so its Refresh picks up the default keys; any wait for a
            // key ends as well.
            KeyBindings::ResetAll();
            live->StopListening();
            live->SetMessage("Keys reset to their defaults.");
        });
}

}  // namespace

// Reads the stored choices and puts them in force without writing any back, so it can be called
// more than once.
void ApplyStoredSettings() {
    KeyBindings::Reload();
    // Snapped again on reading, so a stored value off the steps or out of range is corrected; with
    // nothing stored the scale is 1.
    engine::Canvas::SetInterfaceScale(SnapScale(engine::Prefs::GetFloat(kScalePref, 1.0f)));
    if (engine::Prefs::HasKey(kFrameRatePref))
        engine::DebugOverlay::SetVisible(engine::Prefs::GetInt(kFrameRatePref) != 0);
    // Only what was chosen once is applied: without it the window stays as
    // the command line opened it.
    if (engine::RenderDevice* out = Output()) {
        if (auto size = StoredWindowSize()) out->SetWindowSize(size->first, size->second);
        if (engine::Prefs::HasKey(kFullscreenPref))
            out->SetFullscreen(engine::Prefs::GetInt(kFullscreenPref) != 0);
        if (engine::Prefs::HasKey(kVSyncPref)) out->SetVSync(engine::Prefs::GetInt(kVSyncPref) != 0);
    }
}

void BuildSettingsPage(UIController& ui, engine::Transform* page) {
    // Runs ahead of the builders because the scale strip takes its first value from the canvas.
    ApplyStoredSettings();
    auto* live = page->gameObject()->AddComponent<SettingsPage>();
    BuildScaleStrip(*live, page);
    // The panels sit under the strip in an area of their own, which shrinks when the interface scale
    // cannot hold them; the strip keeps the full scale, so the control is always in reach.
    engine::RectTransform* below = Fill("Settings Area", page);
    below->Stretch(0, kPanelsAreaBottom, 0, kPanelsAreaTop);
    // Only the panels go through FitScreen, which is told the room they need; the strip was built
    // directly on the page.
    engine::Transform* panels = FitScreen("Settings Panels", below->transform(), kPanelsNeed)->transform();
    BuildGeneralPanel(ui, *live, panels);
    BuildControlsPanel(*live, panels);
    // The key buttons were created with "-" as caption; this shows their bindings, now that
    // page.keys is complete.
    live->Refresh();
}

}  // namespace tessera::scene
