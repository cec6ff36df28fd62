#pragma once

#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

// Many particles of one sprite drawn by one renderer: one submission per sorting order in use, with
// every visible particle's quad in it, in slot order. Each quad is the one a SpriteRenderer on an
// unparented object at the particle's position, turn and uniform scale would submit, so a pool
// drawn this way looks as its particles drawn one by one did (the batch's own transform is not
// applied). The owner writes `particles` directly; slots never move, so an index stays a handle.
class ParticleBatch : public Renderer {
public:
    struct Particle {
        Vector2 position;       // world units
        float size = 1.0f;      // scale of the sprite on both axes
        float rotation = 0.0f;  // degrees, counter-clockwise
        Color color = Color::white();
        int order = 0;  // sorting order within the renderer's layer
        bool visible = false;
    };

    std::shared_ptr<Sprite> sprite;
    std::vector<Particle> particles;

    // Visible particles that Draw would submit (those with some alpha).
    size_t drawnCount() const;

    Rect worldBounds() const override;
    void Draw(const RenderView& view) override;
    bool boundsChangeEveryFrame() const override { return true; }

private:
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<int> orders_;
};

}  // namespace engine
