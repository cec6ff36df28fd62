/*
 * Holds pictures as RGBA bytes and builds them from a size, a raw buffer or encoded PNG and JPEG
 * data. LoadFile reads the bytes and passes them to LoadBytes, which relies on DecodeImage: that
 * checks the size named in the header, lets SDL_image decode, then packs the result into RGBA rows
 * without padding. The constructors size the buffer to width * height * 4 bytes, which pixel
 * access depends on. Sampling changes raise the version at once, while pixel writes leave that to
 * Apply.
 */
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>

#include "engine/core/Mathf.h"
#include "engine/render/RenderDevice.h"

namespace engine {

namespace {
// Atomic, so textures constructed on different threads still get distinct ids.
std::atomic<uint64_t> nextTextureId{1};
std::atomic<size_t> liveTextures{0};

uint8_t ToByte(float v) {
    // Adding 0.5 makes the truncating cast round to nearest: 0.5 becomes 128, and 1.0 gives 255.5,
    // which is cut to 255.
    return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}
}  // namespace

Texture::Texture(int width, int height)
    : width_(std::clamp(width, 0, kMaxImageSide)),
      height_(std::clamp(height, 0, kMaxImageSide)),
      rgba_(static_cast<size_t>(width_) * height_ * 4, 0),
      id_(nextTextureId++) {
    ++liveTextures;
}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(std::clamp(width, 0, kMaxImageSide)),
      height_(std::clamp(height, 0, kMaxImageSide)),
      id_(nextTextureId++) {
    // Sized from the clamped members, not the arguments, so the buffer matches what width() and
    // height() report; 2 x 2 needs 16 bytes.
    rgba.resize(static_cast<size_t>(width_) * height_ * 4, 0);
    rgba_ = std::move(rgba);
    ++liveTextures;
}

Texture::~Texture() {
    --liveTextures;
    RenderDevice::ReleaseTextureEverywhere(id_);
}

size_t Texture::liveCount() {
    return liveTextures;
}

std::shared_ptr<Texture> Texture::Create(int width, int height) {
    return std::make_shared<Texture>(width, height);
}

std::shared_ptr<Texture> Texture::FromRGBA(int width, int height, std::span<const uint8_t> rgba) {
    // Clamping comes first so that a negative side cannot turn into a huge byte count.
    width = std::clamp(width, 0, kMaxImageSide);
    height = std::clamp(height, 0, kMaxImageSide);
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    // Bytes missing from a short buffer stay transparent black.
    std::vector<uint8_t> pixels;
    // Room for the full picture lets the constructor pad a short buffer without allocating again.
    pixels.reserve(bytes);
    pixels.insert(pixels.end(), rgba.begin(),
                  rgba.begin() + static_cast<std::ptrdiff_t>(std::min(bytes, rgba.size())));
    return std::make_shared<Texture>(width, height, std::move(pixels));
}

namespace {
// Reads up to four bytes, most significant first: 0x01 0x2C gives 300. The caller must have
// checked that at + bytes lies within the span.
uint32_t BigEndian(std::span<const uint8_t> b, size_t at, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i)
        v = (v << 8) | b[at + i];
    return v;
}

// The size a JPEG names in its frame header, found by walking the segments before it.
bool JpegSize(std::span<const uint8_t> b, uint32_t& width, uint32_t& height) {
    // Skips the two-byte start marker, which the caller has already matched.
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return false;
        uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length follows
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame header
        size_t length = BigEndian(b, at + 2, 2);
        // C4, C8 and CC lie inside the range of frame markers but do not start a frame, so they
        // are skipped like other segments.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // From the marker at `at`, the length is at +2, the sample precision at +4, the height
            // at +5 and the width at +7. The length counts itself, so 2 + 1 + 2 + 2 = 7 is the
            // least that covers both sizes.
            if (length < 7 || at + 9 > b.size()) return false;
            height = BigEndian(b, at + 5, 2);
            width = BigEndian(b, at + 7, 2);
            return true;
        }
        if (length < 2) return false;
        // The length includes its own two bytes but not the marker: a segment at 2 with length 16
        // is followed by one at 20.
        at += 2 + length;
    }
    return false;
}
}  // namespace

