#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "players/PlayerServices.h"
#include "support/RecordingSounds.h"
#include "support/TestScene.h"

namespace tessera::test {
namespace {

// Without a subsystem's own services the players' sounds reach the audio
// manager, and without a manager they are skipped.
TEST(PlayerSounds, TheDefaultServicesPlayThroughTheAudioManager) {
    TestScene scene;
    PlayerServices::Install(nullptr);
    PlayerServices::Current().PlayAudio("Punch");
    std::vector<std::string> sounds;
    RecordingSounds audio(sounds);
    for (const char* name : {"Punch", "DropTake", "Unknown"})
        PlayerServices::Current().PlayAudio(name);
    EXPECT_EQ(sounds, (std::vector<std::string>{"Punch", "DropTake"}));
}

}  // namespace
}  // namespace tessera::test
