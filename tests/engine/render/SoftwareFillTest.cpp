// On the software output, additive quads of smooth textures are added straight onto the surface
// and turned quads are filled there; these tests hold both to what the software renderer itself
// draws for the same vertices.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SdlGeometry.h"
#include "engine/render/AdditiveCopy.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

namespace tessera::test {
namespace {

using engine::Color;
using engine::Vertex;

// Two triangles sharing the diagonal from corner 0 to corner 2, for corners given clockwise from
// the top left.
constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
// The reference surface and the device output both use this size, and Differences turns a byte
// index into a position with kW.
constexpr int kW = 160, kH = 90;
// Must stay equal to the clear colour written out in DrawnBySdl, or each uncovered pixel would
// differ.
const Color kBackground = Color::FromBytes(30, 60, 200);

// White, alpha falling off from the centre: the particles' soft disc.
std::shared_ptr<engine::Texture> SoftDisc(int size) {
    // All bytes start at 255, so the loop only has to write alpha and the colour stays white.
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 255);
    const float r = static_cast<float>(size) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // For size 16 the radius is 8: texel (8, 8) gets alpha 255, (4, 8) gets 0.5 * 0.5 *
            // 255 = 64 and (0, 8) gets 0. The corners lie beyond the radius and would go negative
            // without the clamp.
            const float a = std::clamp(1.0f - std::hypot(x - r, y - r) / r, 0.0f, 1.0f);
            rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] =
                static_cast<uint8_t>(std::lround(a * a * 255));
        }
    auto texture = engine::Texture::FromRGBA(size, size, rgba);
    texture->SetFilterMode(engine::FilterMode::Bilinear);
    return texture;
}

// Every texel a different colour, some translucent, a transparent column.
std::shared_ptr<engine::Texture> Colours(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // The cast wraps past 255: at x = 7, 7 * 37 + 20 = 279 becomes 23, which still differs
            // from the other columns of an 8-wide picture.
            p[0] = static_cast<uint8_t>(x * 37 + 20);
            p[1] = static_cast<uint8_t>(y * 53 + 10);
            p[2] = static_cast<uint8_t>((x + y) % 2 ? 230 : 40);
            // Zero, half and full alpha all occur, so the blending is tried at both ends and
            // between them.
            p[3] = x == 1 ? 0 : (x + y) % 3 == 0 ? 128 : 255;
        }
    auto texture = engine::Texture::FromRGBA(w, h, rgba);
    texture->SetFilterMode(engine::FilterMode::Bilinear);
    return texture;
}

// One batch of quads that goes unchanged to both the device and the SDL reference, so any
// difference comes from the drawing.
struct Scene {
    std::shared_ptr<engine::Texture> texture;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    void Add(float x0, float y0, float x1, float y1, Color c = Color::white(), float u0 = 0, float v0 = 0,
             float u1 = 1, float v1 = 1) {
        // Taken before the insert, so it is the index of this quad's first vertex: the second quad
        // gets 4, 5, 6, 4, 6, 7.
        const auto base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), {Vertex{{x0, y0}, {u0, v0}, c}, Vertex{{x1, y0}, {u1, v0}, c},
                                         Vertex{{x1, y1}, {u1, v1}, c}, Vertex{{x0, y1}, {u0, v1}, c}});
        for (uint32_t i : kQuad)
            indices.push_back(base + i);
    }
    // A quad turned by `degrees` about its centre: never a rectangle copy.
    void AddTurned(float cx, float cy, float half, float degrees, Color c) {
        // The unit quad is a placeholder that supplies texture coordinates, colour and indices;
        // the loop below then overwrites its four positions.
        Add(0, 0, 1, 1, c);
        // With y growing downwards, positive degrees turn clockwise on screen. For centre (60,
        // 45), half 20 and 30 degrees, the first corner (-20, -20) lands at about (52.7, 17.7).
        const float s = std::sin(degrees * 3.14159265f / 180), k = std::cos(degrees * 3.14159265f / 180);
        // Same order as the corners in Add, so the picture turns with the quad instead of being
        // mirrored or folded.
        const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        for (int i = 0; i < 4; ++i) {
            Vertex& v = vertices[vertices.size() - 4 + static_cast<size_t>(i)];
            v.position = {cx + corners[i][0] * k - corners[i][1] * s,
                          cy + corners[i][0] * s + corners[i][1] * k};
        }
    }
};

