/*
 * Turns a pixel rectangle of a texture into the world-unit bounds and texture coordinates needed
 * to draw it as a quad. The coordinate methods read the texture's size, so they need a non-null
 * texture, which both Create overloads ensure by returning null without one. Results are computed
 * on each call from fields set at construction.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture> texture, const Rect& rect, Vector2 pivot, float pixelsPerUnit,
               SpriteBorder border)
    : texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f),
      border_(border) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, const Rect& rect, Vector2 pivot,
                                       float pixelsPerUnit, SpriteBorder border) {
    if (!texture) return nullptr;
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit, border);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vector2 pivot, float pixelsPerUnit) {
    if (!texture) return nullptr;
    // Measured before the pointer is moved into the sprite below.
    Rect rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

// A 200 x 100 pixel rectangle at 100 pixels per unit with a centred pivot gives {-1, -0.5, 2, 1}.
Rect Sprite::localBounds() const {
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

float Sprite::uMin() const {
    return texture_->width() ? rect_.x / texture_->width() : 0.0f;
}
float Sprite::uMax() const {
    return texture_->width() ? rect_.xMax() / texture_->width() : 0.0f;
}
// The rectangle counts rows from the bottom; texture coordinates count them from the top.
float Sprite::vTop() const {
    return texture_->height() ? 1.0f - rect_.yMax() / texture_->height() : 0.0f;
}
// In a texture 100 high, a rectangle with y 20 and height 30 has vTop 0.5 and vBottom 0.8.
float Sprite::vBottom() const {
    return texture_->height() ? 1.0f - rect_.y / texture_->height() : 0.0f;
}

}  // namespace engine
