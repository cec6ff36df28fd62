#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

enum class FilterMode : uint8_t { Point, Bilinear };
enum class TextureWrapMode : uint8_t { Clamp, Repeat };

// An RGBA8 picture kept in memory and uploaded to the output on first use after each change.
// Shared through std::shared_ptr: a texture (and its copy on the output) is freed as soon as the
// last sprite, renderer or cache entry holding it lets go.
// Pixel coordinates of GetPixel/SetPixel have their origin at the bottom-left corner, like sprite
// rectangles; the raw byte buffer is stored row by row from the top, like an image file.
class Texture {
public:
    static constexpr int kMaxImageSide = 16384;

    // Sizes are clamped to 0 .. kMaxImageSide.
    Texture(int width, int height);
    // Takes rows from the top, width * height * 4 bytes; a buffer of another length is cut or padded
    // with transparent black.
    Texture(int width, int height, std::vector<uint8_t> rgba);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> Create(int width, int height);
    // rgba holds width * height * 4 bytes, rows from the top.
    static std::shared_ptr<Texture> FromRGBA(int width, int height, std::span<const uint8_t> rgba);
    // PNG or JPEG file; null when it cannot be read.
    static std::shared_ptr<Texture> LoadFile(const std::string& path);
    // An encoded image (PNG, JPEG) in memory; null when it cannot be decoded.
    static std::shared_ptr<Texture> LoadBytes(std::span<const uint8_t> encoded);
    // Decodes a PNG or JPEG image into RGBA rows from the top; false when it cannot be decoded, is in
    // another format, or is larger than kMaxImageSide on a side. Thread-safe.
    static bool DecodeImage(std::span<const uint8_t> encoded, int& width, int& height,
                            std::vector<uint8_t>& rgba);

    int width() const { return width_; }
    int height() const { return height_; }

    FilterMode filterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode mode);
    TextureWrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(TextureWrapMode mode);

    Color GetPixel(int x, int y) const;
    // Takes effect on screen after Apply().
    void SetPixel(int x, int y, const Color& color);
    void SetPixelsRGBA(std::span<const uint8_t> rgba);
    void Apply() { ++version_; }

    const std::vector<uint8_t>& rgba() const { return rgba_; }
    std::vector<uint8_t>& mutableRGBA() { return rgba_; }

    // Unique for the process; outputs key their uploaded copies by it.
    uint64_t id() const { return id_; }
    // Changes whenever pixels (after Apply) or sampling settings change.
    uint32_t version() const { return version_; }

    std::string name;

    static size_t liveCount();

private:
    int width_;
    int height_;
    FilterMode filterMode_ = FilterMode::Bilinear;
    TextureWrapMode wrapMode_ = TextureWrapMode::Clamp;
    std::vector<uint8_t> rgba_;
    uint64_t id_;
    uint32_t version_ = 1;
};

}  // namespace engine
