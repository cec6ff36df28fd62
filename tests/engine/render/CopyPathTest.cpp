// Axis-aligned sprites on the software output go through rectangle copies; these tests hold the
// copies to what the triangle path draws for the same vertices.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SdlGeometry.h"
#include "engine/render/CopyQuad.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

namespace tessera::test {
namespace {

using engine::Color;
using engine::CopyQuad;
using engine::Vertex;

constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};

// Corners top-left, top-right, bottom-right, bottom-left with the given texture coordinates.
std::array<Vertex, 4> Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                           Color c = Color::white()) {
    return {Vertex{{x0, y0}, {u0, v0}, c}, Vertex{{x1, y0}, {u1, v0}, c}, Vertex{{x1, y1}, {u1, v1}, c},
            Vertex{{x0, y1}, {u0, v1}, c}};
}

TEST(CopyQuad, AxisAlignedQuadsOfWholeTexelsAreCopiesWithTheirMirroring) {
    struct Case {
        const char* name;
        std::array<Vertex, 4> quad;
        bool match;
        int srcX, srcY, srcW, srcH;
        bool flipX, flipY;
    };
    // A 64 x 32 texture: u steps of 1/64, v steps of 1/32.
    const Case cases[] = {
        {"plain", Quad(10, 20, 42, 52, 0, 0, 0.5f, 1), true, 0, 0, 32, 32, false, false},
        {"cell", Quad(-5.5f, 3.25f, 100.1f, 90, 0.25f, 0.5f, 0.75f, 1), true, 16, 16, 32, 16, false, false},
        {"flipped by uv", Quad(0, 0, 8, 8, 0.5f, 1, 0, 0), true, 0, 0, 32, 32, true, true},
        {"mirrored by a negative scale", Quad(42, 20, 10, 52, 0, 0, 0.5f, 1), true, 0, 0, 32, 32, true,
         false},
        {"between texel edges", Quad(0, 0, 8, 8, 0.1f, 0, 0.5f, 1), false},
        {"outside the texture", Quad(0, 0, 8, 8, 0.5f, 0, 1.5f, 1), false},
        {"no width", Quad(5, 0, 5, 8, 0, 0, 1, 1), false},
        {"beyond any output", Quad(-3e9f, 0, 3e9f, 8, 0, 0, 1, 1), false},
        {"not a number", Quad(std::nanf(""), 0, 8, 8, 0, 0, 1, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyQuad q;
        ASSERT_EQ(engine::MatchCopyQuad(c.quad, kQuad, 0, 64, 32, q), c.match);
        if (!c.match) continue;
        EXPECT_EQ((std::array<int, 4>{q.srcX, q.srcY, q.srcW, q.srcH}),
                  (std::array<int, 4>{c.srcX, c.srcY, c.srcW, c.srcH}));
        EXPECT_EQ(q.flipX, c.flipX);
        EXPECT_EQ(q.flipY, c.flipY);
        EXPECT_LT(q.left, q.right);
        EXPECT_LT(q.top, q.bottom);
    }
}

TEST(CopyQuad, RotatedShadedOrDifferentlyIndexedQuadsStayTriangles) {
    CopyQuad q;
    auto rotated = Quad(0, 0, 10, 10, 0, 0, 1, 1);
    rotated[1].position = {10, 1};
    EXPECT_FALSE(engine::MatchCopyQuad(rotated, kQuad, 0, 8, 8, q));
    auto shaded = Quad(0, 0, 10, 10, 0, 0, 1, 1);
    shaded[2].color = Color::red();
    EXPECT_FALSE(engine::MatchCopyQuad(shaded, kQuad, 0, 8, 8, q));
    // Quarter turn: the texture's rows run down the output's columns.
    auto turned = Quad(0, 0, 10, 10, 0, 0, 1, 1);
    turned[0].uv = {0, 1};
    turned[1].uv = {0, 0};
    turned[2].uv = {1, 0};
    turned[3].uv = {1, 1};
    EXPECT_FALSE(engine::MatchCopyQuad(turned, kQuad, 0, 8, 8, q));
    const auto plain = Quad(0, 0, 10, 10, 0, 0, 1, 1);
    const uint32_t strip[6] = {0, 1, 2, 2, 3, 0};
    EXPECT_FALSE(engine::MatchCopyQuad(plain, strip, 0, 8, 8, q));
    const uint32_t beyond[6] = {2, 3, 4, 2, 4, 5};
    EXPECT_FALSE(engine::MatchCopyQuad(plain, beyond, 0, 8, 8, q)) << "indices past the vertices";
    EXPECT_FALSE(engine::MatchCopyQuad(plain, std::span<const uint32_t>(kQuad, 3), 0, 8, 8, q));
}

TEST(CopyQuad, NearestTexelsCoverEverySourceTexelInOrder) {
    struct Case {
        int src, dst;
        std::vector<int> want;
    };
    for (const Case& c : {Case{4, 4, {0, 1, 2, 3}}, Case{2, 5, {0, 0, 0, 1, 1}}, Case{2, 4, {0, 0, 1, 1}},
                          Case{4, 2, {1, 3}}, Case{3, 7, {0, 0, 1, 1, 1, 2, 2}}}) {
        std::vector<int> got(static_cast<size_t>(c.dst), -1);
        engine::NearestTexels(c.src, c.dst, got);
        EXPECT_EQ(got, c.want) << c.src << " -> " << c.dst;
    }
    // A tile of 32 texels at 103 pixels: each texel covers three or four pixels, none is skipped.
    std::vector<int> got(103);
    engine::NearestTexels(32, 103, got);
    for (size_t i = 1; i < got.size(); ++i)
        ASSERT_TRUE(got[i] == got[i - 1] || got[i] == got[i - 1] + 1) << i;
    EXPECT_EQ(got.front(), 0);
    EXPECT_EQ(got.back(), 31);
}

// A picture with a different colour in every texel, translucent texels and a transparent column.
std::shared_ptr<engine::Texture> Checker(int w, int h, bool translucent) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 37 + 20);
            p[1] = static_cast<uint8_t>(y * 53 + 10);
            p[2] = static_cast<uint8_t>((x + y) % 2 ? 230 : 40);
            p[3] = !translucent ? 255 : x == 1 ? 0 : (x + y) % 3 == 0 ? 128 : 255;
        }
    auto texture = engine::Texture::FromRGBA(w, h, rgba);
    texture->SetFilterMode(engine::FilterMode::Point);
    return texture;
}