// The outputs are meaningful only when this returns true; a failed conversion can leave them
// already changed.
bool Texture::DecodeImage(std::span<const uint8_t> encoded, int& width, int& height,
                          std::vector<uint8_t>& rgba) {
    if (encoded.empty()) return false;
    // Pictures come from web servers. Only formats whose header names the size are decoded, and a
    // picture far larger than any the game uses is refused before a decoder tries to allocate it.
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint32_t declaredWidth = 0, declaredHeight = 0;
    const char* type = nullptr;
    // A PNG's 8-byte signature is followed by the first chunk's 4-byte length and 4-byte type,
    // which puts the width at 16 and the height at 20. Hence the minimum of 24 bytes.
    if (encoded.size() >= 24 && std::equal(kPngSignature, kPngSignature + 8, encoded.begin())) {
        declaredWidth = BigEndian(encoded, 16, 4);
        declaredHeight = BigEndian(encoded, 20, 4);
        type = "PNG";
    } else if (encoded.size() >= 4 && encoded[0] == 0xFF && encoded[1] == 0xD8 &&
               JpegSize(encoded, declaredWidth, declaredHeight)) {
        type = "JPG";
    }
    if (!type || declaredWidth > kMaxImageSide || declaredHeight > kMaxImageSide) return false;
    // The stream reads the caller's bytes in place, so they must stay valid until decoding ends.
    SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
    if (!rw) return false;
    // The 1 hands the stream to SDL_image, which closes it even on failure, so no path here frees
    // it.
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, type);
    if (!loaded) return false;
    // The decoded size is checked again because the buffer is sized from it, and a declared size
    // of zero passes the header check.
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kMaxImageSide || loaded->h > kMaxImageSide) {
        SDL_FreeSurface(loaded);
        return false;
    }
    width = loaded->w;
    height = loaded->h;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // A colour key marks transparent pixels outside the alpha channel, so copying the bytes
    // directly would lose that transparency.
    const bool colorKeyed = SDL_HasColorKey(loaded) == SDL_TRUE;
    bool ok = false;
    if (loaded->format->format == SDL_PIXELFORMAT_RGBA32 && !colorKeyed) {
        // Most pictures of the pack decode straight to RGBA rows: take them without a converted copy
        // and without zero-filling the buffer first.
        rgba.clear();
        rgba.reserve(rowBytes * height);
        SDL_LockSurface(loaded);
        for (int y = 0; y < height; ++y) {
            // Surface rows can be padded, so each starts at a multiple of pitch and only rowBytes
            // of it are taken.
            const auto* row =
                static_cast<const uint8_t*>(loaded->pixels) + static_cast<size_t>(y) * loaded->pitch;
            rgba.insert(rgba.end(), row, row + rowBytes);
        }
        SDL_UnlockSurface(loaded);
        ok = true;
    } else if (!SDL_ISPIXELFORMAT_INDEXED(loaded->format->format) && !colorKeyed) {
        // SDL_ConvertPixels writes through a raw pointer, so the elements must exist beforehand;
        // reserve alone would not do.
        rgba.resize(rowBytes * height);
        SDL_LockSurface(loaded);
        ok = SDL_ConvertPixels(width, height, loaded->format->format, loaded->pixels, loaded->pitch,
                               SDL_PIXELFORMAT_RGBA32, rgba.data(), static_cast<int>(rowBytes)) == 0;
        SDL_UnlockSurface(loaded);
    } else if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0)) {
        // Palettes and colour keys need the surface conversion, which turns them into alpha.
        rgba.clear();
        rgba.reserve(rowBytes * height);
        SDL_LockSurface(converted);
        for (int y = 0; y < height; ++y) {
            const auto* row =
                static_cast<const uint8_t*>(converted->pixels) + static_cast<size_t>(y) * converted->pitch;
            rgba.insert(rgba.end(), row, row + rowBytes);
        }
        SDL_UnlockSurface(converted);
        SDL_FreeSurface(converted);
        ok = true;
    }
    SDL_FreeSurface(loaded);
    return ok;
}

std::shared_ptr<Texture> Texture::LoadBytes(std::span<const uint8_t> encoded) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!DecodeImage(encoded, w, h, rgba)) return nullptr;
    return std::make_shared<Texture>(w, h, std::move(rgba));
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path) {
    // Opening at the end lets tellg report the file's size, so the position must return to 0
    // before reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return nullptr;
    const std::streamoff size = in.tellg();
    if (size <= 0) return nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
    auto texture = LoadBytes(bytes);
    if (texture) texture->name = path;
    return texture;
}

void Texture::SetFilterMode(FilterMode mode) {
    // Setting the current mode again returns early, so the version moves only on a real change.
    if (mode == filterMode_) return;
    filterMode_ = mode;
    ++version_;
}

void Texture::SetWrapMode(TextureWrapMode mode) {
    if (mode == wrapMode_) return;
    wrapMode_ = mode;
    ++version_;
}

Color Texture::GetPixel(int x, int y) const {
    if (width_ == 0 || height_ == 0) return Color::clear();
    if (wrapMode_ == TextureWrapMode::Repeat) {
        // In C++ the remainder of a negative number is negative or zero, hence the added width: at
        // width 4, x = -1 gives -1, then 3, and stays 3.
        x = ((x % width_) + width_) % width_;
        y = ((y % height_) + height_) % height_;
    } else {
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(y, 0, height_ - 1);
    }
    // Flips y, because the buffer starts with the top row: in a 3 x 4 texture, pixel (1, 0) is in
    // row 3, at byte (3 * 3 + 1) * 4 = 40.
    const uint8_t* p = &rgba_[(static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture::SetPixel(int x, int y, const Color& color) {
    // Writes outside the picture are dropped whatever the wrap mode, unlike reads, which wrap or
    // clamp.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &rgba_[(static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

void Texture::SetPixelsRGBA(std::span<const uint8_t> rgba) {
    // Copies from the top row on. A short input leaves the remaining pixels as they were and a
    // long one is cut, so the buffer keeps its size.
    std::copy_n(rgba.begin(), std::min(rgba.size(), rgba_.size()), rgba_.begin());
}

}  // namespace engine
