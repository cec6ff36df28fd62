/*
 * Plays short text scripts through the input system in 0.1 s frames and checks what a component's
 * Update reads on each one. The fixture resets the static Input state, hooks it to the scene's
 * engine and adds a Recorder; Play then parses a script, attaches it and steps the scene, so a
 * test can index the recorded samples by frame. The tests at the end need no scene: they drive the
 * parser, the Input event queue and the key-name lookup directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "support/TestScene.h"

namespace tessera::test {
namespace {

using engine::Input;
using engine::InputScript;
using engine::KeyCode;

// Records, frame by frame, what Update sees of the input state.
class Recorder : public engine::Component {
public:
    struct Sample {
        bool dDown, dHeld, dUp;
        bool pointerDown, pointerHeld, pointerUp;
        float horizontal;
        float wheel;
        engine::Vector2 pointer;
        std::string text;
        int touches;
    };
    void Update() override {
        // The values fill Sample by position, so they must stay in the order of its fields; two
        // swapped bools would still compile.
        samples.push_back({Input::GetKeyDown(KeyCode::D), Input::GetKey(KeyCode::D),
                           Input::GetKeyUp(KeyCode::D), Input::GetPointerDown(), Input::GetPointer(),
                           Input::GetPointerUp(), Input::GetAxisRaw("Horizontal"),
                           Input::GetAxis("Mouse ScrollWheel"), Input::pointerPosition(),
                           Input::inputString(), Input::touchCount()});
    }
    std::vector<Sample> samples;
};

class InputScriptTest : public ::testing::Test {
protected:
    // Reset runs first so that nothing held or queued by an earlier test leaks in. The height of
    // 720 is what pointer y is flipped against: script y 200 reads back as 520.
    void SetUp() override {
        Input::Reset();
        Input::SetScreenHeight(720);
        Input::Install(scene.engine());
        recorder = engine::GameObject::Create("recorder")->AddComponent<Recorder>();
    }
    // Input is static and outlives the fixture. This runs before the fixture's members are
    // destroyed, so the scene still exists here.
    void TearDown() override { Input::Reset(); }

    // Frames are 0.1 s long, so "at 0.3" lands on the third frame (index 2).
    void Play(const char* text, int frames) {
        // The emptiness check guards front(), which is undefined on an empty vector. A failed
        // ASSERT leaves only Play, not the test that called it; a caller's own ASSERT on the
        // sample count is what stops it there.
        ASSERT_EQ(script.Parse(text), 0) << (script.errors().empty() ? "" : script.errors().front());
        script.Attach();
        scene.Step(frames, 0.1);
    }

    // Members are destroyed in reverse order, so the script goes before the scene it was attached
    // in.
    TestScene scene;
    InputScript script;
    Recorder* recorder = nullptr;
};

// The press lands on index 2 and the release on index 5, so the key counts as held on 2, 3 and 4.
// On the release frame it is up and no longer held, and the axis is already back at 0.
TEST_F(InputScriptTest, KeyDownAndUpLandOnTheirFrames) {
    Play("at 0.3 key down D\nat 0.6 key up D\n", 8);
    const auto& s = recorder->samples;
    ASSERT_EQ(s.size(), 8u);
    for (size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i].dDown, i == 2);
        EXPECT_EQ(s[i].dHeld, i >= 2 && i < 5);
        EXPECT_EQ(s[i].dUp, i == 5);
        EXPECT_EQ(s[i].horizontal, (i >= 2 && i < 5) ? 1.0f : 0.0f);
    }
}

// One script line spans two frames: 0.2 presses on index 1 and the release follows on index 2, so
// a component polling once per frame sees both edges.
TEST_F(InputScriptTest, ClickPressesInOneFrameAndReleasesInTheNext) {
    Play("at 0.2 click 640 360\n", 5);
    const auto& s = recorder->samples;
    ASSERT_EQ(s.size(), 5u);
    EXPECT_FALSE(s[0].pointerDown);
    EXPECT_TRUE(s[1].pointerDown);
    EXPECT_TRUE(s[1].pointerHeld);
    EXPECT_FALSE(s[1].pointerUp);
    EXPECT_FALSE(s[2].pointerDown);
    EXPECT_FALSE(s[2].pointerHeld);
    EXPECT_TRUE(s[2].pointerUp);
    EXPECT_FALSE(s[3].pointerUp);
    // Script positions are from the top-left; the pointer reads from the bottom-left.
    EXPECT_EQ(s[1].pointer.x, 640);
    EXPECT_EQ(s[1].pointer.y, 720 - 360);
}

// Two lines due at the same time both act on index 0. Typed text and wheel movement last a single
// frame: the text is empty again on index 1, and the wheel reads 0 on index 4 after -0.2 on index
// 3.
TEST_F(InputScriptTest, KeyPressTypeAndWheel) {
    Play("at 0.1 key press LeftArrow\nat 0.1 type HELLO WORLD\nat 0.3 wheel 1\nat 0.4 wheel -2\n", 5);
    const auto& s = recorder->samples;
    EXPECT_EQ(s[0].horizontal, -1.0f);
    EXPECT_EQ(s[1].horizontal, 0.0f);
    EXPECT_EQ(s[0].text, "HELLO WORLD");
    EXPECT_EQ(s[1].text, "");
    EXPECT_FLOAT_EQ(s[2].wheel, 0.1f);  // one notch zooms 3 -> 2.7 at a speed of -3
    EXPECT_FLOAT_EQ(s[3].wheel, -0.2f);
    EXPECT_FLOAT_EQ(s[4].wheel, 0.0f);
}

// Starting at 0.1 and lasting 0.4 s, the drag reaches x = 300 at 0.5, which is index 4. It is
// still held there and releases one frame later. Midway, only a position strictly between the ends
// is required, not an exact one.
TEST_F(InputScriptTest, DragMovesThePointerWhileHeld) {
    Play("at 0.1 drag 100 100 300 100 0.4\n", 8);
    const auto& s = recorder->samples;
    EXPECT_TRUE(s[0].pointerDown);
    EXPECT_EQ(s[0].pointer.x, 100);
    EXPECT_TRUE(s[2].pointerHeld);
    EXPECT_GT(s[2].pointer.x, 100);
    EXPECT_LT(s[2].pointer.x, 300);
    EXPECT_TRUE(s[4].pointerHeld);
    EXPECT_EQ(s[4].pointer.x, 300);
    EXPECT_TRUE(s[5].pointerUp);
    EXPECT_FALSE(s[6].pointerHeld);
}

// An ending touch is still counted in its last frame. Finger 1 ends on index 3 (count 2) and
// finger 2 on index 4 (count 1), so the count reaches 0 on index 5. The primary role is not handed
// on: on index 4 finger 2 is still listed, yet no pointer is held.
TEST_F(InputScriptTest, SeveralTouchesAtOnceAndTheFirstIsThePrimaryPointer) {
    Play(
        "at 0.1 touch down 1 50 650\nat 0.2 touch down 2 1200 650\nat 0.4 touch up 1 50 650\n"
        "at 0.5 touch up 2 1200 650\n",
        7);
    const auto& s = recorder->samples;
    EXPECT_EQ(s[0].touches, 1);
    EXPECT_TRUE(s[0].pointerDown);
    EXPECT_EQ(s[1].touches, 2);
    EXPECT_EQ(s[1].pointer.x, 50) << "the second finger does not take over the primary pointer";
    EXPECT_TRUE(s[2].pointerHeld);
    EXPECT_TRUE(s[3].pointerUp);
    EXPECT_EQ(s[3].touches, 2) << "an ended touch is reported in the frame it ends";
    EXPECT_EQ(s[4].touches, 1);
    EXPECT_FALSE(s[4].pointerHeld) << "the primary pointer ended with its finger";
    EXPECT_EQ(s[5].touches, 0);
}

// Lines run by time, not by their order in the text, so b.png comes before a.png. Two frames reach
// 0.2; the quit at 0.3 needs the extra step. Play's zero-error check also covers the blank line
// and both kinds of comment.
TEST_F(InputScriptTest, ScreenshotAndQuitLinesCallBack) {
    std::vector<std::string> shots;
    bool quit = false;
    script.onScreenshot = [&](const std::string& path) { shots.push_back(path); };
    script.onQuit = [&] { quit = true; };
    Play(
        "# a comment\n\nat 0.2 screenshot shots/a.png\nat 0.1 screenshot shots/b.png  # trailing\nat 0.3 "
        "quit\n",
        2);
    EXPECT_EQ(shots, (std::vector<std::string>{"shots/b.png", "shots/a.png"}));
    EXPECT_FALSE(quit);
    scene.Step(1, 0.1);
    EXPECT_TRUE(quit);
    EXPECT_TRUE(script.finished());
}

TEST_F(InputScriptTest, ClickNameClicksWhereTheLabelIsFoundAtThatMomentAndSkipsWhatIsNotShown) {
    std::vector<std::string> asked, trees;
    // Answers in script coordinates, from the top-left, so y = 200 reads back as 520 on the
    // pointer. An empty result drops that click and the later lines still run. The label arrives
    // without its quotes.
    script.locate = [&](const std::string& label) -> std::optional<engine::Vector2> {
        asked.push_back(label);
        if (label == "Log In") return engine::Vector2{100, 200};
        return std::nullopt;
    };
    script.onUiTree = [&](const std::string& path) { trees.push_back(path); };
    Play("at 0.1 click-name Gone\nat 0.2 click-name \"Log In\"\nat 0.3 ui-tree shots/ui.json\n", 5);
    EXPECT_EQ(asked, (std::vector<std::string>{"Gone", "Log In"}));
    EXPECT_EQ(trees, (std::vector<std::string>{"shots/ui.json"}));
    const auto& s = recorder->samples;
    ASSERT_EQ(s.size(), 5u);
    EXPECT_FALSE(s[0].pointerDown) << "a label that is not shown clicks nothing";
    EXPECT_TRUE(s[1].pointerDown);
    EXPECT_EQ(s[1].pointer.x, 100);
    EXPECT_EQ(s[1].pointer.y, 720 - 200);
    EXPECT_TRUE(s[2].pointerUp);
}

TEST(InputScriptParse, BadLinesAreReportedWithTheirNumberAndSkipped) {
    InputScript script;
    int bad = script.Parse(
        "at 1 key down D\nat x key down D\nat 1 key down NOPE\nat 1 click 5\nhello\nat -1 quit\n"
        "at 2 wheel 1\nat 3 click-name \"\"\n");
    EXPECT_EQ(bad, 6);
    ASSERT_EQ(script.errors().size(), 6u);
    EXPECT_NE(script.errors()[0].find("line 2"), std::string::npos);
    EXPECT_EQ(script.lines().size(), 2u);
}

TEST(InputState, KeyRepeatIsNotANewPressAndResetForgetsHeldKeys) {
    Input::Reset();
    engine::InputEvent down;
    down.type = engine::InputEvent::Type::KeyDown;
    down.key = KeyCode::Space;
    Input::QueueEvent(down);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    // With no event queued for this frame the press edge is gone, though the key is still held: no
    // KeyUp was sent.
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDownOrRepeat(KeyCode::Space));
    down.repeat = true;
    Input::QueueEvent(down);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDownOrRepeat(KeyCode::Space)) << "held keys repeat for text editing";
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    Input::Reset();
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

// Case does not matter for the names tried here, and some keys answer to a short form: "7" is
// Alpha7, "enter" is Return and "left" is LeftArrow.
TEST(InputState, KeyNamesParse) {
    struct Case {
        const char* name;
        KeyCode key;
    } cases[] = {{"a", KeyCode::A},
                 {"Z", KeyCode::Z},
                 {"7", KeyCode::Alpha7},
                 {"Space", KeyCode::Space},
                 {"enter", KeyCode::Return},
                 {"Escape", KeyCode::Escape},
                 {"left", KeyCode::LeftArrow},
                 {"F3", KeyCode::F3}};
    for (const auto& c : cases) {
        auto parsed = engine::ParseKeyCode(c.name);
        ASSERT_TRUE(parsed.has_value()) << c.name;
        EXPECT_EQ(*parsed, c.key) << c.name;
    }
    EXPECT_FALSE(engine::ParseKeyCode("NotAKey").has_value());
    EXPECT_FALSE(Input::touchKeyboardSupported());
}

}  // namespace
}  // namespace tessera::test
