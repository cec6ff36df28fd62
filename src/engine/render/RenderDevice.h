#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/Graphics.h"

namespace engine {

// State shared by the triangles of one draw call.
struct DrawState {
    const Texture* texture = nullptr;
    BlendMode blend = BlendMode::Alpha;
    bool clipped = false;
    ClipRect clip;
    bool operator==(const DrawState& o) const {
        return texture == o.texture && blend == o.blend && clipped == o.clipped &&
               (!clipped || (clip.x == o.clip.x && clip.y == o.clip.y && clip.width == o.clip.width &&
                             clip.height == o.clip.height));
    }
};

// A drawing backend: an SDL window, an offscreen software surface, or nothing at all (tests).
// Main thread only. Textures are uploaded on first use and re-uploaded when their version changes.
class RenderDevice {
public:
    enum class Kind { Window, Offscreen, Null };

    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    virtual Kind kind() const = 0;
    // Output size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Output pixels per window coordinate (above 1 on HiDPI screens).
    virtual float pixelScaleX() const { return 1.0f; }
    virtual float pixelScaleY() const { return 1.0f; }

    // The clear colour is shown over black, so a transparent clear colour gives black.
    virtual void BeginFrame(const Color& clear) = 0;
    virtual void Draw(const DrawState& state, std::span<const Vertex> vertices,
                      std::span<const uint32_t> indices) = 0;
    virtual void Present() = 0;
    // The last drawn frame as opaque RGBA rows from the top; false when the backend keeps no pixels.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    virtual void ReleaseTexture(uint64_t textureId) = 0;

    // Window settings, changed while running. False where there is no window
    // (offscreen and null outputs) or the display refuses; nothing changes then.
    // Fullscreen covers the desktop at its own resolution; the size is that of
    // the window when it is not fullscreen, in window coordinates.
    virtual bool SetFullscreen(bool /*fullscreen*/) { return false; }
    virtual bool SetWindowSize(int /*width*/, int /*height*/) { return false; }
    virtual bool SetVSync(bool /*vsync*/) { return false; }
    // Whether presenting waits for the display's refresh now (as created, or as last set); false
    // without a window. The frame loop paces itself by it.
    virtual bool vsync() const { return false; }

    // Draw calls issued since BeginFrame.
    int drawCalls() const { return drawCalls_; }

    static void ReleaseTextureEverywhere(uint64_t textureId);

    static std::unique_ptr<RenderDevice> CreateNull(int width, int height);
    // A software renderer on an in-memory surface; needs no display.
    static std::unique_ptr<RenderDevice> CreateOffscreen(int width, int height);
    // A resizable, HiDPI-aware window titled `title`; null (with a log line) when no display is available.
    static std::unique_ptr<RenderDevice> CreateWindow(const std::string& title, int width, int height,
                                                      bool vsync);

protected:
    int drawCalls_ = 0;
};

// Writes opaque RGBA rows (from the top) as a PNG; false on failure.
bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba);

}  // namespace engine
