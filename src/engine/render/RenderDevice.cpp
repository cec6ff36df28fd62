/*
 * Registers every live drawing backend so that releasing a texture reaches all of them, supplies
 * the backend that only counts draw calls, and saves pixel rows as PNG files. A device joins the
 * shared list in its base constructor and leaves it in its base destructor, so the release loop
 * meets no destroyed device. The list has no lock and relies on use from one thread.
 */
#include "engine/render/RenderDevice.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace engine {

namespace {
// Built on first call, so a device constructed during static initialisation still finds a ready
// list. The pointers are not owning.
std::vector<RenderDevice*>& LiveDevices() {
    static std::vector<RenderDevice*> devices;
    return devices;
}

// Records nothing but the number of draw calls; the backend of unit tests.
class NullRenderDevice final : public RenderDevice {
public:
    NullRenderDevice(int w, int h) : width_(w), height_(h) {}
    Kind kind() const override { return Kind::Null; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    void BeginFrame(const Color&) override { drawCalls_ = 0; }
    void Draw(const DrawState&, std::span<const Vertex>, std::span<const uint32_t>) override { ++drawCalls_; }
    void Present() override {}
    bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    void ReleaseTexture(uint64_t) override {}

private:
    int width_;
    int height_;
};
}  // namespace

RenderDevice::RenderDevice() {
    LiveDevices().push_back(this);
}

RenderDevice::~RenderDevice() {
    auto& devices = LiveDevices();
    devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
}

void RenderDevice::ReleaseTextureEverywhere(uint64_t textureId) {
    for (RenderDevice* device : LiveDevices())
        device->ReleaseTexture(textureId);
}

std::unique_ptr<RenderDevice> RenderDevice::CreateNull(int width, int height) {
    return std::make_unique<NullRenderDevice>(std::max(1, width), std::max(1, height));
}

bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba) {
    // Widening before the multiplication keeps large sizes from overflowing int. A 2 by 3 image
    // needs 24 bytes; a longer buffer passes and its tail is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // The surface borrows the caller's pixels without copying, so freeing it leaves them alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width,
                                                              height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
