/*
 * Turns float samples into 16-bit integers and wraps such samples in a 44-byte RIFF header,
 * building the whole file in memory.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>

namespace tessera::assetgen {

namespace {

// Shifting out the low byte first gives the little-endian order RIFF needs on any host: 22050
// (0x5622) becomes 22 56 00 00.
void U32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void U16(std::vector<uint8_t>& o, uint16_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
void Tag(std::vector<uint8_t>& o, const char* t) {
    o.insert(o.end(), t, t + 4);
}

}  // namespace

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> o;
    o.reserve(44 + dataBytes);
    Tag(o, "RIFF");
    // Counts only what follows this field, so the 44-byte header loses its first 8 bytes.
    U32(o, 36 + dataBytes);
    Tag(o, "WAVE");
    Tag(o, "fmt ");
    U32(o, 16);
    U16(o, 1);  // PCM
    U16(o, 1);  // mono
    U32(o, static_cast<uint32_t>(rate));
    U32(o, static_cast<uint32_t>(rate) * 2);
    U16(o, 2);
    U16(o, 16);
    Tag(o, "data");
    U32(o, dataBytes);
    for (int16_t s : samples)
        U16(o, static_cast<uint16_t>(s));
    return o;
}

std::vector<int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [](float v) {
        // Clamping before scaling keeps the product within int16_t; -1 gives -32767, not -32768.
        return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    });
    return out;
}

}  // namespace tessera::assetgen
