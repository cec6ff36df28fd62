/*
 * Checks how AudioManager plays named clips, loops its music, keeps its volume and reports a
 * silent output. Make wakes a manager and records the names its played signal sends; stepping the
 * scene then moves time on, so that finished sounds go away. Audio and Prefs are process-wide, so
 * SetUp and TearDown reset them around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Audio.h"
#include "engine/platform/TempDir.h"
#include "support/TestScene.h"

namespace tessera::test {
namespace {

// A manager over clips of known lengths, with settings in a fresh folder.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Audio::Open(true);
        engine::Prefs::SetDirectory(dir.path() / "config");
        // Drops settings an earlier test left in memory, so reads come from the new folder.
        engine::Prefs::Unload();
        dir.Write("short.wav", WavBytes(8000, 0.2));
        dir.Write("long.wav", WavBytes(8000, 0.5));
        shortClip = engine::AudioClip::LoadWav(dir / "short.wav");
        longClip = engine::AudioClip::LoadWav(dir / "long.wav");
        ASSERT_TRUE(shortClip && longClip);
    }
    void TearDown() override {
        engine::Prefs::Unload();
        engine::Audio::Close();
    }

    // Built inactive and woken with its clips, as the scene builder does.
    AudioManager* Make(std::vector<Audio> audios) {
        engine::GameObject* go = engine::GameObject::Create("AudioManager");
        // Keeps the component asleep until audios is filled in.
        go->SetActive(false);
        auto* manager = go->AddComponent<AudioManager>();
        manager->audios = std::move(audios);
        go->SetActive(true);
        // Connected before the first scene step, which is early enough to record the music's
        // start.
        played = manager->played.Connect([this](const std::string& name) { sounds.push_back(name); });
        return manager;
    }
    // Counts the music source too, so the result is one more than the sounds playing.
    static int Sources(const AudioManager* m) {
        return static_cast<int>(m->gameObject()->GetComponents<engine::AudioSource>().size());
    }

    TempDir dir;
    TestScene scene;
    std::shared_ptr<engine::AudioClip> shortClip, longClip;
    std::vector<std::string> sounds;
    engine::Connection played;
};

TEST_F(AudioManagerTest, EachSoundPlaysOnItsOwnSourceThatGoesAfterTheClipsLength) {
    AudioManager* m = Make({{"Punch", shortClip}, {"Break", longClip}});
    scene.Step();
    ASSERT_EQ(Sources(m), 1);  // the music source
    m->PlayAudio("Punch");
    m->PlayAudio("Punch");
    m->PlayAudio("Break");
    EXPECT_EQ(sounds, (std::vector<std::string>{"Punch", "Punch", "Break"}));
    EXPECT_EQ(Sources(m), 4);
    EXPECT_EQ(m->oneShotCount(), 3);
    EXPECT_EQ(engine::Audio::playingCount(), 3);
    // 0.3 s is past the short clip's 0.2 but not the long one's 0.5, so three one-shots become
    // one.
    scene.RunFor(0.3);
    EXPECT_EQ(m->oneShotCount(), 1) << "the two short ones are gone, the long one plays on";
    EXPECT_EQ(Sources(m), 2);
    // Now 0.6 s in, past the long clip as well; only the music source stays.
    scene.RunFor(0.3);
    EXPECT_EQ(m->oneShotCount(), 0);
    EXPECT_EQ(Sources(m), 1);
    EXPECT_EQ(engine::Audio::playingCount(), 0);
}

TEST_F(AudioManagerTest, AnUnknownNamePlaysNothingAndTheFirstOfTwoNamesakesWins) {
    AudioManager* m = Make({{"Punch", longClip}, {"Punch", shortClip}, {"Empty", nullptr}});
    scene.Step();
    // "punch" shows that case matters, and "Empty" is a listed name with a null clip.
    for (const char* name : {"Nope", "", "punch", "Empty"})
        m->PlayAudio(name);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(Sources(m), 1);
    m->PlayAudio("Punch");
    auto sources = m->gameObject()->GetComponents<engine::AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    // Index 0 is the music source; the one-shot after it holds the clip listed first.
    EXPECT_EQ(sources[1]->clip, longClip);
}

TEST_F(AudioManagerTest, TheMusicLoopsFromTheStartAtTheStoredVolumeOrAHalf) {
    AudioManager* first = Make({{"Music", shortClip}});
    EXPECT_FLOAT_EQ(first->musicSource->volume(), 0.5f) << "no stored volume";
    scene.Step();
    EXPECT_TRUE(first->musicSource->loop);
    EXPECT_EQ(first->musicSource->clip, shortClip);
    EXPECT_EQ(sounds, (std::vector<std::string>{"Music"}));
    // Five times the clip's 0.2 s.
    scene.RunFor(1.0);
    EXPECT_TRUE(first->musicSource->isPlaying()) << "a loop outlives its clip";

    first->SetMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(first->musicSource->volume(), 0.2f);
    // Stored at once: the file already holds it.
    engine::Prefs::Unload();
    // The fallback of -1 cannot be mistaken for a stored volume.
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(AudioManager::VolumePrefKey, -1), 0.2f);
    // The old manager must be gone before the next wakes, since a second one beside a live
    // instance gets no music source.
    engine::Destroy(first->gameObject());
    scene.Step();

    AudioManager* next = Make({{"Music", shortClip}});
    EXPECT_FLOAT_EQ(next->musicSource->volume(), 0.2f);
    engine::Prefs::SetFloat(AudioManager::VolumePrefKey, 0.0f);
    engine::Destroy(next->gameObject());
    scene.Step();
    EXPECT_FLOAT_EQ(Make({})->musicSource->volume(), 0.0f) << "a stored zero is not a missing key";
}

TEST_F(AudioManagerTest, WithoutAMusicClipNothingStartsAndASecondManagerLeavesTheInstance) {
    AudioManager* m = Make({{"Punch", shortClip}});
    scene.Step();
    EXPECT_FALSE(m->musicSource->isPlaying());
    EXPECT_TRUE(sounds.empty());
    // Created active, unlike in Make, while the first manager is still alive.
    auto* second = engine::GameObject::Create("Second")->AddComponent<AudioManager>();
    EXPECT_EQ(AudioManager::instance, m);
    EXPECT_FALSE(second->musicSource);
}

TEST_F(AudioManagerTest, TheSilentOutputIsReportedOnceWithItsReason) {
    scene.log.Clear();
    Make({});
    // Several steps, so a report repeated each frame would push the count above one.
    scene.Step(5);
    EXPECT_EQ(scene.log.Count("The game runs silent: sound is off for this run"), 1u);
}

}  // namespace
}  // namespace tessera::test
