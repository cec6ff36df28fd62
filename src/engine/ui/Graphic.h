#pragma once

#include <span>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"

namespace engine {

class Canvas;
class RectTransform;
class Texture;

// What a graphic needs to draw itself this frame.
struct UIDrawContext {
    Transform::Affine localToPixel;  // the graphic's local space to output pixels (y down)
    SortKey key;
    const ClipRect* clip = nullptr;
    float alpha = 1.0f;  // from canvas groups above
    Canvas* canvas = nullptr;
};

// Collects a graphic's triangles in output pixels and submits one draw per run
// of the same texture. Buffers are reused across graphics and frames.
class UIMesh {
public:
    void Begin(const UIDrawContext& ctx);
    // Corners top-left, top-right, bottom-right, bottom-left.
    void Quad(const Texture* texture, const Vector2 (&corners)[4], float u0, float v0, float u1, float v1,
              const Color& color);
    // The same with corners already in output pixels.
    void PixelQuad(const Texture* texture, const Vector2 (&pixels)[4], float u0, float v0, float u1, float v1,
                   const Color& color);
    void Flush();

    size_t submittedQuads() const { return submittedQuads_; }

private:
    const UIDrawContext* ctx_ = nullptr;
    const Texture* texture_ = nullptr;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    size_t submittedQuads_ = 0;
};

// Base of everything an interface element draws: a colour, and whether the
// pointer can hit it.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;

    // Emits the graphic's triangles.
    virtual void Draw(const UIDrawContext& ctx, UIMesh& mesh) = 0;
    // Whether the (world-space) point hits the graphic; the rectangle by default.
    virtual bool HitTest(Vector2 world) const;

    // The colour tint selectables apply over `color` (buttons fade it on hover and press).
    Color tint = Color::white();
    Color drawColor(float alpha) const {
        Color c = color * tint;
        c.a *= alpha;
        return c;
    }
};

}  // namespace engine