// The same vertices given to the software renderer itself.
std::vector<uint8_t> DrawnBySdl(const Scene& scene, const engine::ClipRect* clip,
                                engine::BlendMode blend = engine::BlendMode::Additive) {
    // The software renderer draws into this surface's memory, so the surface has to outlive the
    // renderer and is freed last.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    // ABGR8888 names a packed 32-bit value; on a little-endian machine its bytes lie in memory as
    // R, G, B, A, the layout of rgba().
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                             scene.texture->width(), scene.texture->height());
    SDL_UpdateTexture(texture, nullptr, scene.texture->rgba().data(), scene.texture->width() * 4);
    // The filter is read from the scene's texture, so a test that changes it there changes the
    // reference too.
    SDL_SetTextureScaleMode(texture, scene.texture->filterMode() == engine::FilterMode::Point
                                         ? SDL_ScaleModeNearest
                                         : SDL_ScaleModeLinear);
    // Any mode other than Additive is drawn here as ordinary alpha blending.
    SDL_SetTextureBlendMode(texture,
                            blend == engine::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    // The same bytes as kBackground.
    SDL_SetRenderDrawColor(renderer, 30, 60, 200, 255);
    SDL_RenderClear(renderer);
    if (clip) {
        const SDL_Rect r{clip->x, clip->y, clip->width, clip->height};
        SDL_RenderSetClipRect(renderer, &r);
    }
    SdlRenderGeometry(renderer, texture, scene.vertices, scene.indices);
    // SDL may queue its drawing; the flush carries it out before the clip is lifted and the pixels
    // are read.
    SDL_RenderFlush(renderer);
    SDL_RenderSetClipRect(renderer, nullptr);
    std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4);
    // RGBA32 means bytes in R, G, B, A order on any machine, which is how Differences reads both
    // buffers.
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), kW * 4);
    // Alpha is made uniform; it takes no part in the comparison.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return rgba;
}

// Pixels that differ, and where the first one is.
std::string Differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    // An empty result means equal, so comparing with "" makes gtest print the whole report when
    // the images differ.
    int count = 0;
    std::string first;
    for (size_t i = 0; i + 3 < std::min(got.size(), want.size()); i += 4) {
        // Three bytes only: colour counts and alpha is ignored.
        if (std::equal(&got[i], &got[i] + 3, &want[i])) continue;
        if (count++ == 0) {
            // Pixel 1930 is reported as 10, 12, since 1930 = 12 * 160 + 10.
            const int px = static_cast<int>(i / 4);
            first = " first at " + std::to_string(px % kW) + ", " + std::to_string(px / kW) + ": got " +
                    std::to_string(got[i]) + "," + std::to_string(got[i + 1]) + "," +
                    std::to_string(got[i + 2]) + " want " + std::to_string(want[i]) + "," +
                    std::to_string(want[i + 1]) + "," + std::to_string(want[i + 2]);
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ;" + first;
}

// Over several frames (the first stretches each size, later ones reuse it) the device's output is
// the renderer's own, pixel for pixel.
TEST(AdditiveCopies, SmoothAdditiveQuadsLookAsTheRendererDrewThem) {
    struct Case {
        const char* name;
        Scene scene;
        bool clipped = false;
    };
    std::vector<Case> cases;
    {
        Case c{"soft discs at fractional places and sizes, overlapping and across every edge"};
        c.scene.texture = SoftDisc(16);
        int i = 0;
        for (float y = -12.3f; y < kH; y += 17.9f)
            for (float x = -9.6f; x < kW; x += 13.1f, ++i) {
                // Sizes run from 8.4 to 46 while the columns are 13.1 apart, so most discs overlap
                // their neighbours. Starting below zero and running up to the far sides makes them
                // cross all four edges.
                const float size = 8.4f + static_cast<float>(i % 9) * 4.7f;
                c.scene.Add(x, y, x + size, y + size,
                            Color(1, 0.3f + 0.07f * (i % 10), 0.1f, 0.2f + 0.08f * (i % 10)));
            }
        cases.push_back(std::move(c));
    }
    {
        Case c{"a coloured picture: full, tinted, faded, at its own size, and one cell of it"};
        c.scene.texture = Colours(8, 8);
        // An 8 x 8 picture stretched to 95 x 55, then tinted at fractional places, then at exactly
        // 8 x 8 pixels.
        c.scene.Add(5, 5, 100, 60);
        c.scene.Add(50.5f, 30.25f, 155, 85, Color(0.8f, 1, 0.5f, 0.6f));
        c.scene.Add(20, 60, 28, 68);
        // These coordinates select texels 2 to 6 across and 4 to 8 down (0.25 * 8 = 2, 0.5 * 8 =
        // 4), so sampling starts and ends inside the picture.
        c.scene.Add(120.7f, 3.2f, 151.1f, 40.9f, Color::white(), 0.25f, 0.5f, 0.75f, 1);
        cases.push_back(std::move(c));
    }
    {
        Case c{"turned quads between upright ones"};
        c.scene.texture = SoftDisc(24);
        // Upright and turned quads alternate within one Draw call, so the device has to handle
        // both kinds in the same batch.
        c.scene.Add(10, 10, 40, 40, Color(0, 1, 1, 0.9f));
        c.scene.AddTurned(60, 45, 20, 30, Color(1, 0.5f, 0, 1));
        c.scene.Add(50, 20, 95, 65, Color(1, 1, 0.3f, 0.7f));
        c.scene.AddTurned(120, 45, 15, -50, Color(1, 1, 1, 0.5f));
        cases.push_back(std::move(c));
    }
    {
        Case c{"under a clip: inside it, cut by it and outside it"};
        c.scene.texture = SoftDisc(16);
        // The clip below covers x 50 to 110 and y 20 to 60. The first quad lies inside it, the
        // second is cut at its left and top, and the third ends at 30, outside.
        c.scene.Add(60, 30, 80, 50, Color(1, 0.8f, 0.2f, 1));
        c.scene.Add(40.5f, 10.5f, 70.5f, 40.5f, Color(0.2f, 1, 0.8f, 1));
        c.scene.Add(2, 2, 30, 30);
        c.clipped = true;
        cases.push_back(std::move(c));
    }
    const engine::ClipRect clip{50, 20, 60, 40};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One reference serves all frames of a case, since each frame must give the same picture.
        const std::vector<uint8_t> want = DrawnBySdl(c.scene, c.clipped ? &clip : nullptr);
        auto device = engine::RenderDevice::CreateOffscreen(kW, kH);
        ASSERT_NE(device, nullptr);
        engine::DrawState state;
        state.texture = c.scene.texture.get();
        state.blend = engine::BlendMode::Additive;
        state.clipped = c.clipped;
        // Set for every case; state.clipped decides whether it applies.
        state.clip = clip;
        for (int frame = 0; frame < 3; ++frame) {
            // Clearing each frame matters for additive drawing: without it the light of earlier
            // frames would add up.
            device->BeginFrame(kBackground);
            device->Draw(state, c.scene.vertices, c.scene.indices);
            std::vector<uint8_t> got;
            int w = 0, h = 0;
            ASSERT_TRUE(device->ReadPixels(got, w, h));
            EXPECT_EQ(Differences(got, want), "") << "frame " << frame;
        }
    }
}

