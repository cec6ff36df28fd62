#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"

namespace tessera::assetgen {

// Encodes an RGBA PNG (colour type 6, no interlace). The output depends only on the pixels.
std::vector<uint8_t> EncodePng(const Image& image);
// Writes bytes to path, creating parent folders; throws std::runtime_error on failure.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteFile(const std::string& path, const std::string& text);
void WritePng(const std::string& path, const Image& image);

}  // namespace tessera::assetgen
