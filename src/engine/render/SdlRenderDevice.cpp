// The SDL_Renderer backends: a window, or a software renderer on an in-memory surface.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/render/AdditiveCopy.h"
#include "engine/render/CopyQuad.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"
#include "engine/render/TriangleFill.h"

namespace engine {

namespace {

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}

// Stretched copies kept by the software renderers, keyed by what they show and at what size.
struct StretchKey {
    uint64_t texture;
    uint32_t version;
    int srcX, srcY, srcW, srcH;
    int dstW, dstH;
    bool flipX, flipY;
    uint32_t tint;  // ARGB bytes of the colour the copy is multiplied by
    bool operator==(const StretchKey&) const = default;
};

struct StretchKeyHash {
    size_t operator()(const StretchKey& k) const {
        uint64_t h = k.texture * 0x9E3779B97F4A7C15ull ^ k.version;
        for (int v : {k.srcX, k.srcY, k.srcW, k.srcH, k.dstW, k.dstH})
            h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
        h = (h ^ k.tint) * 0x100000001B3ull;
        return static_cast<size_t>(h ^ (k.flipX ? 0x5bd1e995u : 0u) ^ (k.flipY ? 0x1b873593u : 0u));
    }
};

class SdlRenderDevice final : public RenderDevice {
public:
    SdlRenderDevice(SDL_Window* window, SDL_Surface* surface, SDL_Renderer* renderer)
        : window_(window), surface_(surface), renderer_(renderer) {
        SDL_RendererInfo info{};
        software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }

