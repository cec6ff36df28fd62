#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

// Draws a sprite at its object's transform: position, rotation about z and scale (a negative
// scale mirrors it), tinted by `color`.
//
// Tens of thousands of tiles show a few hundred sprites, so a renderer does not keep a shared
// pointer of its own: it points at one entry of a table of shown sprites (main thread only) that
// keeps each sprite alive while any renderer shows it.
class SpriteRenderer : public Renderer {
    // First, so that they fill the space the base class leaves after its fields.
    bool flipX_ = false;
    bool flipY_ = false;

public:
    SpriteRenderer();
    explicit SpriteRenderer(std::shared_ptr<Sprite> sprite);
    ~SpriteRenderer() override;
    SpriteRenderer(const SpriteRenderer&) = delete;
    SpriteRenderer& operator=(const SpriteRenderer&) = delete;

    const std::shared_ptr<Sprite>& sprite() const { return *sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    // Shows the sprite `other` shows, as SetSprite(other.sprite()) would, but
    // shares its entry without a table search (many tiles switching to one sprite).
    void ShowSpriteOf(const SpriteRenderer& other);

    // Distinct sprites some renderer shows (for tests and memory figures).
    static size_t shownSpriteCount();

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
    // Never null: the table's entry, or an empty pointer shared by renderers without a sprite.
    const std::shared_ptr<Sprite>* sprite_;
};

}  // namespace engine
