#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"

namespace engine {

class Camera;

// What a renderer needs to draw itself for one camera: world units to output pixels.
struct RenderView {
    const Camera* camera = nullptr;
    Rect worldRect;           // the visible area
    float pixelsPerUnit = 1;  // output pixels per world unit
    float originX = 0;        // output pixel of world x = 0 ... see ToPixel
    float originY = 0;
    Vector2 ToPixel(Vector2 world) const {
        return {originX + world.x * pixelsPerUnit, originY - world.y * pixelsPerUnit};
    }
};

// Base of everything drawn in the world: sorting layer by name, sorting order and material.
// Draw order is sorting layer value, then sorting order, then creation order.
class Renderer : public Component {
    // First, so that it fills the word the base class ends with: the sorting
    // layer's name as an index into a table of the names renderers use.
    uint16_t sortingLayerId_ = 0;
    // Compared for equality by the culling cache, which is also told of every
    // change (MarkBoundsDirty) and then refreshes anyway, so a wrap hides nothing.
    uint8_t boundsVersion_ = 0;

protected:
    // Whether a sprite is drawn mirrored; kept here, in the same word, so that a
    // sprite renderer (one per tile and per shadow) wastes no padding.
    bool flipX_ : 1 = false;
    bool flipY_ : 1 = false;

public:
    Renderer();
    ~Renderer() override;

    const std::string& sortingLayerName() const;
    void SetSortingLayerName(std::string name);
    int sortingLayerValue() const;
    int sortingOrder = 0;

    // Null means the default sprite material.
    const std::shared_ptr<Material>& material() const { return material_ ? *material_ : NoMaterial(); }
    void SetMaterial(std::shared_ptr<Material> material);
    BlendMode blendMode() const {
        return material_ && *material_ ? (*material_)->blendMode() : BlendMode::Alpha;
    }

    SortKey sortKey() const { return {RenderPass::World, sortingLayerValue(), sortingOrder}; }
    uint64_t creationNumber() const { return creationNumber_; }

    // World-space bounds used for culling; empty width or height means "nothing to draw".
    virtual Rect worldBounds() const = 0;
    // Submits this renderer's triangles; called only when the bounds overlap the view.
    virtual void Draw(const RenderView& view) = 0;
    // Renderers whose bounds are never cached (they change without their transform moving).
    virtual bool boundsChangeEveryFrame() const { return false; }

protected:
    // Tells the culling cache that worldBounds() changed without the transform moving.
    void MarkBoundsDirty();

private:
    friend class RenderSystem;
    friend class CullingGrid;
    // While the culling cache keeps this renderer filed as still, its transform
    // reports changes, so that a move puts it back on the per-frame list at once.
    void WatchTransform(bool on) { SetTransformChangedNotify(on); }
    void OnTransformChanged() override;
    int cullSlot_ = -1;
    // 32 bits: a run would have to make billions of renderers for the draw
    // order of equal keys to wrap.
    uint32_t creationNumber_;

    static const std::shared_ptr<Material>& NoMaterial();

    // Renderers are made by the ten thousand (one per tile and shadow) and
    // nearly all draw with the default material and layer: the layer is a
    // small index and a material, when set, is held apart.
    std::unique_ptr<std::shared_ptr<Material>> material_;
};

}  // namespace engine