    ~SdlRenderDevice() override {
        for (auto& [key, stretched] : stretched_)
            DropStretched(stretched);
        for (auto& [key, smooth] : smooth_)
            stretchedPixels_ -= std::min(stretchedPixels_, smooth.pixels.size());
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

    bool SetFullscreen(bool fullscreen) override {
        if (!window_) return false;
        if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::Warningf("Could not change to {}: {}", fullscreen ? "fullscreen" : "a window",
                          SDL_GetError());
            return false;
        }
        return true;
    }
    bool SetWindowSize(int width, int height) override {
        if (!window_ || width < 1 || height < 1) return false;
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return true;
    }
    bool vsync() const override {
        SDL_RendererInfo info;
        return window_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
               (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    bool SetVSync(bool vsync) override {
        if (!window_) return false;
        if (SDL_RenderSetVSync(renderer_, vsync ? 1 : 0) != 0) {
            Log::Warningf("Could not turn vsync {}: {}", vsync ? "on" : "off", SDL_GetError());
            return false;
        }
        return true;
    }

    void BeginFrame(const Color& clear) override {
        drawCalls_ = 0;
        ++frame_;
        if (frame_ % kStretchSweepFrames == 0) SweepStretched();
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
        const int vertexCount = static_cast<int>(vertices.size());
        for (uint32_t index : indices) {
            // A bad index from a caller draws nothing rather than reading past the buffer.
            if (index >= static_cast<uint32_t>(vertexCount)) return;
        }
        vertices_ = vertices;
        indices_ = indices;
        converted_ = false;
        source_ = Fillable(state) ? state.texture : nullptr;
        filling_ = blend;
        fillClip_ = state.clipped ? SDL_Rect{state.clip.x, state.clip.y, state.clip.width, state.clip.height}
                                  : SDL_Rect{0, 0, width(), height()};
        if (software_ && state.texture && state.texture->filterMode() == FilterMode::Point) {
            DrawWithCopies(*state.texture, texture, blend, state);
        } else if (surface_ && state.texture && blend == SDL_BLENDMODE_ADD) {
            DrawAddedCopies(*state.texture, texture, state);
        } else {
            DrawRun(texture, 0, indices.size());
        }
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
        std::erase_if(stretched_, [&](auto& item) {
            if (item.first.texture != textureId) return false;
            DropStretched(item.second);
            return true;
        });
        std::erase_if(smooth_, [&](auto& item) {
            if (item.first.texture != textureId) return false;
            stretchedPixels_ -= std::min(stretchedPixels_, item.second.pixels.size());
            return true;
        });
    }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
        int width = 0;
        int height = 0;
        // The uploaded pixels (ARGB), kept by software renderers to build stretched copies from what
        // is on the output rather than from pixels changed since without Apply.
        std::vector<uint32_t> argb;
    };

    // A smooth (bilinear) picture stretched to one size by the renderer's own linear stretch, kept
    // for additive copies: particles redraw the same few textures at a few dozen whole-pixel sizes.
    struct Smooth {
        std::vector<uint32_t> pixels;
        uint32_t lastFrame = 0;
    };

    struct Stretched {
        SDL_Texture* texture = nullptr;
        // Offscreen outputs only, for pictures with transparent or translucent texels: the same
        // pixels run-length encoded, which skips transparent runs and copies opaque ones.
        SDL_Surface* runs = nullptr;
        bool opaque = false;
        uint32_t lastFrame = 0;
    };

    // The software renderer stretches a copy with blending one pixel at a time through a general
    // path, and copies one that crosses the output's edge through a whole-size temporary; a copy at
    // its drawn size goes through its fast unscaled blitters and is clipped in place. Tiles repeat
    // the same few sprites at the same size, so stretching each once pays off from its second use.
    static constexpr uint32_t kStretchSweepFrames = 64;
    static constexpr uint32_t kStretchIdleFrames = 120;
    static constexpr size_t kMaxStretchedPixels = size_t{16} << 20;

    void DrawTriangles(SDL_Texture* texture, size_t from, size_t to) {
        if (to <= from) return;
        if (!converted_) {
            sdlVertices_.resize(vertices_.size());
            for (size_t i = 0; i < vertices_.size(); ++i) {
                const Vertex& v = vertices_[i];
                sdlVertices_[i] =
                    SDL_Vertex{{v.position.x, v.position.y},
                               {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)},
                               {v.uv.x, v.uv.y}};
            }
            sdlIndices_.resize(indices_.size());
            for (size_t i = 0; i < indices_.size(); ++i)
                sdlIndices_[i] = static_cast<int>(indices_[i]);
            converted_ = true;
        }
        SDL_RenderGeometry(renderer_, texture, sdlVertices_.data(), static_cast<int>(sdlVertices_.size()),
                           sdlIndices_.data() + from, static_cast<int>(to - from));
    }

    // Quads that are rectangle copies go through the copy path, everything else through triangles,
    // in submission order.
    void DrawWithCopies(const Texture& source, SDL_Texture* texture, SDL_BlendMode blend,
                        const DrawState& state) {
        const size_t count = indices_.size() / 3 * 3;
        size_t run = 0;
        size_t at = 0;
        CopyQuad quad;
        while (at + 3 <= count) {
            if (MatchCopyQuad(vertices_, indices_, at, source.width(), source.height(), quad)) {
                DrawRun(texture, run, at);
                Copy(source, texture, blend, state, quad);
                at += 6;
                run = at;
            } else {
                at += 3;
            }
        }
        DrawRun(texture, run, count);
    }

