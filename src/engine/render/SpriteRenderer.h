#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer;

// One sprite that many renderers show together, read when they draw: changing it changes what
// every one of them shows at the cost of one assignment (the frames of an animated tile kind).
// Renderers join it with SpriteRenderer::ShowSlot and leave it when given a sprite of their own.
// Its entry lives while this handle or any renderer showing it does, so renderers may outlive
// the handle.
class SpriteSlot {
public:
    SpriteSlot();
    ~SpriteSlot();
    SpriteSlot(const SpriteSlot&) = delete;
    SpriteSlot& operator=(const SpriteSlot&) = delete;

    const std::shared_ptr<Sprite>& sprite() const { return *entry_; }
    // Shows `sprite` in every renderer of the slot. False when the drawn rectangle changed with
    // it: the renderers' bounds are then stale until each is told (SpriteRenderer::RefreshBounds).
    bool Set(std::shared_ptr<Sprite> sprite);

private:
    friend class SpriteRenderer;
    const std::shared_ptr<Sprite>* entry_;
};

// Draws a sprite at its object's transform: position, rotation about z and scale (a negative
// scale mirrors it), tinted by `color`.
//
// Tens of thousands of tiles show a few hundred sprites, so a renderer does not keep a shared
// pointer of its own: it points at one entry of a table of shown sprites (main thread only) that
// keeps each sprite alive while any renderer shows it.
class SpriteRenderer : public Renderer {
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
    // Shows whatever `slot` shows from now on, until given a sprite of its own (SetSprite, which
    // leaves the slot even for the sprite the slot shows) or another renderer's (ShowSpriteOf).
    void ShowSlot(const SpriteSlot& slot);
    bool showsSlot(const SpriteSlot& slot) const { return sprite_ == slot.entry_; }
    // Tells the culling cache that the bounds changed without this renderer being told (its
    // slot's sprite changed size).
    void RefreshBounds() { MarkBoundsDirty(); }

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
    // Never null: the table's entry, a slot's entry, or an empty pointer shared by renderers
    // without a sprite.
    const std::shared_ptr<Sprite>* sprite_;
};

}  // namespace engine
