#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Mathf.h"
#include "engine/render/RenderDevice.h"

namespace engine {

namespace {
std::atomic<uint64_t> nextTextureId{1};
std::atomic<size_t> liveTextures{0};

uint8_t ToByte(float v) {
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
    auto texture = std::make_shared<Texture>(width, height);
    texture->SetPixelsRGBA(rgba);
    return texture;
}

bool Texture::DecodeImage(std::span<const uint8_t> encoded, int& width, int& height,
                          std::vector<uint8_t>& rgba) {
    if (encoded.empty()) return false;
    // A PNG names its size up front; a picture far larger than any the game uses is refused before
    // the decoder tries to allocate it.
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (encoded.size() >= 24 && std::equal(kPngSignature, kPngSignature + 8, encoded.begin())) {
        auto be32 = [&](size_t at) {
            return (uint32_t(encoded[at]) << 24) | (uint32_t(encoded[at + 1]) << 16) |
                   (uint32_t(encoded[at + 2]) << 8) | uint32_t(encoded[at + 3]);
        };
        if (be32(16) > kMaxImageSide || be32(20) > kMaxImageSide) return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
    if (!rw) return false;
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return false;
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kMaxImageSide || loaded->h > kMaxImageSide) {
        SDL_FreeSurface(loaded);
        return false;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!converted) return false;
    width = converted->w;
    height = converted->h;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    SDL_LockSurface(converted);
    for (int y = 0; y < height; ++y) {
        std::memcpy(
            rgba.data() + static_cast<size_t>(y) * width * 4,
            static_cast<const uint8_t*>(converted->pixels) + static_cast<size_t>(y) * converted->pitch,
            static_cast<size_t>(width) * 4);
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

std::shared_ptr<Texture> Texture::LoadBytes(std::span<const uint8_t> encoded) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!DecodeImage(encoded, w, h, rgba)) return nullptr;
    auto texture = std::make_shared<Texture>(w, h);
    texture->rgba_ = std::move(rgba);
    return texture;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture = LoadBytes(bytes);
    if (texture) texture->name = path;
    return texture;
}

void Texture::SetFilterMode(FilterMode mode) {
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
        x = ((x % width_) + width_) % width_;
        y = ((y % height_) + height_) % height_;
    } else {
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(y, 0, height_ - 1);
    }
    const uint8_t* p = &rgba_[(static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &rgba_[(static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

void Texture::SetPixelsRGBA(std::span<const uint8_t> rgba) {
    std::copy_n(rgba.begin(), std::min(rgba.size(), rgba_.size()), rgba_.begin());
}

}  // namespace engine
