#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// Compressed texts are Base64 of: int32 little-endian L (UTF-8 byte count of
// the text), then a GZip stream of those bytes. Compressed bytes are bare
// DEFLATE. Every function is stateless and thread-safe; failures throw
// CompressError.
class Compress {
public:
    // DEFLATE never expands more than about 1032:1, so a length prefix beyond
    // this many bytes per compressed byte cannot be honest.
    static constexpr uint64_t kMaxInflateRatio = 1032;
    // A stream may yield fewer bytes than its prefix claims; the tail is then
    // NULs, but only up to this many, so the prefix never decides the memory
    // spent on its own.
    static constexpr size_t kMaxShortfall = 64 * 1024;

    static std::string CompressString(std::string_view text);
    static std::string DecompressString(std::string_view compressedText);
    static std::vector<uint8_t> CompressBytes(std::span<const uint8_t> data);
    static std::vector<uint8_t> DecompressBytes(std::span<const uint8_t> data);
};

}  // namespace tessera
