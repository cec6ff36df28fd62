#pragma once

#include <cstdint>
#include <span>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

namespace engine {

class Texture;

enum class BlendMode : uint8_t {
    Alpha,     // src * srcAlpha + dst * (1 - srcAlpha)
    Additive,  // src * srcAlpha + dst
};

// One vertex in output pixels: origin at the top-left corner of the output, y grows downwards.
// uv is in [0, 1] with v = 0 on the top row of the texture image.
struct Vertex {
    Vector2 position;
    Vector2 uv;
    Color color = Color::white();
};

// A scissor rectangle in output pixels (same space as Vertex::position).
struct ClipRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Everything of the World pass draws before everything of the Overlay pass.
enum class RenderPass : uint8_t { World = 0, Overlay = 1 };

// Draw order within a frame: pass, then layer, then order, then submission order (stable).
// World pass: layer is a sorting layer value (SortingLayer::GetLayerValueFromName) and order the
// sorting order, exactly as sprite renderers use them, so world-space interface elements interleave
// with sprites. Overlay pass: layer is the canvas sort order.
struct SortKey {
    RenderPass pass = RenderPass::World;
    int layer = 0;
    int order = 0;
};

// The frame's draw list. Submit during the Render phase of the engine frame (a hook on
// Phase::Render or anything it calls); the list is sorted and flushed to the output in the
// Present phase. With no output open, submissions are dropped.
// Main thread only. The texture must stay alive until the Present phase of that frame.
class Graphics {
public:
    // Output size in pixels (the drawable size, so HiDPI screens report their real pixels); valid
    // whenever an output is open, between frames too. 0 without one.
    static int screenWidth();
    static int screenHeight();

    // Triangles: every three indices form one triangle. A null texture draws flat colour.
    static void DrawTriangles(const SortKey& key, const Texture* texture, BlendMode blend,
                              std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                              const ClipRect* clip = nullptr);

    // A quad given as top-left, top-right, bottom-right, bottom-left.
    static void DrawQuad(const SortKey& key, const Texture* texture, BlendMode blend, const Vertex (&quad)[4],
                         const ClipRect* clip = nullptr);

    // True while submissions are accepted.
    static bool isAcceptingDraws();
};

}  // namespace engine
