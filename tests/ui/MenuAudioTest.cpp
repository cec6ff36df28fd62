/*
 * Checks which sounds the built scene starts, and how the music volume passes between the stored
 * preference, the music source and the settings slider. BuildAndListen builds the scene, attaches
 * a recorder to the audio manager and only then steps, so the music that starts first is recorded
 * too. Preferences have to be in place before the build, because the starting volume is taken from
 * them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "UiSceneFixture.h"
#include "audio/AudioManager.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"

namespace tessera::test {
namespace {

// The whole menu scene with the generated sounds, listening to every clip
// the audio manager starts.
class MenuAudioTest : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        // The root is global: it is set before a test builds its scene and reset afterwards, so
        // that other tests do not find these sounds.
        engine::Resources::SetRoot(TESSERA_TEST_ASSETS_DIR);
    }
    void TearDown() override {
        engine::Resources::SetRoot("");
        MenuSceneTest::TearDown();
    }
    void BuildAndListen() {
        SceneOptions options;
        options.connect = false;
        ui = BuildGameScene(options);
        ASSERT_NE(AudioManager::instance, nullptr);
        played =
            AudioManager::instance->played.Connect([this](const std::string& n) { sounds.push_back(n); });
        scene.Step();
    }
    engine::Slider* OpenSettings() {
        LogIn();
        scene.Step(30);
        // Tab 3 holds the settings. The frames before and after the press give the menu time to
        // change pages.
        SceneDriver::Press(ui->menuButtons[3].Get());
        scene.Step(30);
        engine::Slider* slider = ui->musicVolumeSlider.Get();
        EXPECT_TRUE(slider && slider->gameObject()->activeInHierarchy());
        return slider;
    }

    std::vector<std::string> sounds;
    engine::Connection played;
};

TEST_F(MenuAudioTest, FirstRunPlaysTheMusicAtAHalfAndTheSliderStoresWhereItIsMoved) {
    BuildAndListen();
    AudioManager* audio = AudioManager::instance;
    EXPECT_EQ(sounds, (std::vector<std::string>{"Music"}));
    EXPECT_TRUE(audio->musicSource->isPlaying());
    EXPECT_FLOAT_EQ(audio->musicSource->volume(), 0.5f);
    engine::Slider* slider = OpenSettings();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_FALSE(engine::Prefs::HasKey(AudioManager::VolumePrefKey)) << "showing the value stores nothing";

    slider->SetValue(0.2f);
    EXPECT_FLOAT_EQ(audio->musicSource->volume(), 0.2f);
    // Dropping the loaded preferences makes the next read come from storage. The default of -1
    // would show that nothing was stored.
    engine::Prefs::Unload();
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(AudioManager::VolumePrefKey, -1.0f), 0.2f);
}

TEST_F(MenuAudioTest, AStoredVolumeIsWhereTheNextRunStarts) {
    // The stream does not create missing directories, so this comes first. Unload then makes the
    // build read the file just written.
    std::filesystem::create_directories(prefsDir);
    std::ofstream(prefsDir / "prefs.json") << R"({"MusicVolume": 0.2})";
    engine::Prefs::Unload();
    BuildAndListen();
    EXPECT_FLOAT_EQ(AudioManager::instance->musicSource->volume(), 0.2f);
    engine::Slider* slider = OpenSettings();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->value(), 0.2f);
}

TEST_F(MenuAudioTest, SceneButtonsClickButTheMovementAndPunchButtonsAndLaterButtonsDoNot) {
    BuildAndListen();
    // Drops the start-up music, so that only sounds caused by the buttons remain.
    sounds.clear();
    for (const engine::Ref<engine::GameObject>& b : ui->movementButtons) {
        auto* button = b->GetComponent<engine::Button>();
        button->onPress.Invoke();
        button->onClick.Invoke();
        button->onRelease.Invoke();
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(sounds.empty()) << sounds.front();

    for (const engine::Ref<engine::GameObject>& tab : ui->menuButtons)
        tab->GetComponent<engine::Button>()->onClick.Invoke();
    ui->rlButton->GetComponent<engine::Button>()->onClick.Invoke();
    // One click for each tab and one for rlButton: four tabs would give five.
    EXPECT_EQ(sounds, std::vector<std::string>(ui->menuButtons.size() + 1, "clk"));

    // A dialog's buttons are made after the scene woke: silent.
    sounds.clear();
    ui->CreateDialog("T", "x", {"Ok"}, {0}, {{}});
    scene.Step(30);
    ASSERT_EQ(OpenDialogs().size(), 1u);
    DialogButtons(OpenDialogs()[0])[0]->onClick.Invoke();
    EXPECT_TRUE(sounds.empty());
}

}  // namespace
}  // namespace tessera::test
