#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "UiSceneFixture.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "scene/Screens.h"
#include "ui/KeyBindings.h"

namespace tessera::test {
namespace {

using engine::KeyCode;

// Only queues the event. It counts from the next input frame, which scene.Step or
// Input::BeginFrame starts, so a press and its release need a frame between them to be seen apart.
void Key(KeyCode key, bool down) {
    engine::InputEvent e;
    e.type = down ? engine::InputEvent::Type::KeyDown : engine::InputEvent::Type::KeyUp;
    e.key = key;
    engine::Input::QueueEvent(e);
}

// The settings tab of the whole menu scene, driven as a player would: clicks
// on its buttons and key presses.
class SettingsPageTest : public MenuSceneTest {
protected:
    void TearDown() override {
        // The output is static and outlives the test body, so it is detached here as well for a
        // test that did not get as far as doing so itself.
        engine::RenderSystem::SetOutput(nullptr);
        engine::Canvas::SetInterfaceScale(1.0f);
        engine::Prefs::DeleteAll();
        // Must follow the deletion: reloading first would bring back the keys the test has stored.
        KeyBindings::Reload();
        MenuSceneTest::TearDown();
    }
    void OpenSettings() {
        Build();
        LogIn();
        scene.Step(30);
        // Index 3 is the settings tab. The frames before and after let the login and the change of
        // tab run their course.
        SceneDriver::Press(ui->menuButtons[3].Get());
        scene.Step(30);
    }
    // A missing object is recorded as a failure under its name, but the test goes on and the
    // caller still receives null.
    static engine::GameObject* Find(const std::string& name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
    static std::string LabelOf(const std::string& name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        // A missing object yields text such as "<missing Jump Key>", so the comparison fails with
        // the name in its message and no null is followed.
        return go ? SceneDriver::Label(go) : "<missing " + name + ">";
    }
    // Clicks a key button, then presses `key` as the next key.
    void Rebind(const std::string& button, KeyCode key) {
        SceneDriver::Press(Find(button));
        // The page has to be waiting for a key before one is pressed, otherwise the press would
        // not be taken as the new binding.
        scene.Step(2);
        Key(key, true);
        scene.Step();
        // Released in a frame of its own, so that the next rebind starts with no key held down.
        Key(key, false);
        scene.Step();
    }
    std::string Message() { return LabelOf("Key Message"); }
};

TEST_F(SettingsPageTest, ARebindMovesTheActionToTheNewKeyAndAConflictIsRefused) {
    OpenSettings();
    // The defaults: the first slot of Jump is W and the second is Space.
    EXPECT_EQ(LabelOf("Jump Key"), "W");
    EXPECT_EQ(LabelOf("Jump Key 2"), "Space");

    Rebind("Jump Key", KeyCode::J);
    EXPECT_EQ(LabelOf("Jump Key"), "J");
    EXPECT_EQ(Message(), "Jump is now J.");
    EXPECT_EQ(KeyBindings::Get(GameAction::Jump), (KeyBindings::Keys{KeyCode::J, KeyCode::Space}));

    // W is free again: it can go to another action.
    Rebind("Move Left Key 2", KeyCode::W);
    EXPECT_EQ(LabelOf("Move Left Key 2"), "W");
    // The second slot gave up its default, the left arrow, for W, while the first slot keeps A.
    EXPECT_EQ(KeyBindings::Get(GameAction::MoveLeft), (KeyBindings::Keys{KeyCode::A, KeyCode::W}));

    // Space belongs to Jump: refused, nothing changes, the page says why.
    Rebind("Chat Key 2", KeyCode::Space);
    EXPECT_EQ(Message(), "Space is already bound to Jump.");
    // A dash stands for a slot without a key, stored as KeyCode::None.
    EXPECT_EQ(LabelOf("Chat Key 2"), "-");
    EXPECT_EQ(KeyBindings::Get(GameAction::Chat), (KeyBindings::Keys{KeyCode::Return, KeyCode::None}));
    EXPECT_EQ(KeyBindings::Get(GameAction::Jump), (KeyBindings::Keys{KeyCode::J, KeyCode::Space}));

    SceneDriver::Press(Find("Reset Keys"));
    scene.Step();
    EXPECT_EQ(LabelOf("Jump Key"), "W");
    EXPECT_EQ(KeyBindings::Get(GameAction::MoveLeft), KeyBindings::Defaults(GameAction::MoveLeft));
    // Drops the copy in memory, so the next check asks the file: a reset removes the stored entry
    // and does not write the defaults into it.
    engine::Prefs::Unload();
    EXPECT_FALSE(engine::Prefs::HasKey(KeyBindings::PrefKey(GameAction::Jump)));
}

TEST_F(SettingsPageTest, ScaleAndBindingsSurviveARestart) {
    OpenSettings();
    Rebind("Menu Key", KeyCode::P);
    Rebind("Inventory Key", KeyCode::I);
    engine::Slider* scale = Find("Interface Scale")->GetComponent<engine::Slider>();
    ASSERT_NE(scale, nullptr);
    EXPECT_FLOAT_EQ(scale->value(), 1.0f);
    // 1.42 / 0.05 is 28.4, which rounds to 28 steps, or 1.40.
    scale->SetValue(1.42f);  // snapped to the 0.05 grid once let go
    scene.Step(2);
    EXPECT_FLOAT_EQ(engine::Canvas::interfaceScale(), 1.4f);
    EXPECT_EQ(LabelOf("Interface Scale Value"), "1.40x");
    const engine::Vector2 size = ui->GetComponent<engine::Canvas>()->canvasSize();
    // A larger interface leaves fewer units on the same width: 1920 / 1.4 is about 1371.4.
    EXPECT_NEAR(size.x, 1920.0f / 1.4f, 0.5f);

    // A fresh process: everything in memory gone, the file read again by what
    // the scene builder runs at start.
    engine::Canvas::SetInterfaceScale(1.0f);
    KeyBindings::Reload();
    engine::Prefs::Unload();
    scene::ApplyStoredSettings();
    // The scale was set to 1.0 just above, so 1.4 can only have come from storage.
    EXPECT_FLOAT_EQ(engine::Canvas::interfaceScale(), 1.4f);
    // Both actions had one key to begin with, so their second slot comes back empty.
    EXPECT_EQ(KeyBindings::Get(GameAction::Menu), (KeyBindings::Keys{KeyCode::P, KeyCode::None}));
    EXPECT_EQ(KeyBindings::Get(GameAction::Inventory), (KeyBindings::Keys{KeyCode::I, KeyCode::None}));
    EXPECT_EQ(KeyBindings::Get(GameAction::Jump), KeyBindings::Defaults(GameAction::Jump));
}

TEST_F(SettingsPageTest, AHandEditedFileNeverGivesOneKeyToTwoActions) {
    // Opening a file for writing does not create its directory, so that is done first.
    std::filesystem::create_directories(prefsDir);
    // The stream is a temporary that closes at the end of the statement, so the text is written
    // before the preferences are read. The entries try a key another action holds, an unknown key
    // name, one key given twice, and a scale above the maximum.
    std::ofstream(prefsDir / "prefs.json")
        << R"({"Key.Jump": "A,Nonsense", "Key.Chat": "Space,Space", "InterfaceScale": 9})";
    // Has to come before the scene is built, so that the bindings and the scale are taken from the
    // edited file.
    engine::Prefs::Unload();
    OpenSettings();
    // Move Left comes first and keeps A; Jump keeps nothing of what it asked.
    EXPECT_EQ(KeyBindings::Get(GameAction::MoveLeft), (KeyBindings::Keys{KeyCode::A, KeyCode::LeftArrow}));
    // A is taken and Nonsense is no key, so both slots stay empty. The defaults are not put back,
    // which is why Space is free for Chat below.
    EXPECT_EQ(KeyBindings::Get(GameAction::Jump), (KeyBindings::Keys{KeyCode::None, KeyCode::None}));
    // The repeated Space counts once and the second slot stays empty.
    EXPECT_EQ(KeyBindings::Get(GameAction::Chat), (KeyBindings::Keys{KeyCode::Space, KeyCode::None}));
    // The stored 9 is cut down to the maximum, shown as 2.00x below.
    EXPECT_FLOAT_EQ(engine::Canvas::interfaceScale(), engine::Canvas::kMaxInterfaceScale);
    // The page shows what is in force.
    EXPECT_EQ(LabelOf("Jump Key"), "-");
    EXPECT_EQ(LabelOf("Chat Key"), "Space");
    EXPECT_EQ(LabelOf("Interface Scale Value"), "2.00x");
}

// A window that records what it is asked to become.
class RecordingWindow final : public engine::RenderDevice {
public:
    Kind kind() const override { return Kind::Window; }
    int width() const override { return 1920; }
    int height() const override { return 1080; }
    void BeginFrame(const engine::Color&) override {}
    void Draw(const engine::DrawState&, std::span<const engine::Vertex>, std::span<const uint32_t>) override {
    }
    void Present() override {}
    bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    void ReleaseTexture(uint64_t) override {}
    // std::to_string turns the flag into 1 or 0, giving entries such as "fullscreen 1".
    bool SetFullscreen(bool on) override { return log("fullscreen " + std::to_string(on)); }
    bool SetWindowSize(int w, int h) override {
        return log("size " + std::to_string(w) + "x" + std::to_string(h));
    }
    bool SetVSync(bool on) override { return log("vsync " + std::to_string(on)); }