// Turned quads (feathers, thrown weapons) of either blending, smooth or blocky, tinted and faded,
// across the output's edges and a clip, between upright quads.
TEST(TurnedQuads, TurnedQuadsLookAsTheRendererDrewThem) {
    struct Case {
        const char* name;
        engine::BlendMode blend;
        engine::FilterMode filter;
        bool clipped;
    };
    // Both blend modes meet both filters without a clip, except smooth additive, which appears
    // under the clip; blocky alpha blending is tried both ways.
    const Case cases[] = {
        {"blended, blocky", engine::BlendMode::Alpha, engine::FilterMode::Point, false},
        {"blended, smooth", engine::BlendMode::Alpha, engine::FilterMode::Bilinear, false},
        {"added, blocky", engine::BlendMode::Additive, engine::FilterMode::Point, false},
        {"added, smooth, under a clip", engine::BlendMode::Additive, engine::FilterMode::Bilinear, true},
        {"blended, blocky, under a clip", engine::BlendMode::Alpha, engine::FilterMode::Point, true},
    };
    const engine::ClipRect clip{30, 15, 90, 50};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.texture = Colours(8, 8);
        // Colours leaves the texture on Bilinear, so the case's filter is set afterwards.
        // DrawnBySdl reads it back from the texture and samples the same way.
        scene.texture->SetFilterMode(c.filter);
        int i = 0;
        for (float y = -6.5f; y < kH + 6; y += 14.3f)
            for (float x = -7.25f; x < kW + 6; x += 16.9f, ++i) {
                // Neighbours in a row differ by 23 degrees: 7, 30, 53 and so on, which gives edges
                // of many slopes.
                const float angle = 7.0f + 23.0f * static_cast<float>(i);
                const Color colour(1, 0.5f + 0.05f * (i % 10), 0.9f, 0.35f + 0.06f * (i % 11));
                // Upright quads cut by a clip are copies of the renderer's that move texels (the
                // copy path's own tests cover them); they stay off the clip's edges here.
                if (i % 5 == 4 && !c.clipped) {
                    scene.Add(x, y, x + 9.5f, y + 11.25f, colour);
                } else {
                    // Half sizes go from 5 to 16.5, so the larger quads overlap their neighbours.
                    // With alpha blending the result there depends on the order, so quads must be
                    // filled in index order.
                    scene.AddTurned(x, y, 5.0f + static_cast<float>(i % 6) * 2.3f, angle, colour);
                }
            }
        const std::vector<uint8_t> want = DrawnBySdl(scene, c.clipped ? &clip : nullptr, c.blend);
        auto device = engine::RenderDevice::CreateOffscreen(kW, kH);
        ASSERT_NE(device, nullptr);
        engine::DrawState state;
        state.texture = scene.texture.get();
        state.blend = c.blend;
        state.clipped = c.clipped;
        state.clip = clip;
        for (int frame = 0; frame < 2; ++frame) {
            device->BeginFrame(kBackground);
            device->Draw(state, scene.vertices, scene.indices);
            std::vector<uint8_t> got;
            int w = 0, h = 0;
            ASSERT_TRUE(device->ReadPixels(got, w, h));
            EXPECT_EQ(Differences(got, want), "") << "frame " << frame;
        }
    }
}

