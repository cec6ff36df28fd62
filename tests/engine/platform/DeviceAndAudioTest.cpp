/*
 * Checks how a locale becomes a culture name, what the device id looks like, and how audio sources
 * start, end and stop. The AudioTest fixture opens a silent output and loads a half-second clip,
 * and its tests step a TestScene to let playing time pass. The mixer test opens a real output on
 * SDL's dummy driver instead. The output is shared by the whole process, so that test closes the
 * current one first and reopens the silent one at its end.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

#include "TempDir.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Audio.h"
#include "engine/platform/AudioSource.h"
#include "engine/platform/DeviceInfo.h"
#include "support/TestScene.h"

namespace tessera::test {
namespace {

using engine::DeviceInfo;

// Whatever follows a dot or an @ is dropped and the underscore becomes a hyphen. A numeric region
// is left out, so es_419 gives es, while a language with a digit in it, an empty text, C and POSIX
// fall back to en-US.
TEST(DeviceInfo, CultureComesFromLanguageAndRegion) {
    struct Case {
        const char* locale;
        const char* culture;
    } cases[] = {{"en_US.UTF-8", "en-US"},
                 {"de_AT.UTF-8@euro", "de-AT"},
                 {"pt_BR", "pt-BR"},
                 {"fr", "fr"},
                 {"C", "en-US"},
                 {"POSIX", "en-US"},
                 {"", "en-US"},
                 {"C.UTF-8", "en-US"},
                 {"es_419.UTF-8", "es"},
                 {"x1_ZZ", "en-US"}};
    for (const auto& c : cases)
        EXPECT_EQ(DeviceInfo::CultureFromLocale(c.locale), c.culture) << c.locale;
}

TEST(DeviceInfo, DeviceIdIsAStableKeyedHashNeverTheRawId) {
    const std::string machine = "0123456789abcdef0123456789abcdef";
    std::string id = DeviceInfo::HashMachineId(machine);
    ASSERT_EQ(id.size(), 40u);
    // The cast matters because isxdigit is undefined for negative values, which a plain char can
    // hold.
    for (char c : id)
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)));
    EXPECT_EQ(id, DeviceInfo::HashMachineId(machine));
    // The two inputs differ only in their last character, which is enough to require another id.
    EXPECT_NE(id, DeviceInfo::HashMachineId("0123456789abcdef0123456789abcdee"));
    // Finding even the first eight characters of the input in the id would mean that part of it
    // was passed through.
    EXPECT_EQ(id.find(machine.substr(0, 8)), std::string::npos);
    EXPECT_EQ(DeviceInfo::deviceUniqueIdentifier().size(), 40u);
    EXPECT_EQ(DeviceInfo::deviceUniqueIdentifier(), DeviceInfo::deviceUniqueIdentifier());
    EXPECT_TRUE(DeviceInfo::isDesktop());
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Audio::Open(true);
        dir.Write("short.wav", WavBytes(8000, 0.5));
        clip = engine::AudioClip::LoadWav(dir / "short.wav");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use clip
        // without checking it.
        ASSERT_NE(clip, nullptr);
    }
    TempDir dir;
    TestScene scene;
    std::shared_ptr<engine::AudioClip> clip;
};

TEST_F(AudioTest, ASourcePlaysForItsClipsLengthAndALoopUntilStopped) {
    EXPECT_TRUE(engine::Audio::silent());
    auto* go = engine::GameObject::Create("audio");
    auto* once = go->AddComponent<engine::AudioSource>();
    once->clip = clip;
    auto* looping = go->AddComponent<engine::AudioSource>();
    looping->clip = clip;
    looping->loop = true;
    once->Play();
    looping->Play();
    // One step of 0.1 s is well inside the 0.5 s clip. The six that follow bring the total to 0.7
    // s, past its end, so only the looping source is still playing.
    scene.Step(1, 0.1);
    EXPECT_TRUE(once->isPlaying());
    scene.Step(6, 0.1);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(looping->isPlaying());
    looping->Stop();
    EXPECT_FALSE(looping->isPlaying());
}

TEST_F(AudioTest, ManySourcesAddedAtRunTimePlayAtOnce) {
    auto* go = engine::GameObject::Create("audio");
    for (int i = 0; i < 40; ++i) {
        auto* source = go->AddComponent<engine::AudioSource>();
        source->clip = clip;
        source->Play();
    }
    EXPECT_EQ(engine::Audio::playingCount(), 40);
    engine::Destroy(go);
    // The step gives the removal time to be carried out before the count is read. Destroying the
    // one object must end all 40 voices.
    scene.Step(1);
    EXPECT_EQ(engine::Audio::playingCount(), 0);
}

TEST_F(AudioTest, SourcesOutlivingTheOutputShutDownQuietly) {
    auto* source = engine::GameObject::Create("audio")->AddComponent<engine::AudioSource>();
    source->clip = clip;
    source->loop = true;
    source->Play();
    // The source is not stopped first: it has to come through the change of output and still obey
    // Stop on an output opened after it began.
    engine::Audio::Close();
    engine::Audio::Open(true);
    EXPECT_TRUE(source->isPlaying()) << "a silent voice keeps its loop";
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

// The mixer itself, on SDL's dummy output driver (no sound card needed).
TEST(AudioMixer, ManyChunksPlayOnTheirOwnChannelsAndStop) {
    TestScene scene;
    TempDir dir;
    dir.Write("long.wav", WavBytes(22050, 5.0));
    engine::Audio::Close();
    // SDL reads this variable when its audio starts, so it has to be set before Open.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!engine::Audio::Open(false)) GTEST_SKIP() << "no dummy audio driver";
    auto clip = engine::AudioClip::LoadWav(dir / "long.wav");
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->chunk(), nullptr);
    EXPECT_NEAR(clip->length(), 5.0f, 0.01f);
    auto* go = engine::GameObject::Create("audio");
    std::vector<engine::AudioSource*> sources;
    for (int i = 0; i < 40; ++i) {
        auto* source = go->AddComponent<engine::AudioSource>();
        source->clip = clip;
        source->loop = true;  // looping, so no voice can end on its own while the test looks
        source->Play();
        sources.push_back(source);
    }
    EXPECT_EQ(engine::Audio::playingCount(), 40);
    // Stopping one source must free its own voice and no other, hence 39; playing it again shows
    // that a stopped source can be restarted.
    sources[3]->Stop();
    EXPECT_FALSE(sources[3]->isPlaying());
    EXPECT_EQ(engine::Audio::playingCount(), 39);
    sources[3]->Play();
    EXPECT_TRUE(sources[3]->isPlaying());
    // The sources are still looping here, so the zero below shows that closing the output ends
    // voices nobody stopped.
    engine::Audio::Close();
    EXPECT_EQ(engine::Audio::playingCount(), 0);
    unsetenv("SDL_AUDIODRIVER");
    // Later tests in the same process find a silent output again, as they would have without this
    // one.
    engine::Audio::Open(true);
}

TEST_F(AudioTest, MissingOrBrokenFilesGiveNoClip) {
    // The text has RIFF and WAVE where a real header has them but no valid chunks after that, so a
    // check of those two marks alone would let it through.
    dir.Write("broken.wav", "RIFF....WAVEjunk");
    EXPECT_EQ(engine::AudioClip::LoadWav(dir / "broken.wav"), nullptr);
    EXPECT_EQ(engine::AudioClip::LoadWav(dir / "absent.wav"), nullptr);
}

}  // namespace
}  // namespace tessera::test