struct Scene {
    std::shared_ptr<engine::Texture> texture;
    engine::BlendMode blend = engine::BlendMode::Alpha;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    void Add(const std::array<Vertex, 4>& quad) {
        const auto base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), quad.begin(), quad.end());
        for (uint32_t i : kQuad)
            indices.push_back(base + i);
    }
};

// The same quad with its corners in reading order: a quad mirrored by its positions becomes one
// mirrored by its texture coordinates, which is the same picture.
std::array<Vertex, 4> Upright(std::array<Vertex, 4> q) {
    if (q[0].position.x > q[1].position.x) {
        std::swap(q[0], q[1]);
        std::swap(q[3], q[2]);
    }
    if (q[0].position.y > q[3].position.y) {
        std::swap(q[0], q[3]);
        std::swap(q[1], q[2]);
    }
    return q;
}

// What the triangle path draws: the same quads handed to the software renderer as triangles, upright
// (the renderer's own rectangle detection drops a texel column of quads given mirrored by position).
std::vector<uint8_t> DrawnByTriangles(const Scene& scene, int w, int h, const engine::ClipRect* clip) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                             scene.texture->width(), scene.texture->height());
    SDL_UpdateTexture(texture, nullptr, scene.texture->rgba().data(), scene.texture->width() * 4);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(
        texture, scene.blend == engine::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 30, 60, 90, 255);
    SDL_RenderClear(renderer);
    std::vector<Vertex> upright;
    for (size_t i = 0; i + 4 <= scene.vertices.size(); i += 4) {
        const auto q =
            Upright({scene.vertices[i], scene.vertices[i + 1], scene.vertices[i + 2], scene.vertices[i + 3]});
        upright.insert(upright.end(), q.begin(), q.end());
    }
    SdlRenderGeometry(renderer, texture, upright, scene.indices);
    SDL_RenderFlush(renderer);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
    // A clip shows the unclipped picture inside it and nothing outside. (The renderer's own
    // stretched copies move texels where a clip cuts them, so the clip is applied afterwards.)
    for (int y = 0; clip && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x >= clip->x && x < clip->x + clip->width && y >= clip->y && y < clip->y + clip->height)
                continue;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = 30;
            p[1] = 60;
            p[2] = 90;
        }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return rgba;
}

struct Difference {
    int pixels = 0;   // pixels off by more than the screenshot tests' tolerance
    int largest = 0;  // largest channel difference
    std::string first;
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w) {
    Difference d;
    for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(a[i + c] - b[i + c]));
        d.largest = std::max(d.largest, worst);
        if (worst > 3 && d.pixels++ == 0) {
            const int px = static_cast<int>(i / 4);
            d.first = "first at " + std::to_string(px % w) + ", " + std::to_string(px / w);
        }
    }
    return d;
}

struct PathCase {
    const char* name;
    Scene scene;
    bool clipped = false;
};

