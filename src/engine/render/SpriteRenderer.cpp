#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/RenderQueue.h"

namespace engine {

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    MarkBoundsDirty();
}

void SpriteRenderer::SetFlipX(bool value) {
    if (value == flipX_) return;
    flipX_ = value;
    MarkBoundsDirty();
}

void SpriteRenderer::SetFlipY(bool value) {
    if (value == flipY_) return;
    flipY_ = value;
    MarkBoundsDirty();
}

namespace {
// Flipping mirrors the sprite about its pivot, like a negative scale.
Rect FlippedLocalBounds(const Sprite& sprite, bool flipX, bool flipY) {
    Rect r = sprite.localBounds();
    if (flipX) r.x = -r.xMax();
    if (flipY) r.y = -r.yMax();
    return r;
}
}  // namespace

Rect SpriteRenderer::worldBounds() const {
    if (!sprite_ || !sprite_->texture()) return {};
    Rect local = FlippedLocalBounds(*sprite_, flipX_, flipY_);
    const Transform::Affine& m = transform()->worldMatrix();
    Vector2 corners[4] = {m.Apply({local.xMin(), local.yMin()}), m.Apply({local.xMax(), local.yMin()}),
                          m.Apply({local.xMax(), local.yMax()}), m.Apply({local.xMin(), local.yMax()})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vector2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void SpriteRenderer::Draw(const RenderView& view) {
    if (!sprite_ || !sprite_->texture() || color.a <= 0.0f) return;
    const Sprite& s = *sprite_;
    Rect local = s.localBounds();
    float u0 = s.uMin(), u1 = s.uMax(), vTop = s.vTop(), vBottom = s.vBottom();
    if (flipX_) {
        local.x = -local.xMax();
        std::swap(u0, u1);
    }
    if (flipY_) {
        local.y = -local.yMax();
        std::swap(vTop, vBottom);
    }
    const Transform::Affine& m = transform()->worldMatrix();
    Vertex quad[4] = {
        {view.ToPixel(m.Apply({local.xMin(), local.yMax()})), {u0, vTop}, color},
        {view.ToPixel(m.Apply({local.xMax(), local.yMax()})), {u1, vTop}, color},
        {view.ToPixel(m.Apply({local.xMax(), local.yMin()})), {u1, vBottom}, color},
        {view.ToPixel(m.Apply({local.xMin(), local.yMin()})), {u0, vBottom}, color},
    };
    static constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    DrawState state;
    state.texture = s.texture().get();
    state.blend = blendMode();
    RenderQueue::Instance().Add(sortKey(), state, quad, kQuad, creationNumber());
}

}  // namespace engine
