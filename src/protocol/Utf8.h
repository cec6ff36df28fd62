#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tessera::Utf8 {

// Decodes bytes as UTF-8 and returns them re-encoded as valid UTF-8: every
// ill-formed sequence (maximal subpart, as the Unicode standard recommends)
// becomes U+FFFD. Valid input comes back unchanged.
std::string Decode(std::span<const uint8_t> bytes);
bool IsValid(std::span<const uint8_t> bytes);

}  // namespace tessera::Utf8