    // Kept in the order of arrival, so a comparison with a list checks the sequence as well as the
    // values.
    std::vector<std::string> calls;

private:
    // Reports success for each request, so the page has no reason to show its note about a missing
    // window.
    bool log(std::string call) {
        calls.push_back(std::move(call));
        return true;
    }
};

TEST_F(SettingsPageTest, DisplayChoicesReachTheWindowAtOnceAndAgainAtTheNextStart) {
    RecordingWindow window;
    engine::RenderSystem::SetOutput(&window);
    OpenSettings();
    EXPECT_TRUE(window.calls.empty()) << "nothing stored: the window stays as it was opened";
    EXPECT_EQ(LabelOf("Fullscreen"), "Fullscreen: Off");
    EXPECT_EQ(LabelOf("VSync"), "VSync: On");
    EXPECT_EQ(LabelOf("Window Size"), "Window: as started");

    SceneDriver::Press(Find("Fullscreen"));
    SceneDriver::Press(Find("VSync"));
    // Each press moves on to the next size and applies it at once: from as started to 1280x720,
    // then to 1600x900.
    SceneDriver::Press(Find("Window Size"));
    SceneDriver::Press(Find("Window Size"));
    scene.Step();
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"fullscreen 1", "vsync 0", "size 1280x720", "size 1600x900"}));
    EXPECT_EQ(LabelOf("Fullscreen"), "Fullscreen: On");
    EXPECT_EQ(LabelOf("VSync"), "VSync: Off");
    EXPECT_EQ(LabelOf("Window Size"), "Window: 1600x900");
    EXPECT_EQ(LabelOf("Display Note"), "");

