#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessera::Base64 {

// Standard alphabet, "=" padding, no line breaks.
std::string Encode(std::span<const uint8_t> bytes);
// Strict: the length must be a multiple of four, padding only at the end, no
// characters outside the alphabet. Throws CompressError otherwise.
std::vector<uint8_t> Decode(std::string_view text);

}  // namespace tessera::Base64
