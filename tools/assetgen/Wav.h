#pragma once

#include <cstdint>
#include <vector>

namespace tessera::assetgen {

constexpr int kSampleRate = 22050;

// A mono 16-bit PCM WAV file.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate = kSampleRate);
// Converts floats in [-1, 1] (clamped) to 16-bit samples.
std::vector<int16_t> ToPcm16(const std::vector<float>& samples);

}  // namespace tessera::assetgen