// Tiles stretched to fractional sizes at fractional places, across every edge of the output, flipped,
// tinted, faded, added, and a copy at its own size, each compared with the triangle path over
// several frames: the first copies go straight to the renderer, later ones through the stretched copies.
TEST(CopyPath, AxisAlignedSpritesLookAsTheTrianglePathDrewThem) {
    constexpr int kW = 160, kH = 90;
    std::vector<PathCase> cases;
    {
        PathCase c{"stretched tiles across every edge"};
        c.scene.texture = Checker(8, 8, true);
        for (float y = -9.3f; y < kH; y += 25.7f)
            for (float x = -11.6f; x < kW; x += 25.7f)
                c.scene.Add(Quad(x, y, x + 25.7f, y + 25.7f, 0, 0, 1, 1));
        cases.push_back(std::move(c));
    }
    {
        PathCase c{"opaque cells of a sheet, mirrored both ways"};
        c.scene.texture = Checker(16, 8, false);
        c.scene.Add(Quad(3.2f, 4.9f, 63.6f, 64.1f, 0.5f, 0, 0, 1));
        c.scene.Add(Quad(150.5f, 10, 70.25f, 80.75f, 0.5f, 1, 1, 0));
        cases.push_back(std::move(c));
    }
    {
        PathCase c{"tinted and faded"};
        c.scene.texture = Checker(8, 8, true);
        c.scene.Add(Quad(10, 10, 70, 70, 0, 0, 1, 1, Color(1, 0.5f, 0.25f, 1)));
        c.scene.Add(Quad(40.5f, 20.5f, 120, 88, 0, 0, 1, 1, Color(0.8f, 1, 1, 0.5f)));
        cases.push_back(std::move(c));
    }
    {
        PathCase c{"additive"};
        c.scene.texture = Checker(8, 8, true);
        c.scene.blend = engine::BlendMode::Additive;
        c.scene.Add(Quad(5, 5, 100, 60, 0, 0, 1, 1));
        c.scene.Add(Quad(50, 30, 155, 85, 0, 0, 1, 1, Color(1, 1, 1, 0.6f)));
        cases.push_back(std::move(c));
    }
    {
        PathCase c{"at its own size, and under a clip"};
        c.scene.texture = Checker(8, 8, true);
        c.scene.Add(Quad(20, 30, 28, 38, 0, 0, 1, 1));
        c.scene.Add(Quad(-3, 80, 5, 88, 0, 0, 1, 1));
        c.scene.Add(Quad(40, 10, 130, 80, 0, 0, 1, 1));
        c.clipped = true;
        cases.push_back(std::move(c));
    }
    const engine::ClipRect clip{50, 20, 60, 40};
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> want = DrawnByTriangles(c.scene, kW, kH, c.clipped ? &clip : nullptr);
        auto device = engine::RenderDevice::CreateOffscreen(kW, kH);
        ASSERT_NE(device, nullptr);
        engine::DrawState state;
        state.texture = c.scene.texture.get();
        state.blend = c.scene.blend;
        state.clipped = c.clipped;
        state.clip = clip;
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            device->BeginFrame(Color::FromBytes(30, 60, 90));
            device->Draw(state, c.scene.vertices, c.scene.indices);
            std::vector<uint8_t> got;
            int w = 0, h = 0;
            ASSERT_TRUE(device->ReadPixels(got, w, h));
            const Difference d = Compare(got, want, kW);
            EXPECT_EQ(d.pixels, 0) << d.first << ", largest difference " << d.largest;
        }
    }
}

// Stretched copies are remembered between frames; they must follow the texture's applied pixels.
TEST(CopyPath, AStretchedSpriteShowsNewPixelsOnceApplied) {
    auto device = engine::RenderDevice::CreateOffscreen(40, 40);
    ASSERT_NE(device, nullptr);
    auto texture = engine::Texture::FromRGBA(2, 2, std::vector<uint8_t>(16, 255));
    texture->SetFilterMode(engine::FilterMode::Point);
    engine::DrawState state;
    state.texture = texture.get();
    const auto quad = Quad(4, 4, 36, 36, 0, 0, 1, 1);
    const auto centre = [&] {
        device->BeginFrame(Color::black());
        device->Draw(state, quad, kQuad);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(device->ReadPixels(rgba, w, h));
        // Top-left texel, which the pixel (10, 10) shows.
        const uint8_t* p = &rgba[(10 * 40 + 10) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(centre(), (std::array<int, 3>{255, 255, 255})) << "frame " << frame;
    texture->SetPixel(0, 1, Color::FromBytes(200, 0, 0));
    EXPECT_EQ(centre(), (std::array<int, 3>{255, 255, 255})) << "not applied yet";
    texture->Apply();
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(centre(), (std::array<int, 3>{200, 0, 0})) << "frame " << frame << " after Apply";
}

}  // namespace
}  // namespace tessera::test
