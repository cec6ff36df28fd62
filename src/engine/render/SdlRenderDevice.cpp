// The SDL_Renderer backends: a window, or a software renderer on an in-memory surface.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}

class SdlRenderDevice final : public RenderDevice {
public:
    SdlRenderDevice(SDL_Window* window, SDL_Surface* surface, SDL_Renderer* renderer)
        : window_(window), surface_(surface), renderer_(renderer) {}

    ~SdlRenderDevice() override {
        for (auto& [id, entry] : textures_)
            SDL_DestroyTexture(entry.texture);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        if (window_) SDL_DestroyWindow(window_);
    }

    Kind kind() const override { return window_ ? Kind::Window : Kind::Offscreen; }

    int width() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return std::max(1, w);
    }
    int height() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return std::max(1, h);
    }
    float pixelScaleX() const override {
        if (!window_) return 1.0f;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        return ww > 0 ? static_cast<float>(width()) / ww : 1.0f;
    }
    float pixelScaleY() const override {
        if (!window_) return 1.0f;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        return wh > 0 ? static_cast<float>(height()) / wh : 1.0f;
    }

    void BeginFrame(const Color& clear) override {
        drawCalls_ = 0;
        SDL_RenderSetClipRect(renderer_, nullptr);
        // Composited over black: what a transparent clear colour looks like on screen.
        SDL_SetRenderDrawColor(renderer_, ToByte(clear.r * clear.a), ToByte(clear.g * clear.a),
                               ToByte(clear.b * clear.a), 255);
        SDL_RenderClear(renderer_);
    }

    void Draw(const DrawState& state, std::span<const Vertex> vertices,
              std::span<const uint32_t> indices) override {
        if (vertices.empty() || indices.empty()) return;
        SDL_BlendMode blend = state.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        SDL_Texture* texture = nullptr;
        if (state.texture) {
            texture = Upload(*state.texture);
            if (!texture) return;
            SDL_SetTextureBlendMode(texture, blend);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, blend);
        }
        if (state.clipped) {
            SDL_Rect r{state.clip.x, state.clip.y, std::max(0, state.clip.width),
                       std::max(0, state.clip.height)};
            if (r.w == 0 || r.h == 0) return;
            SDL_RenderSetClipRect(renderer_, &r);
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        sdlVertices_.resize(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vertex& v = vertices[i];
            sdlVertices_[i] =
                SDL_Vertex{{v.position.x, v.position.y},
                           {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)},
                           {v.uv.x, v.uv.y}};
        }
        sdlIndices_.resize(indices.size());
        const int vertexCount = static_cast<int>(vertices.size());
        for (size_t i = 0; i < indices.size(); ++i) {
            int index = static_cast<int>(indices[i]);
            // A bad index from a caller draws nothing rather than reading past the buffer.
            if (index < 0 || index >= vertexCount) return;
            sdlIndices_[i] = index;
        }
        SDL_RenderGeometry(renderer_, texture, sdlVertices_.data(), vertexCount, sdlIndices_.data(),
                           static_cast<int>(sdlIndices_.size()));
        ++drawCalls_;
    }

    void Present() override { SDL_RenderPresent(renderer_); }

    bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) override {
        w = width();
        h = height();
        rgba.assign(static_cast<size_t>(w) * h * 4, 0);
        SDL_RenderSetClipRect(renderer_, nullptr);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0)
            return false;
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = 255;
        return true;
    }

    void ReleaseTexture(uint64_t textureId) override {
        auto it = textures_.find(textureId);
        if (it == textures_.end()) return;
        SDL_DestroyTexture(it->second.texture);
        textures_.erase(it);
    }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
        int width = 0;
        int height = 0;
    };

    SDL_Texture* Upload(const Texture& source) {
        if (source.width() <= 0 || source.height() <= 0) return nullptr;
        Entry& entry = textures_[source.id()];
        if (entry.texture && entry.version == source.version()) return entry.texture;
        if (entry.texture && (entry.width != source.width() || entry.height != source.height())) {
            SDL_DestroyTexture(entry.texture);
            entry.texture = nullptr;
        }
        if (!entry.texture) {
            entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                              source.width(), source.height());
            if (!entry.texture) {
                textures_.erase(source.id());
                return nullptr;
            }
            entry.width = source.width();
            entry.height = source.height();
        }
        // ARGB8888 is the software renderer's native layout; converting once here keeps every blit fast.
        const auto& rgba = source.rgba();
        staging_.resize(static_cast<size_t>(source.width()) * source.height());
        for (size_t i = 0; i < staging_.size(); ++i) {
            const uint8_t* p = &rgba[i * 4];
            staging_[i] =
                (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
        }
        SDL_UpdateTexture(entry.texture, nullptr, staging_.data(), source.width() * 4);
        SDL_SetTextureScaleMode(entry.texture, source.filterMode() == FilterMode::Point
                                                   ? SDL_ScaleModeNearest
                                                   : SDL_ScaleModeLinear);
        entry.version = source.version();
        return entry.texture;
    }

    SDL_Window* window_;
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, Entry> textures_;
    std::vector<SDL_Vertex> sdlVertices_;
    std::vector<int> sdlIndices_;
    std::vector<uint32_t> staging_;
};

}  // namespace

std::unique_ptr<RenderDevice> RenderDevice::CreateOffscreen(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Errorf("Could not create the offscreen surface: {}", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        Log::Errorf("Could not create the software renderer: {}", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<SdlRenderDevice>(nullptr, surface, renderer);
}

std::unique_ptr<RenderDevice> RenderDevice::CreateWindow(const std::string& title, int width, int height,
                                                         bool vsync) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Errorf("Could not open a display: {}", SDL_GetError());
        return nullptr;
    }
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, width),
                         std::max(1, height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        Log::Errorf("Could not create the window: {}", SDL_GetError());
        return nullptr;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        Log::Errorf("Could not create a renderer for the window: {}", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::make_unique<SdlRenderDevice>(window, nullptr, renderer);
}

}  // namespace engine
