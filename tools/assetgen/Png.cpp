/*
 * Turns an Image into PNG bytes in memory and writes bytes or text to disk. EncodePng flattens the
 * pixels into rows, compresses them with zlib and wraps the result in chunks; WritePng hands those
 * bytes to WriteFile. Failures surface as exceptions, so no caller has to check a result.
 */
#include "Png.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tessera::assetgen {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The length counts the data alone, while the checksum covers the type and the data. That is why
// start is taken after the length has been written. type must point to at least four characters.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(const Image& image) {
    const int w = image.Width(), h = image.Height();
    // Filter type 0 on every row keeps the encoder trivial; zlib does the real work.
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(h) * (w * 4 + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const Rgba p = image.Get(x, y);
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }
    // compressBound gives the worst-case size. compress2 then replaces packedSize with the real
    // one, and without the resize below IDAT would carry unused bytes at its end.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("PNG compression failed");
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(w));
    PutU32(header, static_cast<uint32_t>(h));
    // Eight bits per channel, RGBA, then the standard compression and filter methods and no
    // interlacing; with the two sizes this makes the 13 bytes IHDR must have.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path p(path);
    // A bare file name has no parent, so there is no folder to create.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + path);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void WritePng(const std::string& path, const Image& image) {
    WriteFile(path, EncodePng(image));
}

}  // namespace tessera::assetgen