    // Emptied so that the next comparison holds only what the stored settings ask for at start.
    window.calls.clear();
    engine::Prefs::Unload();
    scene::ApplyStoredSettings();
    // At start the order is size, fullscreen, vsync, whatever order the player chose them in.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"size 1600x900", "fullscreen 1", "vsync 0"}));
    engine::RenderSystem::SetOutput(nullptr);

    // Without a window the choice is kept for the next run, and the page says so.
    SceneDriver::Press(Find("Fullscreen"));
    scene.Step();
    EXPECT_EQ(LabelOf("Fullscreen"), "Fullscreen: Off");
    EXPECT_EQ(LabelOf("Display Note"), "No window in this run: stored for the next one.");
    engine::Prefs::Unload();
    // The fallback of -1 tells a missing entry from a stored 0, which means off.
    EXPECT_EQ(engine::Prefs::GetInt("Fullscreen", -1), 0);
}

// The game's actions read the bindings: a bound key acts, the freed one does
// not, and keys that type text do nothing while a text field has the focus.
TEST_F(SettingsPageTest, ActionsFollowTheirKeysButNotWhileTyping) {
    Build();
    // Slot 0 is the first key, so L replaces D while the right arrow in the second slot keeps
    // working.
    ASSERT_TRUE(KeyBindings::Bind(GameAction::MoveRight, 0, KeyCode::L).ok);
    ASSERT_TRUE(KeyBindings::Bind(GameAction::Chat, 0, KeyCode::T).ok);
    struct Case {
        KeyCode key;
        float horizontal;
        bool chat;
    };
    // In turn: the new key, the untouched second key, the freed D, the opposite direction, the new
    // chat key and the freed Return. Right counts as 1, left as -1 and an unbound key as 0.
    for (const Case& c : {Case{KeyCode::L, 1.0f, false}, Case{KeyCode::RightArrow, 1.0f, false},
                          Case{KeyCode::D, 0.0f, false}, Case{KeyCode::A, -1.0f, false},
                          Case{KeyCode::T, 0.0f, true}, Case{KeyCode::Return, 0.0f, false}}) {
        Key(c.key, true);
        // Takes in the queued event without running a frame of the scene, so only the bindings are
        // under test.
        engine::Input::BeginFrame();
        EXPECT_FLOAT_EQ(KeyBindings::Horizontal(), c.horizontal) << engine::KeyCodeName(c.key);
        EXPECT_EQ(KeyBindings::Pressed(GameAction::Chat), c.chat) << engine::KeyCodeName(c.key);
        // Without the release L would still be held when A is tried, and the cases would mix.
        Key(c.key, false);
        engine::Input::BeginFrame();
    }

    engine::InputField* field = ui->loginUserNameInputField.Get();
    ASSERT_NE(field, nullptr);
    field->ActivateInputField();
    // The field takes the focus during a frame, so one is run before it is checked.
    scene.Step();
    ASSERT_TRUE(field->isFocused());
    Key(KeyCode::L, true);
    Key(KeyCode::T, true);
    engine::Input::BeginFrame();
    // The same two keys acted in the loop above, so the focused field is what makes the
    // difference.
    EXPECT_FLOAT_EQ(KeyBindings::Horizontal(), 0.0f);
    EXPECT_FALSE(KeyBindings::Pressed(GameAction::Chat));
}

}  // namespace
}  // namespace tessera::test