    void Copy(const Texture& source, SDL_Texture* texture, SDL_BlendMode blend, const DrawState& state,
              const CopyQuad& quad) {
        // The renderer places a copy at the truncated corner and size of its rectangle.
        const SDL_FRect exact{quad.left, quad.top, quad.right - quad.left, quad.bottom - quad.top};
        const SDL_Rect dst{static_cast<int>(exact.x), static_cast<int>(exact.y), static_cast<int>(exact.w),
                           static_cast<int>(exact.h)};
        if (dst.w <= 0 || dst.h <= 0) return;
        SDL_Rect visible{0, 0, width(), height()};
        if (state.clipped) visible = {state.clip.x, state.clip.y, state.clip.width, state.clip.height};
        SDL_Rect overlap;
        if (!SDL_IntersectRect(&dst, &visible, &overlap)) return;

        const uint8_t r = ToByte(quad.color.r), g = ToByte(quad.color.g), b = ToByte(quad.color.b),
                      a = ToByte(quad.color.a);
        const bool flipped = quad.flipX || quad.flipY;
        const SDL_Rect src{quad.srcX, quad.srcY, quad.srcW, quad.srcH};
        if (!flipped && quad.srcW == dst.w && quad.srcH == dst.h) {
            Modulate(texture, r, g, b, a);
            SDL_RenderCopy(renderer_, texture, &src, &dst);
            Modulate(texture, 255, 255, 255, 255);
            return;
        }
        // The renderer's own stretched copy shifts texels where a clip rectangle cuts it; the
        // stretched copy is clipped without moving, so a clipped quad uses it from the first frame.
        const bool cut = state.clipped && (overlap.w != dst.w || overlap.h != dst.h);
        const uint32_t tint = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        if (const Stretched* stretched = Stretch(source, quad, dst.w, dst.h, tint, cut)) {
            if (blend == SDL_BLENDMODE_BLEND && stretched->runs) {
                BlitOntoSurface(stretched->runs, dst, state);
                return;
            }
            // An opaque texel blended at full alpha is the texel itself.
            SDL_SetTextureBlendMode(stretched->texture, stretched->opaque && blend == SDL_BLENDMODE_BLEND
                                                            ? SDL_BLENDMODE_NONE
                                                            : blend);
            SDL_RenderCopy(renderer_, stretched->texture, nullptr, &dst);
            return;
        }
        const int flip = (quad.flipX ? SDL_FLIP_HORIZONTAL : 0) | (quad.flipY ? SDL_FLIP_VERTICAL : 0);
        Modulate(texture, r, g, b, a);
        SDL_RenderCopyExF(renderer_, texture, &src, &exact, 0.0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
        Modulate(texture, 255, 255, 255, 255);
    }

    // Whether turned quads of this batch may be filled here: on the offscreen surface, from uploaded
    // texels, blended or added, and with every texture coordinate inside the texture (the renderer
    // refuses a batch with any outside).
    bool Fillable(const DrawState& state) const {
        if (!surface_ || !state.texture) return false;
        const auto uploaded = textures_.find(state.texture->id());
        if (uploaded == textures_.end() || uploaded->second.argb.empty()) return false;
        for (const Vertex& v : vertices_) {
            if (!(v.uv.x >= 0.0f && v.uv.x <= 1.0f && v.uv.y >= 0.0f && v.uv.y <= 1.0f)) return false;
        }
        return true;
    }

    // Triangles [from, to) of the batch. Quads turned off the axes, each triangle of one colour, are
    // filled straight onto the surface with the renderer's own rules (see Fill); everything else,
    // upright quads above all (which the renderer redraws as rectangle copies), goes to the
    // renderer, in submission order.
    void DrawRun(SDL_Texture* texture, size_t from, size_t to) {
        if (!source_) {
            DrawTriangles(texture, from, to);
            return;
        }
        size_t run = from;
        size_t at = from;
        while (at + 6 <= to) {
            if (TurnedQuad(at)) {
                DrawTriangles(texture, run, at);
                SDL_RenderFlush(renderer_);
                FillQuad(at);
                at += 6;
                run = at;
            } else {
                at += 3;
            }
        }
        DrawTriangles(texture, run, to);
    }

    bool TurnedQuad(size_t at) const {
        const uint32_t a = indices_[at];
        if (indices_[at + 1] != a + 1 || indices_[at + 2] != a + 2 || indices_[at + 3] != a ||
            indices_[at + 4] != a + 2 || indices_[at + 5] != a + 3 ||
            static_cast<size_t>(a) + 4 > vertices_.size())
            return false;
        const Vertex* q = &vertices_[a];
        constexpr auto kMax = static_cast<float>(kMaxFillCoordinate);
        for (int i = 0; i < 4; ++i) {
            const Vertex& p = q[i];
            const Vertex& n = q[(i + 1) % 4];
            // No edge along an axis: the renderer's rectangle test cannot take any part of it.
            if (p.position.x == n.position.x || p.position.y == n.position.y) return false;
            if (!(std::fabs(p.position.x) < kMax && std::fabs(p.position.y) < kMax)) return false;
        }
        const auto same = [](const Vertex& x, const Vertex& y) {
            return ToByte(x.color.r) == ToByte(y.color.r) && ToByte(x.color.g) == ToByte(y.color.g) &&
                   ToByte(x.color.b) == ToByte(y.color.b) && ToByte(x.color.a) == ToByte(y.color.a);
        };
        return same(q[0], q[1]) && same(q[0], q[2]) && same(q[0], q[3]);
    }

    void FillQuad(size_t at) {
        const Entry& entry = textures_.find(source_->id())->second;
        FillSource from{entry.argb.data(), entry.width, entry.width, entry.height};
        FillTarget onto;
        onto.pixels = static_cast<uint32_t*>(surface_->pixels);
        onto.pitch = surface_->pitch / 4;
        onto.width = surface_->w;
        onto.height = surface_->h;
        SDL_Rect clip{0, 0, surface_->w, surface_->h};
        if (!SDL_IntersectRect(&clip, &fillClip_, &clip)) return;
        onto.clipX = clip.x;
        onto.clipY = clip.y;
        onto.clipW = clip.w;
        onto.clipH = clip.h;
        const Vertex& first = vertices_[indices_[at]];
        FillTriangle t;
        t.r = ToByte(first.color.r);
        t.g = ToByte(first.color.g);
        t.b = ToByte(first.color.b);
        t.a = ToByte(first.color.a);
        t.additive = filling_ == SDL_BLENDMODE_ADD;
        for (size_t tri = at; tri < at + 6; tri += 3) {
            for (int k = 0; k < 3; ++k) {
                const Vertex& v = vertices_[indices_[tri + static_cast<size_t>(k)]];
                t.x[k] = static_cast<int>(v.position.x);
                t.y[k] = static_cast<int>(v.position.y);
                t.u[k] = static_cast<int>(v.uv.x * static_cast<float>(entry.width));
                t.v[k] = static_cast<int>(v.uv.y * static_cast<float>(entry.height));
            }
            SDL_LockSurface(surface_);
            Fill(t, from, onto);
            SDL_UnlockSurface(surface_);
        }
    }

    // Additive quads of a smooth texture on the offscreen surface: each one that is an upright
    // rectangle copy is added straight onto the surface from its stretched picture, clipped once,
    // with the renderer's own stretch and additive arithmetic; the rest go through triangles, all in
    // submission order. The renderer would take each such quad as a copy too, but would allocate,
    // stretch and blit through its general path every time.
    void DrawAddedCopies(const Texture& source, SDL_Texture* texture, const DrawState& state) {
        const size_t count = indices_.size() / 3 * 3;
        size_t run = 0;
        size_t at = 0;
        CopyQuad quad;
        while (at + 3 <= count) {
            if (MatchCopyQuad(vertices_, indices_, at, source.width(), source.height(), quad) &&
                !quad.flipX && !quad.flipY && !CutByClip(quad, state)) {
                if (const auto uploaded = textures_.find(source.id());
                    uploaded != textures_.end() && !uploaded->second.argb.empty()) {
                    DrawRun(texture, run, at);
                    // Everything queued before (the clear included) lands first.
                    SDL_RenderFlush(renderer_);
                    AddCopy(uploaded->second, source.id(), state, quad);
                    at += 6;
                    run = at;
                    continue;
                }
            }
            at += 3;
        }
        DrawRun(texture, run, count);
    }

    // The renderer's stretched copy shifts texels where a clip rectangle cuts it (the output's own
    // edge does not); such quads are left to it.
    static bool CutByClip(const CopyQuad& quad, const DrawState& state) {
        if (!state.clipped) return false;
        const SDL_Rect dst{static_cast<int>(quad.left), static_cast<int>(quad.top),
                           static_cast<int>(quad.right - quad.left),
                           static_cast<int>(quad.bottom - quad.top)};
        const SDL_Rect clip{state.clip.x, state.clip.y, state.clip.width, state.clip.height};
        SDL_Rect inside;
        return SDL_IntersectRect(&dst, &clip, &inside) && (inside.w != dst.w || inside.h != dst.h);
    }

    void AddCopy(const Entry& entry, uint64_t textureId, const DrawState& state, const CopyQuad& quad) {
        // Placed as the renderer places a copy: at the truncated corner and size of its rectangle.
        const SDL_Rect dst{static_cast<int>(quad.left), static_cast<int>(quad.top),
                           static_cast<int>(quad.right - quad.left),
                           static_cast<int>(quad.bottom - quad.top)};
        if (dst.w <= 0 || dst.h <= 0) return;
        SDL_Rect visible{0, 0, surface_->w, surface_->h};
        if (state.clipped) {
            const SDL_Rect clip{state.clip.x, state.clip.y, state.clip.width, state.clip.height};
            if (!SDL_IntersectRect(&visible, &clip, &visible)) return;
        }
        SDL_Rect overlap;
        if (!SDL_IntersectRect(&dst, &visible, &overlap)) return;
        const uint8_t r = ToByte(quad.color.r), g = ToByte(quad.color.g), b = ToByte(quad.color.b),
                      a = ToByte(quad.color.a);
        if (a == 0) return;
        const uint32_t* pixels = nullptr;
        int pitch = 0;
        if (quad.srcW == dst.w && quad.srcH == dst.h) {
            // At its own size the renderer copies the texels unstretched.
            pixels = entry.argb.data() + static_cast<size_t>(quad.srcY) * entry.width + quad.srcX;
            pitch = entry.width;
        } else {
            const Smooth* smooth = SmoothStretch(entry, textureId, quad, dst.w, dst.h);
            if (!smooth) return;
            pixels = smooth->pixels.data();
            pitch = dst.w;
        }
        // The whole picture is made at the rectangle's size; the part on the output is added.
        pixels += static_cast<std::ptrdiff_t>(overlap.y - dst.y) * pitch + (overlap.x - dst.x);
        SDL_LockSurface(surface_);
        auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) +
                                                   static_cast<std::ptrdiff_t>(overlap.y) * surface_->pitch) +
                       overlap.x;
        AddTinted(pixels, pitch, overlap.w, overlap.h, target, surface_->pitch / 4, r, g, b, a);
        SDL_UnlockSurface(surface_);
    }

