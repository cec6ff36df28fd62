/*
 * Runs engine::App from Open to Close without a window and checks what comes out of it. The run
 * tests open an App on a fresh Engine, and those that need a picture or a component build their
 * objects between Open and Run. Results are read from a Watcher's counters, from screenshot files
 * in a temporary directory or from captured log lines. The parsing of window sizes is tested on
 * its own, with no App object.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace tessera::test {
namespace {

using engine::App;

// Accepted texts are two positive numbers joined by x or X. The refusals cover a trailing space, a
// zero, a negative, a missing half, letters and a width that is too large.
TEST(App, ParsesWindowSizes) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {{"1280x720", true, 1280, 720}, {"800X600", true, 800, 600}, {"1920x1080 ", false, 0, 0},
                 {"0x720", false, 0, 0},        {"-5x5", false, 0, 0},       {"1280", false, 0, 0},
                 {"axb", false, 0, 0},          {"99999x10", false, 0, 0}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(App::ParseWindowSize(c.text, w, h), c.ok) << c.text;
        // After a refusal nothing is asked of w and h, so the parser is free to leave anything in
        // them.
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

// Counts frames and remembers when the left button went down.
class Watcher : public engine::Component {
public:
    void Update() override {
        ++frames;
        // The counter goes up first, so frames are numbered from 1, and -1 stays as the sign that
        // no click was seen.
        if (engine::Input::GetMouseButtonDown(0)) clickFrame = frames;
    }
    int frames = 0;
    int clickFrame = -1;
};

// GoogleTest makes a new fixture for each test, so files written to dir by one test are not seen
// by the next.
class AppRun : public ::testing::Test {
protected:
    // A red one-unit square at the origin under a camera of size 1 over a 64 x 32 output.
    static void BuildScene() {
        auto* cam = engine::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        auto* camera = cam->AddComponent<engine::Camera>();
        // The size is half the visible height: 32 rows show 2 units, which gives 16 pixels to the
        // unit.
        camera->orthographicSize = 1;
        camera->backgroundColor = engine::Color(0, 0, 1, 1);
        auto texture = engine::Texture::Create(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                texture->SetPixel(x, y, engine::Color::red());
        engine::GameObject::Create("square")->AddComponent<engine::SpriteRenderer>(
            engine::Sprite::Create(texture, {0.5f, 0.5f}, 16));
    }
    TempDir dir;
};

TEST_F(AppRun, HeadlessRunDrawsTheSceneAndWritesTheScreenshotAtTheEnd) {
    engine::AppOptions options;
    options.headless = true;
    options.width = 64;
    options.height = 32;
    options.frames = 5;
    options.fastForward = true;
    // The test does not create the shots folder itself, so the path also checks that a screenshot
    // can go into a new folder.
    options.screenshotPath = dir / "shots/end.png";
    engine::Engine engine;
    App app(options);
    ASSERT_TRUE(app.Open(engine));
    BuildScene();
    auto* watcher = engine::GameObject::Create("watcher")->AddComponent<Watcher>();
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(watcher->frames, 5);
    EXPECT_EQ(app.framesRun(), 5);
    // No step length is set in the options, so this pins the default of a sixtieth of a second:
    // five frames make about 0.0833 s.
    EXPECT_NEAR(engine::Time::unscaledTime, 5.0 / 60.0, 1e-9) << "headless frames advance a fixed step";
    app.Close();

    auto shot = engine::Texture::LoadFile(options.screenshotPath);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->width(), 64);
    ASSERT_EQ(shot->height(), 32);
    // One unit is 16 pixels: the square covers x 24..39 and the full height's middle half.
    EXPECT_EQ(shot->GetPixel(32, 16), engine::Color(1, 0, 0, 1));
    // Two points outside the square, one to its left and one in the rows beyond its 8..23, must
    // show the camera's blue background.
    EXPECT_EQ(shot->GetPixel(2, 16), engine::Color(0, 0, 1, 1));
    EXPECT_EQ(shot->GetPixel(32, 2), engine::Color(0, 0, 1, 1));
}

TEST_F(AppRun, InputScriptDrivesTheRunTakesScreenshotsAndQuits) {
    // With steps of 0.05 s the script times fall on frames 1, 2 and 4, which is where the expected
    // click frame and frame count come from.
    dir.Write("script.txt",
              "at 0.05 click 10 10\nat 0.1 screenshot " + (dir / "mid.png") + "\nat 0.2 quit\n");
    engine::AppOptions options;
    options.headless = true;
    options.width = 64;
    options.height = 32;
    // This is only a ceiling: if the script's quit were ignored, the Watcher would count far more
    // than 4 frames.
    options.frames = 1000;
    options.inputScriptPath = dir / "script.txt";
    options.headlessFrameSeconds = 0.05;
    engine::Engine engine;
    App app(options);
    ASSERT_TRUE(app.Open(engine));
    BuildScene();
    auto* watcher = engine::GameObject::Create("watcher")->AddComponent<Watcher>();
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(watcher->clickFrame, 1);
    EXPECT_EQ(watcher->frames, 4) << "quit at 0.2 s ends the run after that frame";
    EXPECT_TRUE(std::filesystem::exists(dir / "mid.png"));
    app.Close();
}

TEST_F(AppRun, ClosingTwiceSumsUpMissingResourcesOnce) {
    // The capture is declared outside the block so that it is still listening when the App's
    // destructor runs.
    engine::LogCapture log;
    {
        engine::AppOptions options;
        options.nullOutput = true;
        options.frames = 1;
        engine::Engine engine;
        App app(options);
        ASSERT_TRUE(app.Open(engine));
        // This failed lookup gives the closing summary something to report; the count of 1 then
        // shows that the second close does not repeat it.
        EXPECT_EQ(engine::Resources::LoadSprite("Nowhere/Missing"), nullptr);
        app.Run();
        app.Close();
    }  // the destructor closes again
    EXPECT_EQ(log.Count("lookups found nothing"), 1u);
}

// A script that cannot be found must stop the start rather than be skipped. The App is also
// destroyed here without ever having opened.
TEST_F(AppRun, MissingInputScriptFailsToOpen) {
    engine::AppOptions options;
    options.nullOutput = true;
    options.inputScriptPath = dir / "absent.txt";
    engine::Engine engine;
    App app(options);
    EXPECT_FALSE(app.Open(engine));
}

}  // namespace
}  // namespace tessera::test
