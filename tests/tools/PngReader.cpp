/*
 * Reads files into memory and decodes the narrow kind of PNG the tests need. DecodePng first walks
 * the chunks, checking each CRC and gathering the compressed data, then inflates it in one go and
 * copies the rows into an image. It returns false with a reason at the first problem, so callers
 * should use the image only after a true result.
 */
#include "PngReader.h"

#include <zlib.h>

#include <fstream>
#include <iterator>

namespace tessera::assetgen::testing {

namespace {

// PNG integers are big-endian. There is no bounds check, so the caller must make sure that four
// bytes remain.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

}  // namespace

// A file that cannot be opened gives an empty vector, which DecodePng then reports as a bad
// signature.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

bool DecodePng(const std::vector<uint8_t>& b, Image& out, std::string& error) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 8 || !std::equal(sig, sig + 8, b.begin())) return error = "bad signature", false;
    size_t at = 8;
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> idat;
    bool ended = false;
    // 12 bytes is the smallest chunk: length, type and CRC around no data.
    while (at + 12 <= b.size()) {
        const uint32_t len = U32(b, at);
        if (at + 12 + len > b.size()) return error = "truncated chunk", false;
        const std::string type(b.begin() + at + 4, b.begin() + at + 8);
        // The CRC covers the type and the data but not the length field, hence len + 4 starting at
        // the type.
        const uLong crc = crc32(0L, b.data() + at + 4, len + 4);
        if (crc != U32(b, at + 8 + len)) return error = "bad CRC in " + type, false;
        const uint8_t* data = b.data() + at + 8;
        if (type == "IHDR") {
            w = U32(b, at + 8), h = U32(b, at + 12);
            if (data[8] != 8 || data[9] != 6 || data[12] != 0) return error = "not 8-bit RGBA", false;
        } else if (type == "IDAT") {
            // Image data may be split over several chunks, which form one zlib stream when joined
            // in order.
            idat.insert(idat.end(), data, data + len);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + len;
    }
    if (!ended) return error = "no IEND", false;
    // A row is one filter byte plus four bytes per pixel; a 7 by 5 image needs 5 * 29 = 145 bytes.
    std::vector<uint8_t> raw(static_cast<size_t>(h) * (w * 4 + 1));
    uLongf rawLen = static_cast<uLongf>(raw.size());
    // rawLen goes in as the buffer size and comes back as the bytes produced, so a stream that is
    // too short is caught as well.
    if (uncompress(raw.data(), &rawLen, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
        rawLen != raw.size())
        return error = "bad image data", false;
    out = Image(static_cast<int>(w), static_cast<int>(h));
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = raw.data() + y * (w * 4 + 1);
        if (row[0] != 0) return error = "unexpected filter", false;
        for (uint32_t x = 0; x < w; ++x)
            out.SetPixel(static_cast<int>(x), static_cast<int>(y),
                         {row[1 + x * 4], row[2 + x * 4], row[3 + x * 4], row[4 + x * 4]});
    }
    return true;
}

}  // namespace tessera::assetgen::testing
