#pragma once

#include <string>
#include <vector>

#include "ResourcePack.h"

namespace tessera::assetgen {

// The clip names the client plays, the music track included.
const std::vector<std::string>& SoundNames();
inline const char* kMusicName = "Sounds/Music";

std::vector<float> SynthClick();
std::vector<float> SynthPunch();
std::vector<float> SynthBreak();
std::vector<float> SynthDropTake();
// A seamless loop: its last sample leads straight back into its first.
std::vector<float> SynthMusic();

// Writes audio/<name>.wav for every sound and registers each under "Sounds/<name>".
void WriteSounds(ResourcePack& pack, const std::string& root);

}  // namespace tessera::assetgen