    // The texels of `quad` stretched to w x h by the renderer's linear stretch; made on first use
    // and kept while drawn; null when it cannot be made.
    const Smooth* SmoothStretch(const Entry& entry, uint64_t textureId, const CopyQuad& quad, int w, int h) {
        const StretchKey key{textureId, entry.version, quad.srcX, quad.srcY, quad.srcW, quad.srcH, w,
                             h,         false,         false,     0};
        if (auto found = smooth_.find(key); found != smooth_.end()) {
            found->second.lastFrame = frame_;
            return &found->second;
        }
        const size_t count = static_cast<size_t>(w) * h;
        if (stretchedPixels_ + count > kMaxStretchedPixels) return nullptr;
        Smooth made;
        made.pixels.assign(count, 0);
        made.lastFrame = frame_;
        SDL_Surface* from =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(entry.argb.data()), entry.width,
                                               entry.height, 32, entry.width * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* to =
            SDL_CreateRGBSurfaceWithFormatFrom(made.pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Rect src{quad.srcX, quad.srcY, quad.srcW, quad.srcH};
        const bool stretched = from && to && SDL_SoftStretchLinear(from, &src, to, nullptr) == 0;
        if (from) SDL_FreeSurface(from);
        if (to) SDL_FreeSurface(to);
        if (!stretched) return nullptr;
        stretchedPixels_ += count;
        return &smooth_.emplace(key, std::move(made)).first->second;
    }

    static void Modulate(SDL_Texture* texture, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
    }

    // The copy of the quad's texels stretched (and mirrored) to w x h and multiplied by `tint`, made
    // on its second request (or the first, when `now`), so a tint that changes every frame (a fade)
    // is left to the renderer; null while it is not worth making or the budget is spent.
    const Stretched* Stretch(const Texture& source, const CopyQuad& quad, int w, int h, uint32_t tint,
                             bool now) {
        auto uploaded = textures_.find(source.id());
        if (uploaded == textures_.end() || uploaded->second.argb.empty()) return nullptr;
        const Entry& entry = uploaded->second;
        const StretchKey key{source.id(), entry.version, quad.srcX,  quad.srcY, quad.srcW, quad.srcH, w,
                             h,           quad.flipX,    quad.flipY, tint};
        if (auto found = stretched_.find(key); found != stretched_.end()) {
            found->second.lastFrame = frame_;
            return &found->second;
        }
        // A first request is only noted, in a fixed table: a sprite whose size changes every frame
        // (a zoom, a growing particle) makes no entry at all.
        const size_t hash = StretchKeyHash{}(key);
        size_t& seen = seen_[hash % seen_.size()];
        const bool second = seen == hash;
        seen = hash;
        const size_t pixels = static_cast<size_t>(w) * h;
        if ((!second && !now) || stretchedPixels_ + pixels > kMaxStretchedPixels) return nullptr;

        columns_.resize(static_cast<size_t>(w));
        rows_.resize(static_cast<size_t>(h));
        NearestTexels(quad.srcW, w, columns_);
        NearestTexels(quad.srcH, h, rows_);
        staging_.resize(pixels);
        // The tint multiplies each channel as the renderer's colour and alpha modulation does.
        const bool tinted = tint != 0xFFFFFFFFu;
        const uint32_t ta = tint >> 24, tr = (tint >> 16) & 0xFF, tg = (tint >> 8) & 0xFF, tb = tint & 0xFF;
        bool opaque = true;
        for (int y = 0; y < h; ++y) {
            const int sy = quad.srcY + rows_[static_cast<size_t>(quad.flipY ? h - 1 - y : y)];
            const uint32_t* row = entry.argb.data() + static_cast<size_t>(sy) * entry.width;
            uint32_t* out = staging_.data() + static_cast<size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                uint32_t pixel = row[quad.srcX + columns_[static_cast<size_t>(quad.flipX ? w - 1 - x : x)]];
                if (tinted) {
                    pixel = ((pixel >> 24) * ta / 255) << 24 | (((pixel >> 16) & 0xFF) * tr / 255) << 16 |
                            (((pixel >> 8) & 0xFF) * tg / 255) << 8 | ((pixel & 0xFF) * tb / 255);
                }
                opaque = opaque && (pixel >> 24) == 255;
                out[x] = pixel;
            }
        }
        SDL_Texture* texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!texture) return nullptr;
        SDL_UpdateTexture(texture, nullptr, staging_.data(), w * 4);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        // Every entry has its texture: made above, before the entry.
        Stretched& stretched = stretched_[key];
        stretched.lastFrame = frame_;
        stretched.texture = texture;
        stretched.opaque = opaque;
        stretchedPixels_ += pixels;
        if (surface_ && !opaque) {
            stretched.runs = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (stretched.runs) {
                for (int y = 0; y < h; ++y)
                    std::copy_n(staging_.data() + static_cast<size_t>(y) * w, w,
                                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(stretched.runs->pixels) +
                                                            static_cast<size_t>(y) * stretched.runs->pitch));
                SDL_SetSurfaceBlendMode(stretched.runs, SDL_BLENDMODE_BLEND);
                SDL_SetSurfaceRLE(stretched.runs, 1);
                stretchedPixels_ += pixels;
            }
        }
        return &stretched;
    }

    // Draws straight onto the offscreen surface, after everything queued before it.
    void BlitOntoSurface(SDL_Surface* picture, SDL_Rect dst, const DrawState& state) {
        SDL_RenderFlush(renderer_);
        SDL_Rect before;
        SDL_GetClipRect(surface_, &before);
        SDL_Rect clip{0, 0, surface_->w, surface_->h};
        if (state.clipped) clip = {state.clip.x, state.clip.y, state.clip.width, state.clip.height};
        SDL_SetClipRect(surface_, &clip);
        SDL_BlitSurface(picture, nullptr, surface_, &dst);
        SDL_SetClipRect(surface_, &before);
    }

    // Frees the copy of an entry about to be erased.
    void DropStretched(const Stretched& stretched) {
        if (!stretched.texture) return;
        int w = 0, h = 0;
        SDL_QueryTexture(stretched.texture, nullptr, nullptr, &w, &h);
        const size_t pixels = static_cast<size_t>(w) * h * (stretched.runs ? 2 : 1);
        stretchedPixels_ -= std::min(stretchedPixels_, pixels);
        SDL_DestroyTexture(stretched.texture);
        if (stretched.runs) SDL_FreeSurface(stretched.runs);
    }

    // Forgets copies not drawn for a while: a texture that changed, a zoom that moved on.
    void SweepStretched() {
        std::erase_if(stretched_, [&](auto& item) {
            if (frame_ - item.second.lastFrame < kStretchIdleFrames) return false;
            DropStretched(item.second);
            return true;
        });
        std::erase_if(smooth_, [&](auto& item) {
            if (frame_ - item.second.lastFrame < kStretchIdleFrames) return false;
            stretchedPixels_ -= std::min(stretchedPixels_, item.second.pixels.size());
            return true;
        });
    }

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
        // Offscreen, smooth textures keep theirs too, for the additive copies.
        if (software_ && (source.filterMode() == FilterMode::Point || surface_)) {
            entry.argb.assign(staging_.begin(), staging_.end());
        } else {
            entry.argb.clear();
        }
        SDL_SetTextureScaleMode(entry.texture, source.filterMode() == FilterMode::Point
                                                   ? SDL_ScaleModeNearest
                                                   : SDL_ScaleModeLinear);
        entry.version = source.version();
        return entry.texture;
    }

    SDL_Window* window_;
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    bool software_ = false;
    std::unordered_map<uint64_t, Entry> textures_;
    std::unordered_map<StretchKey, Stretched, StretchKeyHash> stretched_;
    std::unordered_map<StretchKey, Smooth, StretchKeyHash> smooth_;
    std::array<size_t, 4096> seen_{};
    size_t stretchedPixels_ = 0;
    uint32_t frame_ = 0;
    // The batch being drawn, valid inside Draw.
    std::span<const Vertex> vertices_;
    std::span<const uint32_t> indices_;
    bool converted_ = false;
    // The batch's texture while its turned quads may be filled here (see Fillable), and its blending.
    const Texture* source_ = nullptr;
    SDL_BlendMode filling_ = SDL_BLENDMODE_BLEND;
    SDL_Rect fillClip_{};
    std::vector<SDL_Vertex> sdlVertices_;
    std::vector<int> sdlIndices_;
    std::vector<uint32_t> staging_;
    std::vector<int> columns_;
    std::vector<int> rows_;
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
