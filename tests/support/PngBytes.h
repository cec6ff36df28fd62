#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"

namespace tessera::test {

// The bytes of a PNG file holding `rgba` (width × height pixels), as a test
// HTTP server hands them out. It goes through a file of this process's own:
// tests run side by side, and one writing the picture must not truncate it
// under another that is reading it.
inline std::string PngBytes(int width, int height, const std::vector<uint8_t>& rgba) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("tessera_test_picture_" + std::to_string(::getpid()) + ".png");
    if (!engine::WritePng(path.string(), width, height, rgba)) return {};
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace tessera::test