// Stretched pictures are remembered between frames; they must follow the texture's applied pixels.
TEST(AdditiveCopies, AStretchedPictureShowsNewPixelsOnceApplied) {
    auto device = engine::RenderDevice::CreateOffscreen(40, 40);
    ASSERT_NE(device, nullptr);
    // Sixteen bytes of 255 are four opaque white texels.
    auto texture = engine::Texture::FromRGBA(2, 2, std::vector<uint8_t>(16, 255));
    texture->SetFilterMode(engine::FilterMode::Bilinear);
    engine::DrawState state;
    state.texture = texture.get();
    state.blend = engine::BlendMode::Additive;
    Scene scene;
    // Two texels over 32 pixels give 16 pixels each. Pixel (5, 5) is 1.5 pixels in from the
    // corner, short of the first texel's centre, so no neighbour blends into it.
    scene.Add(4, 4, 36, 36);
    // Draws one whole frame on black, where adding leaves the texel's own colour, and returns the
    // pixel near the corner.
    const auto corner = [&] {
        device->BeginFrame(Color::black());
        device->Draw(state, scene.vertices, scene.indices);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(device->ReadPixels(rgba, w, h));
        // Near the top-left corner, which shows the top-left texel.
        const uint8_t* p = &rgba[(5 * 40 + 5) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Two frames, so the stretched picture has been both made and used again before the texels
    // change.
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_EQ(corner(), (std::array<int, 3>{255, 255, 255})) << "frame " << frame;
    // SetPixel alone must not show; the two checks below stand on either side of Apply.
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            texture->SetPixel(x, y, Color::FromBytes(200, 0, 0));
    EXPECT_EQ(corner(), (std::array<int, 3>{255, 255, 255})) << "not applied yet";
    texture->Apply();
    EXPECT_EQ(corner(), (std::array<int, 3>{200, 0, 0})) << "after Apply";
}

// The additive arithmetic: tint, then alpha, each over 255 rounded down; held at 255; alpha kept.
TEST(AdditiveCopies, TintedTexelsAddAsTheRendererAddsThem) {
    // Pixels are packed as 0xAARRGGBB, while the tint is listed as red, green, blue, alpha.
    struct Case {
        uint32_t texel, target;
        std::array<uint8_t, 4> tint;
        uint32_t want;
    };
    // Third case in full: red 200 * 128 / 255 = 100 plus 1 is 0x65, green 50 plus 2 is 0x34, blue
    // 200 plus 3 is 0xCB, and the target's alpha stays 0x00.
    const Case cases[] = {
        {0xFFFFFFFFu, 0x80102030u, {255, 255, 255, 255}, 0x80FFFFFFu},
        {0x80FF8040u,
         0xFF000000u,
         {255, 255, 255, 255},
         0xFF804020u},  // 255*128/255, 128*128/255 = 64, 64*128/255 = 32
        {0xFFC8C8C8u, 0x00010203u, {128, 64, 255, 255}, 0x006534CBu},   // 200*128/255 = 100, 200*64/255 = 50
        {0xFF646464u, 0x00F0F0F0u, {255, 255, 255, 128}, 0x00FFFFFFu},  // 100*128/255 = 50, held at 255
        {0x00FFFFFFu, 0x11223344u, {255, 255, 255, 255}, 0x11223344u},  // no alpha adds nothing
    };
    for (const Case& c : cases) {
        // AddTinted writes into its target, so each case works on a copy.
        uint32_t target = c.target;
        engine::AddTinted(&c.texel, 1, 1, 1, &target, 1, c.tint[0], c.tint[1], c.tint[2], c.tint[3]);
        // Hex makes the message match the way the table is written.
        EXPECT_EQ(target, c.want) << std::hex << c.texel << " onto " << c.target;
    }
}

}  // namespace
}  // namespace tessera::test
