#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"

namespace tessera::assetgen::testing {

// Decodes the PNGs assetgen writes (8-bit RGBA, unfiltered rows), checking signature, chunk CRCs and
// sizes. Anything else fails with a message in error.
bool DecodePng(const std::vector<uint8_t>& bytes, Image& out, std::string& error);
std::vector<uint8_t> ReadBytes(const std::string& path);

}  // namespace tessera::assetgen::testing
