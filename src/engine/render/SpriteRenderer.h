#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

// Draws a sprite at its object's transform: position, rotation about z and scale (a negative
// scale mirrors it), tinted by `color`.
class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::shared_ptr<Sprite> sprite) : sprite_(std::move(sprite)) {}

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);

    Color color = Color::white();
    bool flipX() const { return flipX_; }
    bool flipY() const { return flipY_; }
    void SetFlipX(bool value);
    void SetFlipY(bool value);

    // World bounds of the sprite as drawn (empty without a sprite).
    Rect bounds() const { return worldBounds(); }

    Rect worldBounds() const override;
    void Draw(const RenderView& view) override;

private:
    std::shared_ptr<Sprite> sprite_;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace engine
